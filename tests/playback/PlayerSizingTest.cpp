// The player window's zoom: scales fitted to the window's minimum and the screen, the zoom steps, the
// scale read back from the window, the commands' enablers in a maximized or full-screen window, the
// minimum size from the menu bar, keeping the zoom across new display metrics, and the sizer menu at
// the right end of the menu bar with its title.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PlayerTestKit.h"
#include "app/application/DApp.h"
#include "app/command/DCommand.h"
#include "app/screens/DScreen.h"
#include "app/screens/DScreenSet.h"
#include "core/object/DCreate.h"
#include "core/properties/DPropertyT.h"
#include "core/xml/DXml.h"
#include "playback/PlayerController.h"
#include "video/view/VideoView.h"
#include "views/QtApplication.h"
#include "views/menu/DMenuItem.h"
#include "views/view/DStandardViewTypes.h"
#include "views/window/DWindow.h"

namespace tavrel::test {
namespace {

using Zell::DRect;
using Zell::DSize;

constexpr double kRow = 60.0;

// The document model's display metrics, as the document computes them.
class MetricsModel : public Zell::DObject {
 public:
  Zell::DPropertyT<DSize> displaySize{this, "DisplaySize", DSize(1280, 720)};
  Zell::DPropertyT<DRect> displaySrcRect{this, "DisplaySrcRect", DRect(0, 0, 1280, 720)};
  Zell::DPropertyT<DRect> displayDstRect{this, "DisplayDstRect", DRect(0, 0, 1280, 720)};
  Zell::DPropertyT<Zell::DThickness> displayGutter{this, "DisplayGutter"};
};

// The real controller with a screen the test chooses (none: the window's real screen) and a control
// row of its own height.
class SizingPlayer : public PlayerController {
 public:
  DSize ScreenUsableFrame() const override { return usable.IsEmpty() ? PlayerController::ScreenUsableFrame() : usable; }
  void SetControlRowHeight(double height) { controlRowHeight_ = height; }
  DSize usable{1920, 1040};
};

class PlayerSizing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Zell::DApp());
    player = Zell::DCreate<SizingPlayer>();
    player->SetControlRowHeight(kRow);
    player->SetDocument(document, model);
    Zell::DStandardViewTypes::Register();
    window =
        Zell::DWindow::CreateFromXml(Zell::DXml::Create(R"(<Window><View Name="Root"/></Window>)")->ChildByIndex(0));
    ASSERT_TRUE(window);
    player->SetWindow(window);
    view = Zell::DCreate<Tavrel::VideoView>();
    player->SetViews(view, nullptr);
  }
  void TearDown() override {
    if (window) window->Close();
  }

  // The window's content for the video at that scale above the control row.
  void SetContentScale(double scale) { window->contentSize_ = DSize(1280 * scale, 720 * scale + kRow); }
  double ContentScale() const { return (window->contentSize_().height - kRow) / 720.0; }

  std::shared_ptr<Zell::DObject> document = Zell::DCreate<Zell::DObject>();
  std::shared_ptr<MetricsModel> model = Zell::DCreate<MetricsModel>();
  std::shared_ptr<SizingPlayer> player;
  std::shared_ptr<Zell::DWindow> window;
  std::shared_ptr<Tavrel::VideoView> view;
};

TEST_F(PlayerSizing, TheScreenLimitWinsOverTheAskedScale) {
  player->SetWindowScale(2.0, false);
  // min(2.0, 1920 / 1280, (1040 - 60) / 720)
  EXPECT_NEAR(window->contentSize_().width, 1280.0 * 980.0 / 720.0, 1e-9);
  EXPECT_NEAR(window->contentSize_().width, 1742.2, 0.05);
  EXPECT_NEAR(window->contentSize_().height, 1040.0, 1e-9);

  // The fit command fills the usable frame in the limiting direction.
  player->usable = DSize(1000, 1040);
  player->SetWindowScale(1000.0, false);
  EXPECT_NEAR(window->contentSize_().width, 1000.0, 1e-9);
  EXPECT_NEAR(window->contentSize_().height, 720.0 * 1000.0 / 1280.0 + kRow, 1e-9);
}

