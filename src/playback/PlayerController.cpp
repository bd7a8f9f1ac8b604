/*
 * Joins the portable player to the desktop: a menu whose title shows the video's size or zoom,
 * window fitting, full screen, and holding off the screen saver. Init builds the menu and
 * LoadWindow puts it into the window, so the two must run in that order. The transport model's
 * changes between paused and playing hold and release the inhibitor, while the playback tick
 * renews it through KeepSystemAwake. Callbacks hold the player weakly and do nothing once it is
 * gone.
 */
#include "playback/PlayerController.h"

#include <QDBusConnection>

#include <algorithm>
#include <cmath>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/screens/DScreen.h"
#include "app/screens/DScreenSet.h"
#include "core/object/DCreate.h"
#include "core/util/DTime.h"
#include "core/util/Localize.h"
#include "core/util/Log.h"
#include "playback/window/MouseTrackerPointer.h"
#include "views/trackers/MouseTracker.h"
#include "playback/ScreenSaverInhibitor.h"
#include "video/drawing/VideoSurface.h"
#include "video/tracker/VSyncTracker.h"
#include "views/menu/DMenuItem.h"
#include "views/window/DWindow.h"

namespace {

constexpr const char* kVideoDisplaySize = "VideoDisplaySize";
constexpr const char* kShowPercentage = "Show Percentage";
constexpr const char* kShowSize = "Show Size";
// The room left beside the menus when the window's width follows the menu bar.
constexpr double kMenuBarSlack = 8.0;

}  // namespace

PlayerController::PlayerController() = default;

PlayerController::~PlayerController() = default;

void PlayerController::Init() {
  PlayerControllerXp::Init();
  windowSizer_ = Zell::DCreate<Zell::DMenuItem>();
  // Stays empty until LoadWindow calls UpdateWindowSizerTitle, which needs the window and the
  // video view.
  windowSizer_->title_ = std::string();
  windowSizer_->justification_ = std::string(Zell::DWindow::kJustifyRight);
  windowSizer_->name_ = kWindowSizer;
  windowSizer_->AddMenuItemWithTitle(Zell::Localize(kShowPercentage), kSizeToggleCommand);
  windowSizer_->AddSeparator();
  windowSizer_->AddMenuItemWithTitle(Zell::Localize("Half Size"), "cmd_size_half");
  windowSizer_->AddMenuItemWithTitle(Zell::Localize("Actual Size"), "cmd_size_actual");
  windowSizer_->AddMenuItemWithTitle(Zell::Localize("Double Size"), "cmd_size_double");

  // The action and the updater are registered on the player itself, so a strong reference captured
  // here could keep it alive for good.
  std::weak_ptr<PlayerController> weak = As<PlayerController>();
  SetAction(kSizeToggleCommand, [weak] {
    auto player = weak.lock();
    if (!player) return;
    player->showSize_ = !player->showSize_;
    player->UpdateWindowSizerTitle();
  });
  // The entry names what choosing it will show next: while the title reads 1280 x 720 the entry
  // says Show Percentage.
  SetMenuItemUpdater(kSizeToggleCommand, [weak](std::shared_ptr<Zell::DMenuItemBase> item) {
    auto player = weak.lock();
    if (player && item)
      item->SetStringForKeyPath(Zell::DMenuItemBase::kTitle,
                                Zell::Localize(player->showSize_ ? kShowPercentage : kShowSize));
  });
}

void PlayerController::LoadWindow() {
  PlayerControllerXp::LoadWindow();
  auto window = PlayerWindow();
  if (!window) return;
  window->AddMenu(windowSizer_);
  // Framed after its first show, the window is fitted to the screen again with its frame, at the
  // zoom it had, and centred as it was placed at the start.
  std::weak_ptr<PlayerController> weakPlayer = As<PlayerController>();
  window->SetFrameChangedHandler([weakPlayer](std::shared_ptr<Zell::DWindow> framed) {
    auto player = weakPlayer.lock();
    if (!player || !framed || !player->IsWindowResizable()) return;
    player->SetWindowScale(player->CurrentWindowScale(), false);
    // Centred on the first framing alone, so that a later one leaves the window where the user
    // moved it. A framing that returned above, as for a maximized window, does not count as the
    // first.
    if (!player->framedOnce_) framed->Center();
    player->framedOnce_ = true;
  });
  if (auto view = VideoViewObject()) {
    std::weak_ptr<PlayerController> weak = As<PlayerController>();
    view->AddObserver(Sharable(), kVideoDisplaySize, [weak] {
      if (auto player = weak.lock()) player->UpdateWindowSizerTitle();
    });
  }
  UpdateWindowSizerTitle();
}

// Null when there is no window yet or it is of another type, so each caller here tests it.
std::shared_ptr<Zell::DWindow> PlayerController::PlayerWindow() const {
  return std::dynamic_pointer_cast<Zell::DWindow>(Window());
}

// --- Window sizing and full screen ---

void PlayerController::ToggleFullScreen() {
  if (auto window = PlayerWindow()) window->fullscreen_ = !window->fullscreen_();
}

bool PlayerController::IsFullScreen() const {
  auto window = PlayerWindow();
  return window && window->fullscreen_();
}

bool PlayerController::IsWindowResizable() const {
  auto window = PlayerWindow();
  // A maximized window keeps the size the window manager gave it; the frame handler in LoadWindow
  // relies on this answer to leave it alone.
  if (window && window->IsMaximized()) return false;
  return PlayerControllerXp::IsWindowResizable();
}

