// The window's chrome, menu strip, full screen, key bindings, placement and its count among the
// application's open windows, on the offscreen platform.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QScreen>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/resources/DAppResources.h"
#include "app/screens/DScreen.h"
#include "app/screens/DScreenSet.h"
#include "core/xml/DXml.h"
#include "support/LogCapture.h"
#include "views/menu/DMenuBar.h"
#include "views/menu/DMenuItem.h"
#include "views/window/DWindow.h"
#include "MenuTestSupport.h"

namespace {

using namespace Zell;
using tavrel::test::ActiveWindow;

// The resources every test here reads; added once, found by name.
void AddResources() {
  // A function-local static runs its initializer on the first call only, so the SetUp of each
  // later test passes over AddViewTemplates.
  static const bool added = [] {
    // There are two bars so that one can replace the other, and one binding has no Keys so that a
    // test can tell it is left out.
    DAppRes()->AddViewTemplates(DXml::Create(R"(<gui>
        <MenuBar Name="ChromeBar">
          <MenuItem Title="File"><MenuItem Title="Open" Command="cmd_open" Keys="Control+O"/></MenuItem>
          <MenuItem Title="View"><MenuItem Title="Zoom" Command="cmd_zoom"/></MenuItem>
        </MenuBar>
        <MenuBar Name="OtherBar"><MenuItem Title="Other"/></MenuBar>
        <KeyBindings Name="ChromeKeys">
          <Binding Command="cmd_step" Keys="Ctrl+Right"/>
          <Binding Command="cmd_back"/>
        </KeyBindings>
      </gui>)"));
    return true;
  }();
  (void)added;
}

// The tests share the Qt application, the application object and the templates, while each makes
// its own windows. Chrome or bindings changed in one test therefore do not reach the next, but a
// count kept by the application has to be compared with its value at the start.
class DWindowChromeTest : public testing::Test {
 protected:
  // The test Qt application first: the application object would otherwise make its own.
  void SetUp() override {
    tavrel::test::QtApplication();
    AddResources();
  }
};

TEST_F(DWindowChromeTest, AMenuBarResourceFillsTheMenuStripAboveTheContent) {
  ActiveWindow active(R"(<Window MenuBarName="ChromeBar" DefaultSize="300,200"><WidgetPanel/></Window>)");
  auto& window = active.window;
  QMenuBar* strip = window->GetPlatformMenu();
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(strip->actions().size(), 2);
  EXPECT_EQ(strip->actions()[0]->text(), "File");
  EXPECT_EQ(strip->actions()[1]->text(), "View");
  ASSERT_NE(window->GetMenuBar(), nullptr);
  EXPECT_EQ(window->GetMenuBar()->GetWindow(), nullptr);  // attached with the views, at the first show
  ASSERT_TRUE(active.Show());
  EXPECT_EQ(window->GetMenuBar()->GetWindow(), window);
  // The size is awaited instead of read at once, because the platform window and its layout settle
  // through events.
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return window->ContentCanvas()->size() == QSize(300, 200); }))
      << window->ContentCanvas()->width() << "x" << window->ContentCanvas()->height();
  EXPECT_GT(window->MenuHeight(), 0.0);
  // The strip is the only chrome counted here: it adds no width, and its height comes on top of
  // the content's. A strip 22 high would make the platform window 222 high for a content of 200.
  EXPECT_EQ(window->ChromeSize(), DSize(0, window->MenuHeight()));
  EXPECT_EQ(window->GetPlatformWindow()->height(), 200 + static_cast<int>(window->MenuHeight()));
  active.controller->Answer("cmd_open");
  active.Type(Qt::Key_O, Qt::ControlModifier);
  // Comparing the whole list also proves that one key press performs the command once, not once
  // for the menu and again for the window.
  EXPECT_EQ(active.controller->performed, std::vector<std::string>{"cmd_open"});

  // Another bar replaces the menus and the keys of the first.
  window->menuBarName_ = "OtherBar";
  // The pointer taken before the change is still the one read, so the same strip is refilled, not
  // replaced by a new one.
  ASSERT_EQ(strip->actions().size(), 1);
  EXPECT_EQ(strip->actions()[0]->text(), "Other");
  active.Type(Qt::Key_O, Qt::ControlModifier);
  // The count is still the one from the first bar, so Control+O went away together with the entry
  // that carried it.
  EXPECT_EQ(active.controller->performed.size(), 1u);
  // A name that no resource has changes nothing.
  window->menuBarName_ = "NoSuchBar";
  EXPECT_EQ(strip->actions().size(), 1);
}