TEST_F(PlayerSizing, TheMinimumRaisesTheScaleAndTheFlagSetsTheContentOnly) {
  window->minSize_ = DSize(960, 300);
  player->SetWindowScale(0.5, true);
  EXPECT_NEAR(ContentScale(), 0.75, 1e-9);
  EXPECT_NEAR(window->contentSize_().width, 960.0, 1e-9);
  // Nothing for a scale of 0 or less.
  player->SetWindowScale(0.0, false);
  player->SetWindowScale(-1.0, false);
  EXPECT_NEAR(ContentScale(), 0.75, 1e-9);
}

TEST_F(PlayerSizing, StepsSnapToQuartersBelowOneAndHalvesAbove) {
  player->usable = DSize(8000, 6000);
  struct Step {
    double from;
    int direction;
    double to;
  };
  const std::vector<Step> steps = {{0.8, 1, 1.0},    {0.8, -1, 0.75}, {1.0, 1, 1.5},   {1.0, -1, 0.75},
                                   {0.25, -1, 0.25}, {1.5, 1, 2.0},   {1.25, -1, 1.0}, {2.0, 0, 2.0}};
  for (const Step& step : steps) {
    SetContentScale(step.from);
    player->StepWindowScale(step.direction);
    EXPECT_NEAR(ContentScale(), step.to, 1e-9) << step.from << " stepped " << step.direction;
  }
}

TEST_F(PlayerSizing, TheCurrentScaleIsReadInSixteenths) {
  window->contentSize_ = DSize(1290, 725 + kRow);
  EXPECT_EQ(player->CurrentWindowScale(), 1.0);
  // The smaller direction counts.
  window->contentSize_ = DSize(1280, 360 + kRow);
  EXPECT_EQ(player->CurrentWindowScale(), 0.5);

  view->frame_ = DRect(0, 0, 1280.4, 719.6);
  EXPECT_TRUE(player->IsWindowAtScale(1.0));
  EXPECT_FALSE(player->IsWindowAtScale(0.5));
  view->frame_ = DRect(0, 0, 1281, 720);
  EXPECT_FALSE(player->IsWindowAtScale(1.0));
}

TEST_F(PlayerSizing, WithoutADisplaySizeTheWindowsMinimumOrADefaultStandsIn) {
  model->displaySize = DSize();
  window->minSize_ = DSize(318, 240);
  EXPECT_EQ(player->NaturalVideoSize(), DSize(320, 240 - kRow));
  window->minSize_ = DSize();
  EXPECT_EQ(player->NaturalVideoSize(), DSize(640, 360));
}

TEST_F(PlayerSizing, TheStepsAreEnabledWithinTheMinimumAndTheScreen) {
  window->minSize_ = DSize(320, 240);
  SetContentScale(1.0);
  EXPECT_TRUE(player->IsWindowResizable());
  EXPECT_TRUE(player->CanStepWindowScale(1));
  EXPECT_TRUE(player->CanStepWindowScale(-1));
  EXPECT_FALSE(player->CanStepWindowScale(0));
  // At the screen's height nothing grows; at the minimum's width nothing shrinks.
  window->contentSize_ = DSize(1000, 1040);
  EXPECT_FALSE(player->CanStepWindowScale(1));
  window->contentSize_ = DSize(320, 400);
  EXPECT_FALSE(player->CanStepWindowScale(-1));
}