Zell::DSize PlayerController::ScreenUsableFrame() const {
  auto window = PlayerWindow();
  if (!window) return {};
  auto screens = Zell::DScreens();
  auto screen = screens ? screens->ScreenForWindow(window) : nullptr;
  if (!screen) return window->currentMaxSize_();
  // The window manager's frame takes its share of the screen too.
  const Zell::DSize usable = screen->usableFrame_().size - window->FrameMargins();
  // With a usable area of 1920 x 1040, frame margins of 10 x 30 and chrome of 0 x 60, the content
  // may take 1910 x 950.
  const Zell::DSize chrome = window->ChromeSize();
  return {usable.width - chrome.width, usable.height - chrome.height};
}

void PlayerController::ResizeWindowToWidth(double width) {
  if (auto window = PlayerWindow()) {
    // A width of 0 or less asks for the window's minimum. With menus 500 wide and a minimum of
    // 320, the base receives 508.
    const double requested = width > 0.0 ? width : window->minSize_().width;
    width = std::max(requested, window->MenuWidth() + kMenuBarSlack);
  }
  PlayerControllerXp::ResizeWindowToWidth(width);
}

void PlayerController::ResizeWindowContent(const Zell::DSize& content) {
  if (auto window = PlayerWindow()) window->ResizeContentAndPosition(content, true, nullptr);
}

void PlayerController::RefitToDisplayMetrics() {
  PlayerControllerXp::RefitToDisplayMetrics();
  UpdateWindowSizerTitle();
}

void PlayerController::UpdateWindowSizerTitle() {
  auto view = VideoViewObject();
  if (!windowSizer_ || !view || !Window()) return;
  std::string title;
  if (showSize_) {
    const Zell::DSize shown = view->AsSizeForKeyPath(kVideoDisplaySize);
    title =
        std::to_string(static_cast<int64_t>(shown.width)) + " x " + std::to_string(static_cast<int64_t>(shown.height));
  } else {
    // Adding 0.5 before the cut rounds to the nearest percent: a scale of 0.746 gives 75.1 and so
    // 75%.
    title = std::to_string(static_cast<int64_t>(CurrentWindowScale() * 100.0 + 0.5)) + "%";
  }
  windowSizer_->title_ = title;
}

// --- Keeping the screen awake ---

void PlayerController::AddModelObservers() {
  // The base creates the transport model, so it has to run before the model is read below.
  PlayerControllerXp::AddModelObservers();
  auto transport = TransportModel();
  // Observing the same model twice would start and stop the hold twice per change; a replaced
  // model is observed anew.
  if (!transport || observedTransport_.lock() == transport) return;
  observedTransport_ = transport;
  std::weak_ptr<PlayerController> weak = As<PlayerController>();
  transport->pausedToPlaying.AddObserver(Sharable(), [weak] {
    if (auto player = weak.lock()) player->PlaybackStarted();
  });
  transport->playingToPaused.AddObserver(Sharable(), [weak] {
    if (auto player = weak.lock()) player->PlaybackStopped();
  });
}

QDBusConnection PlayerController::ScreenSaverBus() const { return QDBusConnection::sessionBus(); }

void PlayerController::PlaybackStarted() {
  keepAwake_.Reset();
  screenSaverTimeout_ = 0;
  // The inhibitor is made at the first start and kept for later ones. A missing bus is remembered,
  // so it is logged once and not looked for again.
  if (!inhibitor_ && !noScreenSaverBus_) {
    const QDBusConnection bus = ScreenSaverBus();
    if (!bus.isConnected()) {
      noScreenSaverBus_ = true;
      Zell::Log("no session bus: the screen saver is not held off while playing");
      return;
    }
    auto application = Zell::DAppIfCreated();
    const std::string name = application ? application->name_() : std::string();
    inhibitor_ = std::make_unique<Tavrel::ScreenSaverInhibitor>(
        bus, QString::fromStdString(name.empty() ? std::string("Tavrel") : name),
        QString::fromStdString(Zell::Localize("Playing media")));
  }
  if (inhibitor_) inhibitor_->Hold();
}

void PlayerController::PlaybackStopped() {
  if (inhibitor_) inhibitor_->Release();
}

void PlayerController::KeepSystemAwake() {
  const int64_t now = wallClock_ ? wallClock_() : Zell::DTime::SecondsSince1970();
  const Tavrel::KeepAwakeSchedule::Due due = keepAwake_.Tick(now, screenSaverTimeout_);
  // The schedule ticks even without an inhibitor; the service is asked again only when the
  // schedule reports something due.
  if ((due.screenSaver || due.idle) && inhibitor_) inhibitor_->Refresh();
}

// --- The platform's video surface and trackers ---

std::shared_ptr<Tavrel::VideoSurfaceXp> PlayerController::CreateVideoSurface() {
  return Zell::DCreate<Tavrel::VideoSurface>();
}

std::shared_ptr<Tavrel::VSyncTrackerXp> PlayerController::CreateRefreshTracker() {
  return Zell::DCreate<Tavrel::VSyncTracker>();
}

std::shared_ptr<Tavrel::IPlayerPointerTracker> PlayerController::CreatePointerTracker() {
  return std::make_shared<Tavrel::MouseTrackerPointer>(Zell::DCreate<Tavrel::MouseTracker>());
}
