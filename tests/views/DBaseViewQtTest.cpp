// The Qt half of the views: widgets in step with the properties, the weak link back from a widget,
// drops and view animations. Runs on the offscreen platform.

#include "views/view/DBaseView.h"

#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QUrl>

#include <memory>

#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "views/view/DAnimationGroup.h"
#include "views/view/DManagedWPtr.h"
#include "DropEvents.h"
#include "QtApplication.h"
#include "ViewStandIns.h"
#include "WindowStandIns.h"

namespace {

using namespace Zell;
using tavrel::test::WidgetPanel;

class DBaseViewQtTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::RegisterStandIns();
    // A QWidget can be made only after the application. It is shown because isVisible is true just
    // when a widget's ancestors are visible too.
    top_ = std::make_unique<QWidget>();
    top_->resize(400, 300);
    top_->show();
  }

  // A panel whose widget sits in the shown top-level widget.
  std::shared_ptr<WidgetPanel> ShownPanel() {
    auto panel = DCreate<WidgetPanel>();
    panel->Element()->setParent(top_.get());
    panel->frame_ = DRect(0, 0, 200, 100);
    // Reparenting hides a widget in Qt, so it is shown after setParent.
    panel->Element()->show();
    return panel;
  }

  // Made once the application exists; deleted before the views of a test, which do not own it.
  std::unique_ptr<QWidget> top_;
};

TEST_F(DBaseViewQtTest, FrameAndVisibilityPlaceTheWidget) {
  auto panel = ShownPanel();
  panel->frame_ = DRect(10, 20, -5, 30);
  // A negative width becomes 0, while the origin and the height pass through.
  EXPECT_EQ(panel->Element()->geometry(), QRect(10, 20, 0, 30));
  panel->visible_ = false;
  EXPECT_TRUE(panel->Element()->isHidden());
  panel->visible_ = true;
  EXPECT_TRUE(panel->Element()->isVisible());
}

TEST_F(DBaseViewQtTest, ChildWidgetsAreChildrenShownAtTheirFrames) {
  auto panel = ShownPanel();
  auto child = DCreate<WidgetPanel>();
  child->frame_ = DRect(5, 6, 7, 8);
  panel->AddChild(child, -1);
  EXPECT_EQ(child->Element()->parentWidget(), panel->Element());
  // AddChild has shown the widget itself, as the test did not; the child whose visible_ is false
  // stays hidden.
  EXPECT_TRUE(child->Element()->isVisible());
  EXPECT_EQ(child->Element()->geometry(), QRect(5, 6, 7, 8));
  auto hidden = DCreate<WidgetPanel>();
  hidden->visible_ = false;
  panel->AddChild(hidden, -1);
  EXPECT_TRUE(hidden->Element()->isHidden());
}

TEST_F(DBaseViewQtTest, RemoveChildTakesTheChildOutOfListWidgetAndWindowAndRelaysTheParent) {
  auto controller = DCreate<tavrel::test::StandInController>();
  auto window = tavrel::test::AttachedWindow(
      R"(<Window DefaultSize="100,40"><WidgetPanel><WidgetPanel Name="a"/><WidgetPanel Name="b"/></WidgetPanel></Window>)",
      controller);
  auto root = window->GetView();
  auto a = window->FindViewByName("a");
  auto b = window->FindViewByName("b");
  ASSERT_TRUE(root && a && b);
  // Two panels share the window's width of 100. This starting value shows that the later width of
  // 100 comes from the new layout.
  ASSERT_EQ(b->frame_().size.width, 50.0);
  root->RemoveChild(a);
  EXPECT_EQ(root->ChildViews().size(), 1u);
  EXPECT_EQ(a->ParentView(), nullptr);
  EXPECT_EQ(a->Window(), nullptr);
  EXPECT_EQ(a->Element()->parentWidget(), nullptr);
  // A shown widget without a parent would be a window of its own on the screen.
  EXPECT_TRUE(a->Element()->isHidden());
  EXPECT_EQ(b->frame_(), DRect(0, 0, 100, 40));
  // Added again it is attached again.
  root->AddChild(a, -1);
  EXPECT_EQ(a->Window(), window);
  EXPECT_EQ(a->Element()->parentWidget(), root->Element());
}

TEST_F(DBaseViewQtTest, CursorFallsBackToTheDefaultCursor) {
  auto panel = ShownPanel();
  panel->defaultCursor_ = std::string("PointingHand");
  panel->cursor_ = std::string("");
  // An empty name counts as not set and gives way to the default, whereas "None" is a real choice
  // and yields the blank cursor.
  EXPECT_EQ(panel->Element()->cursor().shape(), Qt::PointingHandCursor);
  panel->cursor_ = std::string("None");
  EXPECT_EQ(panel->Element()->cursor().shape(), Qt::BlankCursor);
  // A name without a cursor gives an empty optional and no substitute.
  EXPECT_FALSE(DBaseView::CursorForName("Busy").has_value());
  // The controls' name for the pointing hand.
  EXPECT_EQ(DBaseView::CursorForName("Hand")->shape(), Qt::PointingHandCursor);
}

