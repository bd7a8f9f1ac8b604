// Mouse trackers on a view's widget: presses, drags, releases and moves from synthesized Qt mouse
// events, and the location arithmetic.

#include "views/trackers/MouseTracker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "QtApplication.h"
#include "ViewStandIns.h"

namespace {

using Tavrel::MouseTracker;

// Delivers synthesized Qt mouse events to a view's widget and compares the tracker's reports with
// an expected log. Observers added in SetUp turn each report into text such as "MouseDown@5,6",
// and the tests steer what gets reported by beginning or ending capture and tracking. The view's
// frame is 120 by 40, which the drag, padding and edge cases rely on.
class MouseTrackerTest : public testing::Test {
 protected:
  void SetUp() override {
    view_->frame_ = Zell::DRect(0, 0, 120, 40);
    tracker_->AttachToView(view_);
    for (const char* action :
         {MouseTracker::kMouseDown, MouseTracker::kMouseDragged, MouseTracker::kMouseUp, MouseTracker::kMouseMoved}) {
      tracker_->AddObserver(observer_, action, [this, action] {
        // The location has to be read inside the observer, since after the delivery it is back to
        // a default point. The casts to int drop any fraction.
        const Zell::DPoint at = tracker_->MouseLocationInView();
        log_.push_back(std::string(action) + "@" + std::to_string(int(at.x)) + "," + std::to_string(int(at.y)));
      });
    }
  }

  // Sends the event to the view's widget; true when it came back accepted.
  bool Send(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    // Qt's buttons value is the state after the event, so a release has none left. A move still
    // carries the button, left by default, so it looks like a drag even when the test sent no
    // press.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // A move names no button as its cause. The same point serves as local and global position, so
    // the global one is not a real screen position.
    QMouseEvent event(type, at, at, type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view_->Element(), &event);
    return event.isAccepted();
  }

