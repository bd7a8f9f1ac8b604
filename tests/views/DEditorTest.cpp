// The live layout editor: the internal command puts one overlay on each open window and takes it
// away again; clicks choose the outlined view without being taken from the views; guide lines are
// drawn as bands or lines.

#include "views/editor/DEditor.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cstdio>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/command/DCommand.h"
#include "app/controller/DAppController.h"
#include "core/xml/DXml.h"
#include "support/LogCapture.h"
#include "views/editor/DEditorCanvasQt.h"
#include "views/layout/DGuideLine.h"
#include "views/window/DWindow.h"
#include "QtApplication.h"
#include "ViewStandIns.h"
#include "WindowStandIns.h"

namespace {

using namespace Zell;

// Three panels nested as leaf in row in root, which gives the shift clicks a known path upwards.
constexpr const char* kEditorWindow =
    R"(<Window DefaultSize="200,100"><WidgetPanel Name="root" Layout="Vertical">)"
    R"(<WidgetPanel Name="row"><WidgetPanel Name="leaf"/></WidgetPanel></WidgetPanel></Window>)";

// The widgets carry no meta-object of their own, so they are told apart by their C++ type.
int Overlays(const std::shared_ptr<DWindow>& window) {
  const auto children = window->ContentCanvas()->findChildren<QWidget*>();
  return static_cast<int>(std::count_if(children.begin(), children.end(),
                                        [](QWidget* child) { return dynamic_cast<DEditorCanvasQt*>(child); }));
}

// The editor is a single object for the process, so whatever a test switches on is switched off
// again in TearDown, also when the test has failed halfway.
class DEditorTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::RegisterStandIns();
    DEditor::InstallSwitch();
  }
  void TearDown() override {
    DEditor::Instance()->SetEnabled(false);
    // Removed overlays are deleted through posted events. No event loop runs here, so the events
    // are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (auto application = DAppIfCreated()) {
      for (const auto& controller : controllers_) application->RemoveWindowController(controller);
    }
  }

  // Loads a window, gives it a controller and waits until it is really visible, since showing may
  // take a few turns of the event loop. EXPECT is used because the ASSERT macros can't be used in
  // a function that returns a value.
  std::shared_ptr<DWindow> Shown() {
    auto window = DWindow::CreateFromXml(DXml::Create(kEditorWindow)->ChildByIndex(0));
    auto controller = DCreate<tavrel::test::StandInController>();
    controller->SetWindow(window);
    controllers_.push_back(controller);
    window->Show(true);
    EXPECT_TRUE(tavrel::test::WaitFor([&] { return window->GetPlatformWindow()->isVisible(); }));
    return window;
  }

  // Holds the controllers until TearDown, which hands each of them back to the application for
  // removal.
  std::vector<std::shared_ptr<tavrel::test::StandInController>> controllers_;
};

TEST_F(DEditorTest, TheInternalCommandPutsOneOverlayOnEachWindowAndTakesItAway) {
  auto first = Shown();
  auto second = Shown();
  auto appController = DCreate<DAppController>();
  appController->ApplicationLaunched();
  auto command = appController->FindCommand(DAppController::kShowEditorCommand);
  ASSERT_NE(command, nullptr);

  // The same command turns the editor on and, run again below, off.
  command->Execute(nullptr);
  EXPECT_TRUE(DEditor::Instance()->IsEnabled());
  EXPECT_EQ(Overlays(first), 1);
  EXPECT_EQ(Overlays(second), 1);
  DEditor::Instance()->SetEnabled(true);  // on again: still one each
  EXPECT_EQ(Overlays(first), 1);
  QWidget* overlay = first->EditorOverlay();
  ASSERT_NE(overlay, nullptr);
  // The overlay covers the whole content, so mouse events have to pass through it; otherwise the
  // views below would get no clicks.
  EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(overlay->size(), first->ContentCanvas()->size());

  command->Execute(nullptr);
  EXPECT_FALSE(DEditor::Instance()->IsEnabled());
  // Without this the overlays would still be children of the canvas, waiting for deletion, and
  // would be counted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Overlays(first), 0);
  EXPECT_EQ(Overlays(second), 0);
  EXPECT_EQ(first->EditorOverlay(), nullptr);
}