TEST_F(DBaseViewQtTest, BackgroundToolTipAndDropsReachThePanel) {
  auto panel = ShownPanel();
  panel->backgroundColor_ = DColor(1.0, 0.5, 0.0, 1.0);
  EXPECT_TRUE(panel->Element()->autoFillBackground());
  // 0.5 * 255 is 127.5, and the fraction is cut off, not rounded up.
  EXPECT_EQ(panel->Element()->palette().color(QPalette::Window), QColor(255, 127, 0, 255));
  panel->tooltip_ = std::string("Größe");
  EXPECT_EQ(panel->Element()->toolTip(), QString::fromUtf8("Größe"));
  panel->allowDrop_ = true;
  EXPECT_TRUE(panel->Element()->acceptDrops());
}

TEST(QtHelpersTest, ColoursTruncateEachComponentToItsLowByte) {
  EXPECT_EQ(DBaseView::ConvertToQColor(DColor(1.0, 0.5, 0.0, 1.0)), QColor(255, 127, 0, 255));
  // 0.999 * 255 = 254.7 gives 254. 2.0 gives 510, whose low byte is 254. -0.5 gives -127 after
  // truncation, whose low byte is 129. Values out of range wrap around and are not clamped.
  EXPECT_EQ(DBaseView::ConvertToQColor(DColor(0.999, 2.0, -0.5, 0.0)), QColor(254, 254, 129, 0));
}

TEST(QtHelpersTest, JustificationByTheFirstCharacter) {
  // Upper and lower case count alike. An empty text, an unknown letter and "natural" fall back to
  // the left.
  const std::pair<const char*, Qt::Alignment> cases[] = {{"Left", Qt::AlignLeft},      {"natural", Qt::AlignLeft},
                                                         {"Center", Qt::AlignHCenter}, {"centre", Qt::AlignHCenter},
                                                         {"right", Qt::AlignRight},    {"Justify", Qt::AlignJustify},
                                                         {"", Qt::AlignLeft},          {"x", Qt::AlignLeft}};
  for (const auto& [text, alignment] : cases) {
    EXPECT_EQ(DBaseView::TextAlignmentForJustification(text), alignment) << text;
  }
}

TEST_F(DBaseViewQtTest, VisualChildrenAreFoundDepthFirst) {
  QWidget parent;
  auto* outer = new QWidget(&parent);
  auto* inner = new QWidget(outer);
  inner->setObjectName("target");
  auto* later = new QWidget(&parent);
  later->setObjectName("target");
  // Both widgets bear the name. The search goes down through the first child before it looks at
  // the second, so the nested one wins; a search level by level would return the other.
  EXPECT_EQ(DBaseView::FindVisualChildByName(&parent, "target"), inner);
  EXPECT_EQ(DBaseView::FindVisualChildByName(&parent, "none"), nullptr);
}

TEST(ManagedWPtrTest, LockFailsOnceTheObjectIsGoneAndDisposeTwiceIsHarmless) {
  DManagedWPtr<DObject> holder;
  EXPECT_EQ(holder.Lock(), nullptr);
  auto object = DCreate<DObject>();
  holder = object;
  EXPECT_EQ(holder.Lock(), object);
  holder.SetTo(nullptr);
  EXPECT_EQ(holder.Lock(), nullptr);
  holder = object;
  object.reset();
  // The holder does not keep the object alive: once the test's own pointer is reset, Lock has
  // nothing to return.
  EXPECT_EQ(holder.Lock(), nullptr);
  holder.Dispose();
  holder.Dispose();
  EXPECT_EQ(holder.Lock(), nullptr);
}

// Drops one local file on the widget; whether the drop was taken.
bool Drop(QWidget* widget, const QString& path) { return tavrel::test::DropUrls(widget, {QUrl::fromLocalFile(path)}); }

TEST_F(DBaseViewQtTest, DropFiresTheViewsDropWithThePaths) {
  auto panel = ShownPanel();
  panel->allowDrop_ = true;
  std::vector<std::string> files;
  auto observer = DCreate<DObject>();
  // The observer is a separate object that lives in the test, and the handler marks the drop as
  // handled, which Drop is then expected to report.
  panel->drop_.AddObserver(observer, [&] {
    ASSERT_TRUE(panel->GetDropFiles(files));
    panel->SetDropHandled(true);
  });
  EXPECT_TRUE(Drop(panel->Element(), "/tmp/clip.mov"));
  EXPECT_EQ(files, std::vector<std::string>{"/tmp/clip.mov"});
}