  // Members are built in this order, and the application must exist before the view can have a
  // widget.
  QApplication& application_ = tavrel::test::QtApplication();
  std::shared_ptr<tavrel::test::WidgetPanel> view_ = Zell::DCreate<tavrel::test::WidgetPanel>();
  std::shared_ptr<MouseTracker> tracker_ = Zell::DCreate<MouseTracker>();
  std::shared_ptr<Zell::DObject> observer_ = Zell::DCreate<Zell::DObject>();
  std::vector<std::string> log_;
};

using MouseLog = std::vector<std::string>;

TEST_F(MouseTrackerTest, AnyButtonPressIsReportedButMovesAndReleasesOnlyWhenAsked) {
  Send(QEvent::MouseButtonPress, {5, 6}, Qt::RightButton);
  // No capture or tracking has begun, so neither this move nor the release below is logged.
  Send(QEvent::MouseMove, {7, 8});
  Send(QEvent::MouseButtonRelease, {7, 8}, Qt::RightButton);
  EXPECT_EQ(log_, (MouseLog{"MouseDown@5,6"}));
  EXPECT_EQ(tracker_->MouseLocationInView(), Zell::DPoint());  // outside a delivery
}

// Qt gives the second press of a double click as a double-click event: it is a press all the same,
// and the release after it belongs to the capture that press began.
TEST_F(MouseTrackerTest, BothPressesOfADoubleClickAreReportedWithTheirReleases) {
  // Capture lasts from each press to its release; without it the releases would not be reported.
  tracker_->mouseDown_.AddObserver(observer_, [this] { tracker_->BeginMouseCapture(); });
  tracker_->mouseUp_.AddObserver(observer_, [this] { tracker_->EndMouseCapture(); });
  QWidget* element = view_->Element();
  QTest::mouseClick(element, Qt::LeftButton, Qt::NoModifier, QPoint(9, 7));
  // This adds just one MouseDown to the log, so the release that ends its capture is sent
  // separately.
  QTest::mouseDClick(element, Qt::LeftButton, Qt::NoModifier, QPoint(9, 7));
  QTest::mouseRelease(element, Qt::LeftButton, Qt::NoModifier, QPoint(9, 7));
  EXPECT_EQ(log_, (MouseLog{"MouseDown@9,7", "MouseUp@9,7", "MouseDown@9,7", "MouseUp@9,7"}));
  EXPECT_FALSE(tracker_->IsCapturing());
}

TEST_F(MouseTrackerTest, ACapturedDragIsReportedOutsideTheViewUntilTheRelease) {
  tracker_->mouseDown_.AddObserver(observer_, [this] { tracker_->BeginMouseCapture(); });
  Send(QEvent::MouseButtonPress, {10, 10});
  EXPECT_TRUE(tracker_->IsCapturing());
  Send(QEvent::MouseMove, {-15, 10});
  Send(QEvent::MouseMove, {150, 60});
  Send(QEvent::MouseButtonRelease, {150, 60});
  EXPECT_EQ(log_, (MouseLog{"MouseDown@10,10", "MouseDragged@-15,10", "MouseDragged@150,60", "MouseUp@150,60"}));
  EXPECT_TRUE(tracker_->IsCapturing());  // until the client ends it
  tracker_->EndMouseCapture();
  EXPECT_FALSE(tracker_->IsCapturing());
  // Qt's mouse grab is application-wide, so one left behind would take the events of other
  // widgets.
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(MouseTrackerTest, CaptureAndTrackingTogetherReportADragThenAMove) {
  tracker_->BeginMouseCapture();
  tracker_->BeginMouseTracking();
  EXPECT_TRUE(view_->Element()->hasMouseTracking());
  // One event gives two entries: the drag for the capture, then the move for the tracking.
  Send(QEvent::MouseMove, {3, 4});
  EXPECT_EQ(log_, (MouseLog{"MouseDragged@3,4", "MouseMoved@3,4"}));
  tracker_->EndMouseCapture();
  tracker_->EndMouseTracking();
  EXPECT_FALSE(view_->Element()->hasMouseTracking());
  Send(QEvent::MouseMove, {5, 5});
  EXPECT_EQ(log_.size(), 2u);
}

TEST_F(MouseTrackerTest, DetachingOrLosingTheTrackerEndsTheReports) {
  tracker_->BeginMouseTracking();
  tracker_->Detach();
  EXPECT_EQ(tracker_->View(), nullptr);
  Send(QEvent::MouseButtonPress, {1, 1});
  tracker_->AttachToView(view_);
  Send(QEvent::MouseMove, {1, 1});  // attaching again starts without tracking
  // The view and its widget outlive the tracker, so the next press reaches a widget whose tracker
  // is gone.
  tracker_.reset();
  Send(QEvent::MouseButtonPress, {1, 1});
  EXPECT_TRUE(log_.empty());
}

TEST_F(MouseTrackerTest, TheNormalizedLocationIsAFractionOfThePaddedContent) {
  tracker_->trackPadding_ = Zell::DThickness(10, 0, 10, 0);
  EXPECT_EQ(tracker_->ContentRect(), Zell::DRect(10, 0, 100, 40));
  std::vector<double> xs;
  tracker_->mouseDown_.AddObserver(observer_, [&] { xs.push_back(tracker_->NormalizedLocationInView(0, 0).x); });
  // With 10 of padding on each side the content is 100 wide: (10-10)/100 is 0, (60-10)/100 is 0.5,
  // and 130 would give 1.2 but is limited to 1.
  for (double x : {10.0, 60.0, 130.0}) Send(QEvent::MouseButtonPress, {x, 20});
  EXPECT_EQ(xs, (std::vector<double>{0.0, 0.5, 1.0}));

  xs.clear();
  // The first observer stays registered, so one press at 60 adds two values: 0.5 without a shift,
  // then (60-50-10)/100 = 0.
  tracker_->mouseDown_.AddObserver(observer_, [&] { xs.push_back(tracker_->NormalizedLocationInView(-50, 0).x); });
  Send(QEvent::MouseButtonPress, {60, 20});  // moved by dx
  EXPECT_EQ(xs, (std::vector<double>{0.5, 0.0}));

  xs.clear();
  // The padding of 10 and 10 uses up the whole width of 20, so the fraction has nothing to divide
  // by and comes out as 0.
  view_->frame_ = Zell::DRect(0, 0, 20, 40);  // no usable width
  Send(QEvent::MouseButtonPress, {15, 20});
  EXPECT_EQ(xs.front(), 0.0);
}

TEST_F(MouseTrackerTest, TheViewContainsTheCursorWithinItsFrameEdgesIncluded) {
  QWidget* element = view_->Element();
  element->setGeometry(0, 0, 120, 40);
  element->show();
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return element->isVisible(); }));
  // The point (120, 40) is one past the last pixel of the widget, 119 and 39, yet counts as inside
  // because the frame's far edges are included. At x = 121 it is outside, although y is within
  // range.
  QCursor::setPos(element->mapToGlobal(QPoint(120, 40)));
  EXPECT_TRUE(Tavrel::MouseTrackerXp::ViewContainsMouse(view_));
  QCursor::setPos(element->mapToGlobal(QPoint(121, 10)));
  EXPECT_FALSE(Tavrel::MouseTrackerXp::ViewContainsMouse(view_));
  EXPECT_FALSE(Tavrel::MouseTrackerXp::ViewContainsMouse(nullptr));
}

}  // namespace
