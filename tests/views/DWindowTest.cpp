// Windows on the offscreen platform: templates, the first show, sizes and the close box.

#include "views/window/DWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/resources/DAppResources.h"
#include "core/xml/DXml.h"
#include "support/LogCapture.h"
#include "views/menu/DMenuBar.h"
#include "views/menu/DMenuItem.h"
#include "views/view/DBaseView.h"
#include "QtApplication.h"
#include "ViewStandIns.h"
#include "WindowStandIns.h"

namespace {

using namespace Zell;

std::shared_ptr<DXml> ElementNamed(const std::string& text) { return DXml::Create(text)->ChildByIndex(0); }

class ClosableController : public tavrel::test::StandInController {
 public:
  bool ShouldClose() override { return allowClose; }
  void ViewsLoaded() override { ++viewsLoaded; }
  void WindowClosing() override {
    events.push_back("Closing");
    DWindowController::WindowClosing();
  }
  void WindowClosed() override {
    events.push_back("Closed");
    DWindowController::WindowClosed();
  }

  bool allowClose = false;
  int viewsLoaded = 0;
  std::vector<std::string> events;
};

class DWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::RegisterStandIns();
  }
  // The application holds the controllers it registered; their windows must go while Qt is alive.
  void TearDown() override {
    if (auto application = DAppIfCreated()) application->RemoveWindowController(controller_);
  }

  // Taken by the controller, which registers with the application (one without a Qt application
  // or a controller of its own in this program).
  std::shared_ptr<DWindow> Taken(const std::string& text) {
    auto window = DWindow::CreateFromXml(ElementNamed(text));
    controller_->SetWindow(window);
    return window;
  }

  // A shown window with one right-justified menu of that title, and the button the strip shows it as.
  struct RightMenu {
    std::shared_ptr<DWindow> window;
    std::shared_ptr<DMenuItem> menu;
    QMenuBar* strip = nullptr;
    QToolButton* button = nullptr;
  };
  RightMenu ShownRightMenu(const std::string& title) {
    RightMenu shown;
    shown.window = Taken(R"(<Window DefaultSize="640,400"><WidgetPanel/></Window>)");
    shown.menu = DCreate<DMenuItem>();
    shown.menu->title_ = title;
    shown.menu->justification_ = std::string(DWindow::kJustifyRight);
    shown.menu->AddMenuItemWithTitle("Half Size", "cmd_half");
    shown.window->AddMenu(shown.menu);
    shown.window->Show(true);
    shown.strip = shown.window->GetPlatformMenu();
    const std::vector<QToolButton*> buttons = shown.window->RightMenuButtons();
    if (buttons.size() == 1) shown.button = buttons.front();
    return shown;
  }

  std::shared_ptr<ClosableController> controller_ = DCreate<ClosableController>();
};

TEST_F(DWindowTest, AnUnknownTemplateGivesNoWindowAndNoWidget) {
  tavrel::test::LogCapture log;
  const auto before = QApplication::topLevelWidgets().size();
  EXPECT_EQ(DWindow::CreateFromTemplate("Nope"), nullptr);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
  EXPECT_TRUE(log.Contains("Cannot find window 'Nope'\n")) << log.Text();
}

TEST_F(DWindowTest, ATemplateWhoseViewCannotBeMadeGivesNoWindow) {
  tavrel::test::LogCapture log;
  EXPECT_EQ(
      DWindow::CreateFromTemplateElement("Broken", ElementNamed(R"(<Window Name="Broken"><NoSuchView/></Window>)")),
      nullptr);
  EXPECT_TRUE(log.Contains("Cannot create the view of window 'Broken'")) << log.Text();
  auto empty = DWindow::CreateFromTemplateElement("Empty", ElementNamed(R"(<Window Name="Empty"/>)"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetView(), nullptr);
}

TEST_F(DWindowTest, MinimumSizeDefaultsForTemplatesAndIsOverridden) {
  auto plain = DWindow::CreateFromXml(ElementNamed("<Window><StandInPanel/></Window>"));
  EXPECT_EQ(plain->minSize_(), DSize(80, 30));
  EXPECT_EQ(plain->contentSize_(), DSize(80, 30));  // the current minimum without a default size
  auto sized = DWindow::CreateFromXml(ElementNamed(R"(<Window MinSize="200,100"><StandInPanel/></Window>)"));
  EXPECT_EQ(sized->minSize_(), DSize(200, 100));
  auto fresh = DCreate<DWindow>();
  EXPECT_EQ(fresh->minSize_(), DSize(0, 0));
  EXPECT_EQ(fresh->maxSize_(), DSize(2147483647.0, 2147483647.0));
}

TEST_F(DWindowTest, DefaultSizeBecomesTheContentOnTheFirstShow) {
  auto window = Taken(R"(<Window DefaultSize="640,480" Title="Ünïcode"><WidgetPanel Name="root"/></Window>)");
  EXPECT_EQ(window->GetPlatformWindow()->windowTitle(), QString::fromUtf8("Ünïcode"));
  window->Show(true);
  QWidget* canvas = window->ContentCanvas();
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return canvas->size() == QSize(640, 480); }))
      << canvas->width() << "x" << canvas->height();
  auto root = window->GetView();
  EXPECT_EQ(root->frame_(), DRect(0, 0, 640, 480));
  EXPECT_EQ(root->Element()->parentWidget(), canvas);
  EXPECT_EQ(root->Element()->size(), QSize(640, 480));
}

