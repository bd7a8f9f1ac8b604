// The progress bar: its fraction, its running state and its fixed height.

#include "views/controls/DProgressBar.h"

#include <gtest/gtest.h>

#include <QProgressBar>

#include "ControlTesting.h"

namespace {

using namespace Zell;
using tavrel::test::ShownControl;

TEST(DProgressBarTest, TheFractionShowsClampedWhileTheValueStaysAsGiven) {
  ShownControl<DProgressBar> bar(R"(<ProgressBar Value="1.5"/>)");
  QProgressBar* widget = bar->Widget();
  EXPECT_EQ(widget->value(), widget->maximum());
  EXPECT_EQ(bar->value_(), 1.5);
  bar->value_ = -0.2;
  EXPECT_EQ(widget->value(), widget->minimum());
  bar->value_ = 0.25;
  EXPECT_EQ(widget->value(), DProgressBar::kSteps / 4);
  EXPECT_EQ(bar->calculatedMinSize_().height, 10.0);
  EXPECT_EQ(bar->calculatedMaxSize_().height, 10.0);
  EXPECT_GE(bar->calculatedMinSize_().width, widget->sizeHint().width());
}

TEST(DProgressBarTest, ItRunsOnlyWhileIndeterminateAndAnimating) {
  ShownControl<DProgressBar> bar(R"(<ProgressBar Value="0.5" Indeterminate="true"/>)");
  QProgressBar* widget = bar->Widget();
  EXPECT_EQ(widget->maximum(), DProgressBar::kSteps);  // the plain fraction
  bar->animating_ = true;
  EXPECT_EQ(widget->maximum(), 0);  // running
  bar->indeterminate_ = false;
  EXPECT_EQ(widget->maximum(), DProgressBar::kSteps);
  EXPECT_EQ(widget->value(), DProgressBar::kSteps / 2);
}

}  // namespace