TEST_F(PlayerSizing, AMaximizedOrFullScreenWindowTakesNoSizeCommand) {
  player->usable = DSize();  // the real screen
  window->minSize_ = DSize(160, 120);
  SetContentScale(0.25);
  window->Show(false);
  ASSERT_TRUE(player->IsWindowResizable());
  ASSERT_TRUE(player->CanStepWindowScale(-1));

  window->GetPlatformWindow()->showMaximized();
  ASSERT_TRUE(WaitFor([&] { return window->IsMaximized(); }));
  EXPECT_FALSE(player->IsWindowResizable());
  EXPECT_FALSE(player->CanStepWindowScale(1));
  EXPECT_FALSE(player->CanStepWindowScale(-1));
  window->GetPlatformWindow()->showNormal();
  ASSERT_TRUE(WaitFor([&] { return !window->IsMaximized(); }));
  EXPECT_TRUE(player->IsWindowResizable());

  player->ToggleFullScreen();
  EXPECT_TRUE(window->fullscreen_());
  EXPECT_FALSE(player->IsWindowResizable());
  EXPECT_FALSE(player->CanStepWindowScale(1));
  EXPECT_FALSE(player->CanStepWindowScale(-1));
  player->ToggleFullScreen();
  EXPECT_FALSE(window->fullscreen_());
  EXPECT_TRUE(player->IsWindowResizable());
}

TEST_F(PlayerSizing, TheUsableFrameIsTheScreensWorkAreaLessTheChrome) {
  player->usable = DSize();
  player->Init();
  player->LoadWindow();  // a menu strip: chrome of its height
  window->contentSize_ = DSize(320, 240);
  window->Show(false);
  auto screen = Zell::DScreens()->ScreenForWindow(window);
  ASSERT_TRUE(screen);
  const DSize work = screen->usableFrame_().size;
  ASSERT_GT(window->ChromeSize().height, 0.0);
  EXPECT_EQ(player->ScreenUsableFrame(), DSize(work.width, work.height - window->ChromeSize().height));
}

TEST_F(PlayerSizing, TheMinimumWidthMakesRoomForTheMenuBar) {
  player->Init();
  player->LoadWindow();
  const double menus = window->MenuWidth();
  ASSERT_GT(menus, 0.0);
  window->minSize_ = DSize(40, 30);
  player->ResizeWindowToWidth(0.0);
  const double width = std::ceil(menus + 8.0);
  EXPECT_EQ(window->minSize_(), DSize(width, std::ceil(720.0 / 1280.0 * width + kRow)));
  // A wider minimum stays.
  window->minSize_ = DSize(2000, 30);
  player->ResizeWindowToWidth(0.0);
  EXPECT_EQ(window->minSize_(), DSize(2000, std::ceil(720.0 / 1280.0 * 2000 + kRow)));
}

TEST_F(PlayerSizing, NewDisplayMetricsKeepTheZoomAndReachTheView) {
  player->Init();
  player->LoadWindow();
  auto surface = Zell::DCreate<RecordingSurface>();
  MoxPtr<Quillmarsh::Mox::CVideoProperties> properties = MoxPtr<Quillmarsh::Mox::CVideoProperties>::Create();
  properties->SetWidth(1280);
  properties->SetHeight(720);
  ASSERT_TRUE(surface->SetFormat(properties.get(), nullptr));
  view->surface_ = std::static_pointer_cast<Tavrel::VideoSurfaceXp>(surface);
  player->RefitToDisplayMetrics();
  view->frame_ = DRect(0, 0, 640, 360);
  ASSERT_TRUE(view->videoValid_());
  ASSERT_DOUBLE_EQ(view->videoDisplayScale_(), 0.5);

  // A wider aspect: the video keeps its half scale, now 1440 wide.
  model->displaySize = DSize(1440, 720);
  model->displayDstRect = DRect(0, 0, 1440, 720);
  model->displayGutter = Zell::DThickness(4, 0, 4, 0);
  player->RefitToDisplayMetrics();
  EXPECT_EQ(view->displaySize_(), DSize(1440, 720));
  EXPECT_EQ(view->displayDstRect_(), DRect(0, 0, 1440, 720));
  EXPECT_EQ(view->videoGutter_(), Zell::DThickness(4, 0, 4, 0));
  EXPECT_NEAR(window->contentSize_().width, 720.0, 1e-9);
  EXPECT_NEAR(window->contentSize_().height, 360.0 + kRow, 1e-9);
  // The sizer's title follows at once: the picture fitted into the view's frame.
  EXPECT_EQ(player->WindowSizer()->title_(), "640 x 320");

  // In full screen the metrics still reach the view, the window keeps its size.
  window->contentSize_ = DSize(500, 500);
  window->fullscreen_ = true;
  model->displaySize = DSize(1280, 720);
  player->RefitToDisplayMetrics();
  EXPECT_EQ(view->displaySize_(), DSize(1280, 720));
  window->fullscreen_ = false;

  // Without a model every metric is cleared.
  player->SetDocument(document, nullptr);
  player->RefitToDisplayMetrics();
  EXPECT_EQ(view->displaySize_(), DSize());
  EXPECT_EQ(view->videoGutter_(), Zell::DThickness());
}