TEST_F(DWindowTest, ResizingThePlatformWindowResizesTheContent) {
  auto window = Taken(R"(<Window DefaultSize="300,200"><WidgetPanel/></Window>)");
  window->Show(true);
  window->GetPlatformWindow()->resize(350, 260);
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return window->contentSize_() == DSize(350, 260); }));
  EXPECT_EQ(window->GetView()->frame_(), DRect(0, 0, 350, 260));
}

TEST_F(DWindowTest, ViewsLoadedFiresOnceOverShowHideShow) {
  auto window = Taken("<Window><WidgetPanel/></Window>");
  EXPECT_EQ(controller_->viewsLoaded, 0);  // no platform window before the first show
  window->Show(true);
  EXPECT_EQ(controller_->viewsLoaded, 1);
  EXPECT_TRUE(window->visible_());
  window->Hide();
  EXPECT_FALSE(window->visible_());
  window->Show(true);
  EXPECT_EQ(controller_->viewsLoaded, 1);
  EXPECT_EQ(window->GetView()->Window(), window);
}

TEST_F(DWindowTest, AControllerThatRefusesKeepsItsWindowOpen) {
  auto window = Taken("<Window><WidgetPanel/></Window>");
  window->Show(true);
  EXPECT_FALSE(window->GetPlatformWindow()->close());  // the close box
  EXPECT_TRUE(window->GetPlatformWindow()->isVisible());
  EXPECT_TRUE(window->visible_());
  EXPECT_TRUE(controller_->events.empty());
}

TEST_F(DWindowTest, TheCloseBoxRunsTheClosingProtocolOnce) {
  auto window = Taken("<Window><WidgetPanel/></Window>");
  window->Show(true);
  auto observer = DCreate<DObject>();
  window->AddObserver(observer, DWindowBase::kVisible, [&] {
    if (!window->visible_()) controller_->events.push_back("close");
  });
  controller_->allowClose = true;
  auto application = DApp();
  ASSERT_NE(application, nullptr);
  auto registered = [&] {
    const auto controllers = application->WindowControllers();
    return std::count(controllers.begin(), controllers.end(), controller_);
  };
  EXPECT_EQ(registered(), 1);
  EXPECT_TRUE(window->GetPlatformWindow()->close());
  EXPECT_EQ(controller_->events, (std::vector<std::string>{"Closing", "close", "Closed"}));
  EXPECT_FALSE(window->GetPlatformWindow()->isVisible());
  EXPECT_EQ(registered(), 0);
  // A close the controller starts passes the close box without asking again.
  controller_->events.clear();
  auto other = Taken("<Window><WidgetPanel/></Window>");
  other->Show(true);
  EXPECT_TRUE(controller_->TryToClose());
  EXPECT_EQ(controller_->events, (std::vector<std::string>{"Closing", "Closed"}));
  EXPECT_FALSE(other->GetPlatformWindow()->isVisible());
}