TEST_F(DBaseViewQtTest, DropReachingTheWidgetOfAReleasedViewIsHarmless) {
  auto panel = ShownPanel();
  panel->allowDrop_ = true;
  // QPointer turns null when the widget is deleted, so it can be tested after the view has gone.
  QPointer<QWidget> widget = panel->Element();
  auto observer = DCreate<DObject>();
  int drops = 0;
  // The drop's own handler releases the view: its widget must outlive the handler.
  panel->drop_.AddObserver(observer, [&] {
    ++drops;
    // Captured by reference, so this releases the test's own pointer while the widget is still
    // delivering the drop.
    panel.reset();
  });
  Drop(widget, "/tmp/a.mov");
  EXPECT_EQ(drops, 1);
  // The widget has outlived its view, and the next drop on it finds no view to notify, leaving the
  // count at 1.
  ASSERT_FALSE(widget.isNull());
  EXPECT_FALSE(Drop(widget, "/tmp/b.mov"));
  EXPECT_EQ(drops, 1);
  EXPECT_TRUE(tavrel::test::WaitFor([&] {
    // Deferred deletions are sent explicitly, as no event loop of the application is running that
    // would carry them out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return widget.isNull();
  }));
}

TEST_F(DBaseViewQtTest, ReleasingAViewDeletesItsWidget) {
  auto panel = ShownPanel();
  QPointer<QWidget> widget = panel->Element();
  panel.reset();
  // Outside a drop the widget is gone as soon as the view is released, with no waiting, even
  // though it has a parent.
  EXPECT_TRUE(widget.isNull());
}

// Searches the whole tree below the widget, so an animation of a nested widget would be found as
// well. Stopped and paused ones are passed over.
QPropertyAnimation* RunningAnimation(QWidget* widget) {
  for (auto* animation : widget->findChildren<QPropertyAnimation*>()) {
    if (animation->state() == QAbstractAnimation::Running) return animation;
  }
  return nullptr;
}

TEST_F(DBaseViewQtTest, HidingInAGroupFadesOutThenHides) {
  auto panel = ShownPanel();
  QWidget* widget = panel->Element();
  {
    // The group records changes while it is open and starts their animations when it goes out of
    // scope, hence the inner blocks in these tests.
    DAnimationGroup group(0.25);
    panel->visible_ = false;
    EXPECT_TRUE(widget->isVisible());  // recorded, not applied
  }
  auto* animation = RunningAnimation(widget);
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->duration(), 250);
  EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::InOutCirc);
  EXPECT_EQ(animation->startValue().toDouble(), 1.0);
  EXPECT_EQ(animation->endValue().toDouble(), 0.0);
  // The fade works through an opacity effect on the widget, which is hidden when the fade ends and
  // then loses the effect.
  EXPECT_NE(qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()), nullptr);
  EXPECT_TRUE(widget->isVisible());
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return widget->isHidden(); }));
  EXPECT_EQ(widget->graphicsEffect(), nullptr);

  // Shown again in a group: visible first, fading in from nothing.
  {
    DAnimationGroup group(0.1);
    panel->visible_ = true;
  }
  // To fade in, the widget has to be visible from the start; beginning at an opacity of 0 keeps it
  // from flashing up.
  EXPECT_TRUE(widget->isVisible());
  ASSERT_NE(RunningAnimation(widget), nullptr);
  EXPECT_EQ(RunningAnimation(widget)->startValue().toDouble(), 0.0);
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return widget->graphicsEffect() == nullptr; }));
}

TEST_F(DBaseViewQtTest, OutsideAGroupChangesApplyAtOnceAndStopHeldAnimations) {
  auto panel = ShownPanel();
  QWidget* widget = panel->Element();
  panel->visible_ = false;
  EXPECT_TRUE(widget->isHidden());
  panel->visible_ = true;
  {
    // Five seconds is long enough for the animation to be still running when the test replaces it.
    DAnimationGroup group(5.0);
    panel->frame_ = DRect(0, 0, 120, 100);
  }
  auto* animation = RunningAnimation(widget);
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->propertyName(), "geometry");
  EXPECT_EQ(animation->endValue().toRect(), QRect(0, 0, 120, 100));
  panel->frame_ = DRect(3, 4, 50, 60);
  // A held animation left running would go on moving the widget towards its old target, 120 x 100,
  // over the new frame.
  EXPECT_EQ(RunningAnimation(widget), nullptr);
  EXPECT_EQ(widget->geometry(), QRect(3, 4, 50, 60));
}

TEST_F(DBaseViewQtTest, NestedGroupsPlayWithTheirOwnDurations) {
  auto outer = ShownPanel();
  auto inner = ShownPanel();
  {
    DAnimationGroup outerGroup(2.0);
    outer->frame_ = DRect(0, 0, 10, 10);
    {
      DAnimationGroup innerGroup(1.0);
      inner->frame_ = DRect(0, 0, 20, 20);
    }
    // The inner group plays as soon as it closes, while the change recorded by the outer group
    // waits for that group's own end.
    ASSERT_NE(RunningAnimation(inner->Element()), nullptr);
    EXPECT_EQ(RunningAnimation(inner->Element())->duration(), 1000);
    EXPECT_EQ(RunningAnimation(outer->Element()), nullptr);
  }
  ASSERT_NE(RunningAnimation(outer->Element()), nullptr);
  EXPECT_EQ(RunningAnimation(outer->Element())->duration(), 2000);
}

}  // namespace
