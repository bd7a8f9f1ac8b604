// The split bar: drags turn into the divider's fraction of the parent, its cursor follows the
// parent's direction, and the split layout moves the panes.

#include "views/controls/DSplitBarView.h"

#include <gtest/gtest.h>

#include <QTest>

#include "views/controls/DSysSplitBarView.h"
#include "views/view/DView.h"
#include "ControlTesting.h"

namespace {

using namespace Zell;
using tavrel::test::ShownControl;

// A split view of two panes and a bar, shown at 200 x 100.
class DSplitBarViewTest : public testing::Test {
 protected:
  void Make(const std::string& layout) {
    split_ = std::make_unique<ShownControl<DView>>("<View Layout=\"" + layout +
                                                   "\"><View Name=\"a\"/><SplitBarView Name=\"bar\" MinWidth=\"4\" "
                                                   "MinHeight=\"4\"/><View Name=\"b\"/></View>");
    (*split_)->SetNeedsLayout();
    (*split_)->frame_ = DRect(0, 0, 200, 100);
    bar_ = DCast<DSplitBarView>((*split_)->FindViewByName("bar"));
  }
  void Drag(const QPoint& from, const QPoint& to) {
    QWidget* widget = bar_->Widget();
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
  }

  std::unique_ptr<ShownControl<DView>> split_;
  std::shared_ptr<DSplitBarView> bar_;
};

TEST_F(DSplitBarViewTest, DraggingPastTheParentsEndGivesOneAndBeforeItsStartZero) {
  Make("HorizontalSplit");
  ASSERT_NE(bar_, nullptr);
  EXPECT_EQ(bar_->splitPercentage_(), 0.5);
  EXPECT_EQ(bar_->Widget()->cursor().shape(), Qt::SizeHorCursor);
  const double before = (*split_)->FindViewByName("a")->frame_().size.width;
  Drag(QPoint(1, 1), QPoint(1000, 1));
  EXPECT_EQ(bar_->splitPercentage_(), 1.0);
  EXPECT_GT((*split_)->FindViewByName("a")->frame_().size.width, before);  // the parent was laid out
  Drag(QPoint(1, 1), QPoint(-1000, 1));
  EXPECT_EQ(bar_->splitPercentage_(), 0.0);
  // A move without a press is no drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(bar_->Widget(), &move);
  EXPECT_EQ(bar_->splitPercentage_(), 0.0);
}

TEST_F(DSplitBarViewTest, AVerticalParentFollowsTheMousesHeightWithTheNorthSouthCursor) {
  Make("VerticalSplit");
  ASSERT_NE(bar_, nullptr);
  EXPECT_EQ(bar_->Widget()->cursor().shape(), Qt::SizeVerCursor);
  const QPoint origin = bar_->Widget()->pos();
  Drag(QPoint(1, 1), QPoint(1, 25 - origin.y()));
  EXPECT_DOUBLE_EQ(bar_->splitPercentage_(), 0.25);
}

TEST_F(DSplitBarViewTest, WithoutParentOrRoomADragChangesNothing) {
  ShownControl<DSplitBarView> lone(R"(<SplitBarView/>)", 10.0);
  lone->frame_ = DRect(0, 0, 10, 10);
  EXPECT_EQ(lone->Widget()->cursor().shape(), Qt::SizeVerCursor);
  lone->SetDesiredSplitBarPoint(DPoint(5, 5));
  EXPECT_EQ(lone->splitPercentage_(), 0.5);

  Make("HorizontalSplit");
  (*split_)->frame_ = DRect(0, 0, 0, 0);
  bar_->SetDesiredSplitBarPoint(DPoint(5, 5));
  EXPECT_EQ(bar_->splitPercentage_(), 0.5);  // no division by an empty parent
}

}  // namespace