TEST_F(DWindowTest, LimitsFollowTheRootViewsCalculatedSizes) {
  auto window = Taken(R"(<Window DefaultSize="300,200"><WidgetPanel MinWidth="120" MaxWidth="500"/></Window>)");
  EXPECT_EQ(window->currentMaxSize_().width, 500.0);
  EXPECT_EQ(window->currentMinSize_().width, 120.0);
  window->Show(true);
  EXPECT_EQ(window->GetPlatformWindow()->minimumWidth(), 120);
  window->GetView()->minWidth_ = 600.0;
  EXPECT_EQ(window->currentMinSize_().width, 500.0);  // never above the maximum
  EXPECT_EQ(window->GetPlatformWindow()->maximumWidth(), 500);
  EXPECT_EQ(window->GetPlatformWindow()->minimumWidth(), 500);
}

// As in a dialog: Return or Enter that the focused widget hands on presses the enabled default
// button; with a modifier held, or with the default button disabled, nothing is pressed.
TEST_F(DWindowTest, ReturnThatNoWidgetTakesPressesTheDefaultButton) {
  auto window = Taken("<Window><WidgetPanel/></Window>");
  window->Show(true);
  QWidget* canvas = window->ContentCanvas();
  auto* other = new QPushButton("Other", canvas);
  auto* chosen = new QPushButton("Open", canvas);
  chosen->setDefault(true);
  auto* label = new QLabel("Recent", canvas);
  for (QWidget* widget : {static_cast<QWidget*>(other), static_cast<QWidget*>(chosen), static_cast<QWidget*>(label)})
    widget->show();
  int chosenClicks = 0;
  int otherClicks = 0;
  QObject::connect(chosen, &QPushButton::clicked, [&] { ++chosenClicks; });
  QObject::connect(other, &QPushButton::clicked, [&] { ++otherClicks; });
  const auto press = [label](int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(label, &event);
  };
  press(Qt::Key_Return, Qt::NoModifier);
  EXPECT_EQ(chosenClicks, 1);
  press(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(chosenClicks, 2);
  press(Qt::Key_Return, Qt::ControlModifier);
  press(Qt::Key_Space, Qt::NoModifier);
  EXPECT_EQ(chosenClicks, 2);
  chosen->setEnabled(false);
  press(Qt::Key_Return, Qt::NoModifier);
  EXPECT_EQ(chosenClicks, 2);
  EXPECT_EQ(otherClicks, 0);
}

// A right-justified menu is a button at the strip's right end, as wide as its title also after the
// title changes in a shown window.
TEST_F(DWindowTest, ARightJustifiedMenusButtonTakesTheWidthOfEachNewTitle) {
  const RightMenu shown = ShownRightMenu("0 x 0");
  QMenuBar* strip = shown.strip;
  QToolButton* button = shown.button;
  const auto& menu = shown.menu;
  ASSERT_TRUE(strip);
  ASSERT_TRUE(button);
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return button->isVisible() && strip->width() == 640; }));
  for (const char* title : {"1280 x 720", "75%", "1920 x 1080"}) {
    menu->title_ = title;
    QCoreApplication::processEvents();
    EXPECT_EQ(button->text(), title);
    EXPECT_GE(button->width(), button->sizeHint().width()) << title;
    EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text())) << title;
    EXPECT_LE(button->mapTo(strip, QPoint(button->width() - 1, 0)).x(), strip->width()) << title;
  }
}

// The button's tool tip, which Qt takes from the menu's title again at each change, shows the title
// as written, never laid out as rich text.
TEST_F(DWindowTest, ARightJustifiedMenusToolTipShowsItsTitleAsWritten) {
  const auto asShown = [](const QString& tip) {
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
  };
  const RightMenu shown = ShownRightMenu("<b>100%</b> & more");
  ASSERT_TRUE(shown.button);
  EXPECT_EQ(asShown(shown.button->toolTip()), QStringLiteral("<b>100%</b> & more"));
  shown.menu->title_ = "<img src=\"/dev/zero\"> 50%";
  QCoreApplication::processEvents();
  EXPECT_EQ(asShown(shown.button->toolTip()), QStringLiteral("<img src=\"/dev/zero\"> 50%"));
}