TEST_F(DWindowChromeTest, HidingTheMenuStripGivesItsHeightToTheContent) {
  ActiveWindow active(R"(<Window MenuBarName="ChromeBar" DefaultSize="300,200"><WidgetPanel/></Window>)");
  auto& window = active.window;
  ASSERT_TRUE(active.Show());
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return window->contentSize_() == DSize(300, 200); }));
  // The height has to be saved while the strip shows, since MenuHeight reads zero once it is
  // hidden.
  const double strip = window->MenuHeight();
  window->menuHidden_ = true;
  EXPECT_FALSE(window->GetPlatformMenu()->isVisible());
  EXPECT_EQ(window->MenuHeight(), 0.0);
  // The outer window keeps its height, so the content takes over what the strip gave up: with a
  // strip 22 high it grows from 200 to 222, and it returns to 200 when the strip is shown again.
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return window->contentSize_() == DSize(300, 200 + strip); }))
      << window->contentSize_().height;
  window->menuHidden_ = false;
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return window->contentSize_() == DSize(300, 200); }));
  // "HasMenu" zero removes the strip; non-zero makes an empty one.
  window->hasMenu_ = 0;
  EXPECT_EQ(window->GetPlatformMenu(), nullptr);
  window->hasMenu_ = 1;
  ASSERT_NE(window->GetPlatformMenu(), nullptr);
  // The new strip starts without menus even though the window was made with ChromeBar; making a
  // strip does not fill it from that name again.
  EXPECT_TRUE(window->GetPlatformMenu()->actions().isEmpty());
}