// A plain click targets the clicked view. Each shift click moves from the current target to its
// parent, although the mouse stays on the leaf.
TEST_F(DEditorTest, AClickTargetsTheViewAndShiftClicksWalkUpToTheRoot) {
  auto window = Shown();
  DEditor::Instance()->SetEnabled(true);
  auto leaf = window->FindViewByName("leaf");
  ASSERT_NE(leaf, nullptr);
  ASSERT_NE(leaf->Element(), nullptr);
  // The capture has to start before the click, as it is the click that writes the line checked
  // below.
  tavrel::test::LogCapture log;
  QTest::mouseClick(leaf->Element(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  EXPECT_EQ(window->EditorTarget(), leaf);
  const DRect frame = leaf->frame_();
  char expected[128];
  // The expected text is built from the view's real frame with the same number format as the log
  // line, so the test doesn't depend on the exact layout result.
  std::snprintf(expected, sizeof expected, "leaf (%f,%f %f,%f)", frame.origin.x, frame.origin.y, frame.size.width,
                frame.size.height);
  EXPECT_TRUE(log.Contains(expected)) << log.Text();

  // From the leaf the target goes to row, then to root. The third click finds nothing above the
  // root and stays there.
  for (const char* name : {"row", "root", "root"}) {
    QTest::mouseClick(leaf->Element(), Qt::LeftButton, Qt::ShiftModifier, QPoint(2, 2));
    EXPECT_EQ(window->EditorTarget(), window->FindViewByName(name)) << name;
  }
  DRect outline;
  EXPECT_TRUE(window->GetRectForEditorOverlayView(outline));
  // The target is now the root view, so the outline is that view's frame in the window.
  EXPECT_EQ(outline, window->GetView()->FrameInWindow());
}

// The canvas size is passed in as 200 by 100 and the positions are set by hand, so the window
// needs neither to be shown nor laid out. The one panel on the "hidden" guide is invisible, so
// that guide gives no mark even though it has a width.
TEST_F(DEditorTest, GuideLinesAreBandsOrLinesAndHiddenOnesAreLeftOut) {
  auto window = DCreate<tavrel::test::StandInWindow>();
  window->Deserialize(DXml::Create(R"(<Window><GuideLine Name="band" Alignment="Left"/><GuideLine Name="line"/>)"
                                   R"(<GuideLine Name="hidden" Alignment="Left"/><StandInPanel>)"
                                   R"(<StandInPanel GuideLine="band"/><StandInPanel GuideLine="line"/>)"
                                   R"(<StandInPanel GuideLine="hidden" Visible="false"/></StandInPanel></Window>)")
                          ->ChildByIndex(0));
  auto band = window->GuideLineByName("band");
  auto line = window->GuideLineByName("line");
  auto hidden = window->GuideLineByName("hidden");
  ASSERT_TRUE(band && line && hidden);
  band->position = 40.0;
  band->width_ = 30.0;
  line->position = 10.0;
  line->width_ = 0.5;
  hidden->position = 5.0;
  hidden->width_ = 10.0;
  const auto marks = DEditorCanvasQt::GuideMarks(*window, 200.0, 100.0);
  ASSERT_EQ(marks.size(), 2u);  // in name order: band, line
  EXPECT_TRUE(marks[0].band);
  // The band runs from 40 to 70 and is drawn in by half a unit at both ends: it starts at 40.5 and
  // is 29 wide, ending at 69.5. It spans the full height.
  EXPECT_EQ(marks[0].rect, DRect(40.5, 0.0, 29.0, 100.0));
  EXPECT_FALSE(marks[1].band);
  // Without an alignment the position counts from the right edge: 200 - 10 - 0.5 = 189.5, moved by
  // half a unit to 190.
  EXPECT_EQ(marks[1].rect.origin.x, 200.0 - 10.0 - 0.5 + 0.5);
}

}  // namespace