// Any justification beginning with "r" or "R" puts the menu at the right end, and a later change
// moves it there or back into the strip.
TEST_F(DWindowTest, AMenuJustifiedByItsFirstLetterMovesWhenTheJustificationChanges) {
  auto window = Taken(R"(<Window DefaultSize="640,400"><WidgetPanel/></Window>)");
  auto first = DCreate<DMenuItem>();
  first->title_ = "File";
  first->AddMenuItemWithTitle("Open", "cmd_open");
  auto menu = DCreate<DMenuItem>();
  menu->title_ = "Size";
  menu->AddMenuItemWithTitle("Half Size", "cmd_half");
  window->AddMenu(first);
  window->AddMenu(menu);
  QMenuBar* strip = window->GetPlatformMenu();
  ASSERT_TRUE(strip);
  // Where the menu is: "corner", "strip" or "nowhere"; the first menu stays first in the strip.
  const auto place = [&]() -> std::string {
    const std::vector<QToolButton*> buttons = window->RightMenuButtons();
    EXPECT_LE(buttons.size(), 1u);
    const QList<QAction*> actions = strip->actions();
    EXPECT_FALSE(actions.isEmpty());
    if (!actions.isEmpty()) {
      EXPECT_EQ(actions.front(), first->PlatformMenuItem());
    }
    const bool inStrip = actions.contains(menu->PlatformMenuItem());
    if (!buttons.empty() && buttons.front()->defaultAction() == menu->PlatformMenuItem())
      return inStrip ? "both" : "corner";
    return inStrip ? "strip" : "nowhere";
  };
  EXPECT_EQ(place(), "strip");
  for (const auto& [justification, expected] : std::vector<std::pair<std::string, std::string>>{{"right", "corner"},
                                                                                                {"Left", "strip"},
                                                                                                {"R", "corner"},
                                                                                                {"", "strip"},
                                                                                                {"rechts", "corner"},
                                                                                                {"Center", "strip"},
                                                                                                {"Right", "corner"}}) {
    menu->justification_ = justification;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(place(), expected) << '"' << justification << '"';
  }
}

// Every right-justified menu sits at the strip's right end, in the bar's order, whichever way the
// menus came: from a menu bar template, added one by one, or justified after they were placed, and
// also in a window already shown, whose strip places its corner only when told.
struct TwoRightMenusCase {
  const char* name;
  // Gives the window File, Help and Size, Help and Size right-justified, and returns the three.
  std::vector<std::shared_ptr<DMenuItem>> (*make)(DWindow& window);
  // Whether the window is shown before the menus come (a shown strip places its corner anew).
  bool shownFirst = false;
};
void PrintTo(const TwoRightMenusCase& row, std::ostream* out) { *out << row.name; }

std::shared_ptr<DMenuItem> MenuTitled(const char* title, const char* justification) {
  auto menu = DCreate<DMenuItem>();
  menu->title_ = title;
  menu->justification_ = justification;
  menu->AddMenuItemWithTitle(std::string(title) + " Entry", "cmd_entry");
  return menu;
}

// File, Help and Size with the given justifications, added to the window one by one.
std::vector<std::shared_ptr<DMenuItem>> AddedOneByOne(DWindow& window, const char* help, const char* size) {
  std::vector<std::shared_ptr<DMenuItem>> menus{MenuTitled("File", ""), MenuTitled("Help", help),
                                                MenuTitled("Size", size)};
  for (const auto& menu : menus) window.AddMenu(menu);
  return menus;
}

std::vector<std::shared_ptr<DMenuItem>> FromTheTemplate(DWindow& window) {
  window.menuBarName_ = "TwoRightMenusBar";
  return window.GetMenuBar() ? window.GetMenuBar()->Menus() : std::vector<std::shared_ptr<DMenuItem>>{};
}

class DWindowTwoRightMenusTest : public DWindowTest, public testing::WithParamInterface<TwoRightMenusCase> {};