// ---- The sizer menu ----

TEST_F(PlayerSizing, TheSizerSitsAtTheRightEndOfTheMenuBar) {
  player->Init();
  player->LoadWindow();
  auto sizer = player->WindowSizer();
  ASSERT_TRUE(sizer);
  EXPECT_EQ(sizer->name_(), "WindowSizer");
  EXPECT_EQ(sizer->justification_(), "Right");

  QMenuBar* strip = window->GetPlatformMenu();
  ASSERT_TRUE(strip);
  const std::vector<QToolButton*> buttons = window->RightMenuButtons();
  ASSERT_EQ(buttons.size(), 1u);
  QToolButton* button = buttons.front();
  EXPECT_EQ(button->defaultAction(), sizer->PlatformMenuItem());
  // A click on it leaves the keyboard focus where it was: the transport keys stay the window's.
  EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(strip->actions().contains(sizer->PlatformMenuItem()));
  ASSERT_TRUE(sizer->Menu());
  std::vector<std::string> titles;
  for (QAction* action : sizer->Menu()->actions())
    titles.push_back(action->isSeparator() ? "---" : action->text().toStdString());
  EXPECT_EQ(titles, (std::vector<std::string>{"Show Percentage", "---", "Half Size", "Actual Size", "Double Size"}));
  std::vector<std::string> commands;
  for (const auto& item : sizer->MenuItems()) commands.push_back(item->command_());
  EXPECT_EQ(commands,
            (std::vector<std::string>{"cmd_size_toggle", "", "cmd_size_half", "cmd_size_actual", "cmd_size_double"}));

  window->contentSize_ = DSize(640, 360 + kRow);
  window->Show(false);
  ASSERT_TRUE(WaitFor([&] { return button->isVisible() && strip->width() == 640; })) << strip->width();
  // Right-justified: the button ends where the strip does (less its frame).
  const QRect placed(button->mapTo(strip, QPoint(0, 0)), button->size());
  EXPECT_GT(placed.left(), strip->width() / 2);
  EXPECT_GE(placed.right(), strip->width() - 12);
}

TEST_F(PlayerSizing, TheTitleShowsTheSizeOrAfterTheToggleTheZoom) {
  window->contentSize_ = DSize(1280, 720 + kRow);
  view->frame_ = DRect(0, 0, 1280, 720);
  player->Init();
  player->LoadWindow();
  auto sizer = player->WindowSizer();
  EXPECT_EQ(sizer->title_(), "1280 x 720");
  auto toggle = sizer->MenuItems().front();
  auto command = player->FindCommand("cmd_size_toggle");
  ASSERT_TRUE(command);
  ASSERT_TRUE(command->UpdateMenuItem(toggle));
  EXPECT_EQ(toggle->title_(), "Show Percentage");

  ASSERT_TRUE(command->Execute(nullptr));
  EXPECT_EQ(sizer->title_(), "100%");
  command->UpdateMenuItem(toggle);
  EXPECT_EQ(toggle->title_(), "Show Size");
  // The zoom rounds to a whole percentage.
  window->contentSize_ = DSize(960, 540 + kRow);
  player->RefitToDisplayMetrics();
  EXPECT_EQ(sizer->title_(), "75%");

  ASSERT_TRUE(command->Execute(nullptr));
  EXPECT_EQ(sizer->title_(), "1280 x 720");
  // Each change of the video's shown size reaches the title, truncated.
  view->frame_ = DRect(0, 0, 640.7, 360.9);
  EXPECT_EQ(sizer->title_(), "640 x 360");
}

}  // namespace
}  // namespace tavrel::test
