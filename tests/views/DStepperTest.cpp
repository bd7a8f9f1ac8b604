// The stepper and the progress bar: stepping and its limits, the arrows, and the bar's fraction
// and fixed height.

#include "views/controls/DStepper.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QTest>

#include "views/controls/DProgressBar.h"
#include "views/controls/DStepperPanel.h"
#include "ControlTesting.h"

namespace {

using namespace Zell;
using tavrel::test::ShownControl;

TEST(DStepperTest, StepsWrapToTheOtherLimitOrStopAtTheLimit) {
  struct Row {
    const char* name;
    bool wraps;
    double start;
    bool up;
    double expected;
  };
  const Row rows[] = {{"up past the top wraps to the bottom", true, 9, true, 0},
                      {"down past the bottom wraps to the top", true, 1, false, 10},
                      {"a step within the limits", true, 4, true, 7},
                      {"the top itself stays", true, 7, true, 10},
                      {"up past the top stops there", false, 9, true, 10},
                      {"down past the bottom stops there", false, 1, false, 0}};
  for (const Row& row : rows) {
    auto stepper = DCreate<DStepperXp>();
    stepper->minValue_ = 0.0;
    stepper->maxValue_ = 10.0;
    stepper->increment_ = 3.0;
    stepper->valueWraps_ = row.wraps;
    stepper->value_ = row.start;
    row.up ? stepper->UpClicked() : stepper->DownClicked();
    EXPECT_EQ(stepper->value_(), row.expected) << row.name;
  }
  auto defaults = DCreate<DStepperXp>();
  defaults->UpClicked();
  EXPECT_EQ(defaults->value_(), 0.0);
  defaults->DownClicked();
  EXPECT_EQ(defaults->value_(), 0.0);
}

TEST(DStepperTest, TheArrowsStepAndRepeatWhileHeld) {
  ShownControl<DStepper> stepper(R"(<Stepper MaxValue="1000"/>)");
  DStepperPanel* panel = stepper->Widget();
  QTest::mouseClick(panel->UpArrow(), Qt::LeftButton);
  QTest::mouseClick(panel->UpArrow(), Qt::LeftButton);
  QTest::mouseClick(panel->DownArrow(), Qt::LeftButton);
  EXPECT_EQ(stepper->value_(), 1.0);
  QTest::mousePress(panel->UpArrow(), Qt::LeftButton);
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return stepper->value_() >= 3.0; }));
  QTest::mouseRelease(panel->UpArrow(), Qt::LeftButton);
  // Without repeating the same arrows step once per click.
  QToolButton* up = panel->UpArrow();
  stepper->autoRepeat_ = false;
  EXPECT_EQ(panel->UpArrow(), up);
  EXPECT_FALSE(up->autoRepeat());
  EXPECT_TRUE(panel->DownArrow()->autoRepeat() == false);
}

TEST(DStepperTest, ControlSizeChoosesTheArrowSizeAndTheMeasuredSize) {
  ShownControl<DStepper> normal(R"(<Stepper/>)");
  ShownControl<DStepper> mini(R"(<Stepper ControlSize="Mini"/>)");
  EXPECT_EQ(normal->Widget()->ArrowSize(), 9);
  EXPECT_EQ(mini->Widget()->ArrowSize(), 5);
  EXPECT_EQ(DStepper::ArrowSizeFor("Small"), 7);
  EXPECT_LT(mini->calculatedMinSize_().height, normal->calculatedMinSize_().height);
  EXPECT_EQ(normal->calculatedMinSize_().height, normal->Widget()->sizeHint().height());
  EXPECT_EQ(normal->calculatedMaxSize_().height, normal->calculatedMinSize_().height);
}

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