TEST_P(DWindowTwoRightMenusTest, EveryRightJustifiedMenuSitsAtTheRightEndInTheBarsOrder) {
  static const bool added = [] {
    DAppRes()->AddViewTemplates(DXml::Create(R"(<gui>
        <MenuBar Name="TwoRightMenusBar">
          <MenuItem Title="File"><MenuItem Title="Open" Command="cmd_open"/></MenuItem>
          <MenuItem Title="Help" Justification="Right"><MenuItem Title="About" Command="cmd_about"/></MenuItem>
          <MenuItem Title="Size" Justification="right"><MenuItem Title="Half Size" Command="cmd_half"/></MenuItem>
        </MenuBar>
      </gui>)"));
    return true;
  }();
  (void)added;
  auto window = Taken(R"(<Window DefaultSize="640,400"><WidgetPanel/></Window>)");
  if (GetParam().shownFirst) {
    window->AddMenu(MenuTitled("Early", ""));
    window->Show(true);
    ASSERT_TRUE(tavrel::test::WaitFor([&] { return window->GetPlatformMenu()->width() == 640; }));
  }
  const std::vector<std::shared_ptr<DMenuItem>> menus = GetParam().make(*window);
  ASSERT_EQ(menus.size(), 3u);
  const auto& file = menus[0];
  const auto& help = menus[1];
  const auto& size = menus[2];
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QMenuBar* strip = window->GetPlatformMenu();
  ASSERT_TRUE(strip);
  // File alone in the strip itself; Help, then Size, at its end.
  EXPECT_EQ(strip->actions(), QList<QAction*>{file->PlatformMenuItem()});
  const std::vector<QToolButton*> buttons = window->RightMenuButtons();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->defaultAction(), help->PlatformMenuItem());
  EXPECT_EQ(buttons[1]->defaultAction(), size->PlatformMenuItem());
  for (QToolButton* button : buttons) EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);

  window->Show(true);
  ASSERT_TRUE(tavrel::test::WaitFor(
      [&] { return buttons[0]->isVisible() && buttons[1]->isVisible() && strip->width() == 640; }));
  // Both shown whole, side by side at the right, also after the right one's title grows.
  for (const char* title : {"Size", "1920 x 1080 (Double Size)"}) {
    size->title_ = title;
    ASSERT_TRUE(tavrel::test::WaitFor([&] {
      const QRect left(buttons[0]->mapTo(strip, QPoint(0, 0)), buttons[0]->size());
      const QRect right(buttons[1]->mapTo(strip, QPoint(0, 0)), buttons[1]->size());
      return buttons[1]->text() == title && right.width() >= buttons[1]->sizeHint().width() &&
             left.width() >= buttons[0]->sizeHint().width() && left.right() < right.left() &&
             right.right() <= strip->width() && right.right() >= strip->width() - 12 &&
             left.left() > strip->actionGeometry(file->PlatformMenuItem()).right();
    })) << title;
    EXPECT_EQ(buttons[0]->text(), "Help") << title;
  }
  // The strip asks for room for all three.
  EXPECT_GE(window->MenuWidth(), strip->actionGeometry(file->PlatformMenuItem()).width() +
                                     buttons[0]->sizeHint().width() + buttons[1]->sizeHint().width());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DWindowTwoRightMenusTest,
    testing::Values(TwoRightMenusCase{"FromAMenuBarTemplate", FromTheTemplate},
                    TwoRightMenusCase{"FromAMenuBarTemplateInAShownWindow", FromTheTemplate, true},
                    TwoRightMenusCase{"AddedOneByOne",
                                      [](DWindow& window) { return AddedOneByOne(window, "Right", "Right"); }},
                    TwoRightMenusCase{"JustifiedAfterTheyWerePlaced",
                                      [](DWindow& window) {
                                        auto menus = AddedOneByOne(window, "", "");
                                        // The later one first: the order is the bar's, not that of the changes.
                                        menus[2]->justification_ = std::string("R");
                                        menus[1]->justification_ = std::string("Right");
                                        return menus;
                                      }},
                    TwoRightMenusCase{"JustifiedInAShownWindow",
                                      [](DWindow& window) {
                                        auto menus = FromTheTemplate(window);
                                        if (menus.size() != 3) return menus;
                                        for (const auto& menu : menus) menu->justification_ = std::string();
                                        QCoreApplication::processEvents();
                                        menus[2]->justification_ = std::string("Right");
                                        QCoreApplication::processEvents();
                                        menus[1]->justification_ = std::string("r");
                                        return menus;
                                      },
                                      true}),
    [](const testing::TestParamInfo<TwoRightMenusCase>& info) { return std::string(info.param.name); });

TEST_F(DWindowTest, ReleasingTheWindowInsideItsOwnEventHandlerIsHarmless) {
  auto window = DWindow::CreateFromXml(ElementNamed(R"(<Window DefaultSize="100,100"><WidgetPanel/></Window>)"));
  QPointer<QWidget> platform = window->GetPlatformWindow();
  window->Show(true);
  auto observer = DCreate<DObject>();
  // The size change arrives through the platform window's resize handler; the last reference to
  // the window goes there.
  window->AddObserver(observer, DWindowXp::kContentSize, [&window] { window.reset(); });
  platform->resize(150, 120);
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return window == nullptr; }));
  EXPECT_TRUE(tavrel::test::WaitFor([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return platform.isNull();
  }));
}

}  // namespace