TEST_F(DWindowChromeTest, ChromeNoneIsFramelessAndDefaultRestoresTheFrame) {
  ActiveWindow active;
  auto& window = active.window;
  ASSERT_TRUE(active.Show());
  QWidget* platform = window->GetPlatformWindow();
  window->chrome_ = std::string("None");
  EXPECT_TRUE(platform->windowFlags().testFlag(Qt::FramelessWindowHint));
  // Qt hides a widget when its window flags change, so a visible window has to be shown again
  // after each change of chrome.
  EXPECT_TRUE(platform->isVisible());
  window->chrome_ = std::string("Sideways");  // no style of its own
  // Coming from "None" makes the result telling: an unknown style leaves the frameless flag as it
  // was and does not fall back to the default frame.
  EXPECT_TRUE(platform->windowFlags().testFlag(Qt::FramelessWindowHint));
  window->chrome_ = std::string("Default");
  EXPECT_FALSE(platform->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(DWindowChromeTest, FullScreenFillsTheScreenAndEscapeRestoresTheWindow) {
  ActiveWindow active(R"(<Window MenuBarName="ChromeBar" DefaultSize="300,200"><WidgetPanel/></Window>)");
  auto& window = active.window;
  QWidget* platform = window->GetPlatformWindow();
  ASSERT_TRUE(active.Show());
  // The place is away from the screen's corner, so a restored position can be told from the one
  // full screen gives.
  window->SetBounds(DRect(40, 50, 300, 220));
  const DRect before = window->Frame();
  // This is the screen's whole frame, not the usable one that centring works with, and the full
  // screen window must match it exactly.
  const DRect screen = DScreens()->ScreenForWindow(window)->frame_();

  window->fullscreen_ = true;
  EXPECT_TRUE(platform->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(platform->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Full screen also changes the window's own menuHidden_ and chrome_ values, so leaving it has to
  // put back both of them along with the flags and the frame.
  EXPECT_TRUE(window->menuHidden_());
  EXPECT_EQ(window->chrome_(), "None");
  EXPECT_EQ(window->Frame(), screen);
  EXPECT_TRUE(platform->isVisible());

  ASSERT_TRUE(active.Show());
  active.Type(Qt::Key_Escape);
  EXPECT_FALSE(window->fullscreen_());
  EXPECT_FALSE(platform->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_FALSE(platform->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(window->menuHidden_());
  EXPECT_EQ(window->chrome_(), "Default");
  EXPECT_EQ(window->Frame(), before);
  // Escape does nothing more once the window has left full screen.
  ASSERT_TRUE(active.Show());
  int changes = 0;
  // Counting notifications also catches a switch that is made and undone at once, which reading
  // fullscreen_ after the key would miss.
  window->AddObserver(active.controller, DWindowXp::kFullscreen, [&] { ++changes; });
  active.Type(Qt::Key_Escape);
  EXPECT_EQ(changes, 0);
}

// Full screen hides and shows the window again; it stays the active, frontmost one both ways, so
// that its menus' entries still validate against its commands.
TEST_F(DWindowChromeTest, TheActiveWindowStaysFrontmostInAndOutOfFullScreen) {
  ActiveWindow active;
  auto& window = active.window;
  QWidget* platform = window->GetPlatformWindow();
  ASSERT_TRUE(active.Show());
  for (const bool fullscreen : {true, false}) {
    window->fullscreen_ = fullscreen;
    // Activation arrives through events, so it is awaited first; frontmost_ is then read once and
    // must already agree with Qt.
    EXPECT_TRUE(tavrel::test::WaitFor([&] { return QApplication::activeWindow() == platform; }))
        << "full screen " << fullscreen;
    EXPECT_TRUE(window->frontmost_()) << "full screen " << fullscreen;
  }
}

TEST_F(DWindowChromeTest, LeavingFullScreenMaximizesAWindowThatWasMaximized) {
  ActiveWindow active;
  auto& window = active.window;
  ASSERT_TRUE(active.Show());
  // The platform widget is maximized directly, so the window has to learn of the state from Qt and
  // not from a call of its own.
  window->GetPlatformWindow()->showMaximized();
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return window->IsMaximized(); }));
  window->fullscreen_ = true;
  // A full screen window does not count as maximized, so the earlier state must be remembered on
  // the way in for the way out to restore it.
  EXPECT_FALSE(window->IsMaximized());
  window->fullscreen_ = false;
  EXPECT_TRUE(window->IsMaximized());
}

TEST_F(DWindowChromeTest, FullScreenWithoutAScreenIsRefusedAndLogged) {
  ActiveWindow active;
  auto& window = active.window;
  ASSERT_TRUE(active.Show());
  // The point lies far outside the screens, which leaves the window without one to fill.
  window->MoveTo(DPoint(-50000, -50000));
  const DRect away = window->Frame();
  // Capture starts after the move, so the text holds only what the refused switch logs.
  tavrel::test::LogCapture log;
  window->fullscreen_ = true;
  // A refusal shows in the property itself: true was assigned, yet it reads false, and the frame
  // and chrome are as before.
  EXPECT_FALSE(window->fullscreen_());
  EXPECT_TRUE(log.Contains("no screen holds the window")) << log.Text();
  EXPECT_TRUE(window->GetPlatformWindow()->isVisible());
  EXPECT_EQ(window->Frame(), away);
  EXPECT_EQ(window->chrome_(), "Default");
}

TEST_F(DWindowChromeTest, KeyBindingsInstallOnlyCompleteBindingsAndPerformTheirCommand) {
  ActiveWindow active(R"(<Window KeyBindings="ChromeKeys"><WidgetPanel/></Window>)");
  auto& window = active.window;
  active.controller->Answer("cmd_step");
  // The controller would perform this command too, so its absence from the bindings comes from the
  // missing Keys alone.
  active.controller->Answer("cmd_back");
  ASSERT_EQ(window->KeyBindingCommands().size(), 1u);
  int shortcuts = 0;
  // Only actions with a shortcut are counted, as the platform window may hold others that have
  // none.
  for (QAction* action : window->GetPlatformWindow()->actions()) shortcuts += action->shortcut().isEmpty() ? 0 : 1;
  EXPECT_EQ(shortcuts, 1);
  ASSERT_TRUE(active.Show());
  active.Type(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(active.controller->performed, std::vector<std::string>{"cmd_step"});
  // Another name drops the bindings of the first.
  window->keyBindings_ = "NoSuchBindings";
  // An unknown name empties the bindings, unlike an unknown menu bar name, which leaves the
  // current menus in place.
  EXPECT_TRUE(window->KeyBindingCommands().empty());
  active.Type(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(active.controller->performed.size(), 1u);
}

TEST_F(DWindowChromeTest, CenterAndResizeKeepTheWindowOnItsScreen) {
  ActiveWindow active(R"(<Window DefaultSize="200,100"><WidgetPanel/></Window>)");
  auto& window = active.window;
  ASSERT_TRUE(active.Show());
  // The window starts near the corner so that Center has a real distance to move it.
  window->MoveTo(DPoint(3, 4));
  const DRect usable = DScreens()->ScreenForWindow(window)->usableFrame_();
  window->Center();
  const DRect centred = window->Frame();
  // Half of the space left over goes on each side: 800 usable and a frame 200 wide give an offset
  // of 300. The tolerance of 1 allows for rounding when the space left over is odd.
  EXPECT_NEAR(centred.origin.x, usable.origin.x + (usable.size.width - centred.size.width) / 2, 1.0);
  EXPECT_NEAR(centred.origin.y, usable.origin.y + (usable.size.height - centred.size.height) / 2, 1.0);

  DRect seenScreen;
  // The callback is given the screen's whole frame and returns the origin it wishes for. On a
  // screen 800 wide that is 790, so a content 240 wide would end at 1030 if the window were not
  // moved back within the usable frame.
  window->ResizeContentAndPosition(DSize(240, 120), false, [&](DRect screen, DSize) {
    seenScreen = screen;
    return DPoint(screen.origin.x + screen.size.width - 10, 0);  // hangs off the right edge
  });
  EXPECT_EQ(window->contentSize_(), DSize(240, 120));
  EXPECT_EQ(seenScreen, DScreens()->ScreenForWindow(window)->frame_());
  const DRect placed = window->Frame();
  EXPECT_LE(placed.origin.x + placed.size.width, usable.origin.x + usable.size.width);
}

TEST_F(DWindowChromeTest, AToolWindowHidesWhileTheProgramIsInactive) {
  ActiveWindow tool(R"(<Window IsToolWindow="1"><WidgetPanel/></Window>)");
  ActiveWindow plain;
  EXPECT_TRUE(tool.window->topmost_());
  EXPECT_TRUE(tool.window->GetPlatformWindow()->windowFlags().testFlag(Qt::Tool));
  tool.window->Show(false);
  plain.window->Show(false);
  // Each window is told of the change directly, so the test does not depend on the platform really
  // deactivating the program.
  tool.window->ApplicationActivationChanged(false);
  plain.window->ApplicationActivationChanged(false);
  EXPECT_FALSE(tool.window->GetPlatformWindow()->isVisible());
  EXPECT_TRUE(tool.window->visible_());  // the window's own state is the program's, not the platform's
  EXPECT_TRUE(plain.window->GetPlatformWindow()->isVisible());
  tool.window->ApplicationActivationChanged(true);
  EXPECT_TRUE(tool.window->GetPlatformWindow()->isVisible());
  // One hidden by the program stays hidden when the program comes back.
  tool.window->Hide();
  tool.window->ApplicationActivationChanged(false);
  tool.window->ApplicationActivationChanged(true);
  EXPECT_FALSE(tool.window->GetPlatformWindow()->isVisible());
}

TEST_F(DWindowChromeTest, HiddenWindowsCountAmongTheOpenOnesUntilTheyClose) {
  auto application = DApp();
  // Other windows may already be open in this process, so each later count is relative to this
  // one.
  const int before = application->OpenWindowCount();
  // Both are held by pointer so that each can be destroyed at a chosen moment, apart from being
  // closed.
  auto shown = std::make_unique<ActiveWindow>();
  auto hidden = std::make_unique<ActiveWindow>();
  // Both count from their creation, before either has been shown.
  EXPECT_EQ(application->OpenWindowCount(), before + 2);
  ASSERT_TRUE(shown->Show());
  EXPECT_TRUE(shown->window->GetPlatformWindow()->close());  // the close box
  // The hidden window keeps the loop going.
  EXPECT_EQ(application->OpenWindowCount(), before + 1);
  EXPECT_TRUE(hidden->controller->TryToClose());
  EXPECT_EQ(application->OpenWindowCount(), before);
  hidden.reset();  // a closed window is not counted twice
  // Taking the window off again at its destruction would give one less than the starting count
  // here.
  EXPECT_EQ(application->OpenWindowCount(), before);
  // One dropped without closing leaves the count too.
  { ActiveWindow dropped; }
  EXPECT_EQ(application->OpenWindowCount(), before);
}

}  // namespace
