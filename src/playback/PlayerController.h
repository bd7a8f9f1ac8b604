#pragma once
// The player window's controller with its platform parts: the sizer menu at the right of the menu
// bar, full screen, the usable screen size, keeping the screen awake while playing, and the real
// video surface, refresh tracker and pointer tracker.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "playback/KeepAwakeSchedule.h"
#include "playback/PlayerControllerXp.h"

class QDBusConnection;

namespace Zell {
class DMenuItem;
class DWindow;
}  // namespace Zell

namespace Tavrel {
class ScreenSaverInhibitor;
}

class PlayerController : public PlayerControllerXp {
 public:
  static inline const std::string kWindowSizer = "WindowSizer";
  static inline const std::string kSizeToggleCommand = "cmd_size_toggle";

  PlayerController();
  ~PlayerController() override;

  // The base, then the window sizer with its entries and the command that toggles its title.
  void Init() override;
  // The base, then the sizer goes into the window's menus and follows the video's shown size.
  void LoadWindow() override;

  // --- Window sizing and full screen ---
  void ToggleFullScreen() override;
  // Also false while the window is maximized.
  bool IsWindowResizable() const override;
  // The work area of the window's screen less the window's chrome; the window's largest content
  // without a screen.
  Zell::DSize ScreenUsableFrame() const override;
  // The width raised to the menu bar's first, so that the bar is never cut.
  void ResizeWindowToWidth(double width) override;
  // The base, then the sizer's title.
  void RefitToDisplayMetrics() override;
  // The base, then the keep-awake follows the start and the end of playback.
  void AddModelObservers() override;

  // The video's shown size ("1280 x 720") or, after the toggle, the zoom ("75%"); needs the window
  // and the video view.
  void UpdateWindowSizerTitle();
  std::shared_ptr<Zell::DMenuItem> WindowSizer() const { return windowSizer_; }
  bool ShowsVideoSize() const { return showSize_; }
  // Whole seconds since 1970 for the keep-awake refreshes; the system's time unless set.
  void SetWallClock(std::function<int64_t()> clock) { wallClock_ = std::move(clock); }
  // Null until playback first started, and for good without a session bus.
  Tavrel::ScreenSaverInhibitor* Inhibitor() const { return inhibitor_.get(); }

 protected:
  // The playback tick's refresh: every 30 seconds the screen-saver inhibit is taken again when a
  // call failed or the service restarted.
  void KeepSystemAwake() override;
  bool IsFullScreen() const override;
  void ResizeWindowContent(const Zell::DSize& content) override;
  std::shared_ptr<Tavrel::VideoSurfaceXp> CreateVideoSurface() override;
  std::shared_ptr<Tavrel::VSyncTrackerXp> CreateRefreshTracker() override;
  std::shared_ptr<Tavrel::IPlayerPointerTracker> CreatePointerTracker() override;
  // The bus of the screen-saver service: the session bus.
  virtual QDBusConnection ScreenSaverBus() const;

 private:
  std::shared_ptr<Zell::DWindow> PlayerWindow() const;
  void PlaybackStarted();
  void PlaybackStopped();

  // The sizer's title shows the video's size when true, the zoom when false.
  bool showSize_ = true;
  std::shared_ptr<Zell::DMenuItem> windowSizer_;
  // No screen-saver time-out can be read on this platform: 0, so only the 30-second refresh runs.
  int32_t screenSaverTimeout_ = 0;
  Tavrel::KeepAwakeSchedule keepAwake_;
  std::function<int64_t()> wallClock_;
  std::unique_ptr<Tavrel::ScreenSaverInhibitor> inhibitor_;
  bool noScreenSaverBus_ = false;
  // Whether the window manager has framed the window once (it is centred again then).
  bool framedOnce_ = false;
  // The transport model the keep-awake observes, so that a second call observes once.
  std::weak_ptr<STransportModel> observedTransport_;
};
