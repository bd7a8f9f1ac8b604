#pragma once
// The player window's displays (portable half): the read-outs, the buttons, the placeholders, the
// scrubber and the volume bars, the views they drive and the commands that change them. A part of the
// player: it reads the player's state through the player's own interface and holds only its views.
// UI thread only.

#include <memory>
#include <string>
#include <utility>

#include "playback/IPlayerFpsDisplay.h"
#include "playback/IPlayerPointerTracker.h"

namespace Zell {
class DBaseView;
class DObject;
class DButtonXp;
class DStaticTextXp;
}  // namespace Zell
namespace Tavrel {
class MouseTrackerXp;
class PlayerScrubber;
class PlayerVolumeSlider;
class VideoViewXp;
}  // namespace Tavrel
class PlayerControllerXp;

class PlayerDisplaysXp : public Tavrel::IPlayerFpsDisplay {
 public:
  // The time formats ("TimeFormat" of the document model; empty reads as the clock).
  static inline const std::string kTimeFormatHmsf = "hmsf";
  static inline const std::string kTimeFormatFrames = "frames";
  static inline const std::string kTimeFormatTimeCode = "timecode";
  static inline const std::string kDefaultTimeFormat = "DefaultTimeFormat";
  static inline const std::string kDefaultShowRemainingTime = "DefaultShowRemainingTime";

  // Each display update does nothing without its view; they are virtual so that the Qt half and the
  // tests can follow them.
  virtual void UpdateTimeDisplay();
  virtual void UpdateSpeedDisplay(bool show);
  virtual void UpdateFpsDisplay();
  virtual void UpdateMuteButton();
  virtual void UpdatePlayButton();
  virtual void UpdateWindowTitle();
  virtual void UpdateVideoViewContent();
  virtual void UpdateFlairMetrics();
  virtual bool UpdateDuration();
  virtual void UpdateScrubber();
  virtual void UpdateTrimMarks();
  virtual void LayoutScrubber();
  virtual bool UpdateVolumeBars();
  virtual void OnFullScreenChanged();

  // Full screen: the control row shows while the pointer moves and hides after some seconds without
  // a move (tick client 8); back in a window the idle tick and the pointer tracking end.
  static constexpr double kFullScreenIdleSeconds = 3.0;
  void ShowFullScreenControls();
  void FullScreenIdleTick();
  void EndFullScreenIdle();

  // The commands of the displays.
  void ToggleFpsDisplay() override;
  bool IsFpsDisplayVisible() const override;
  void CycleTimeFormat();
  void ToggleRemainingTime();
  // The volume slider's pointer: a press (ignored while muted or without media) captures the pointer
  // and sets the volume, a drag and the release follow it.
  void VolumeMouseDown();
  void VolumeMouseDragged();
  void VolumeMouseUp();

  // The window's video view and full-screen controls, which the full-screen idle, the sizing and the
  // loading drive by key; either may be missing (then skipped).
  void SetViews(std::shared_ptr<Zell::DObject> videoView, std::shared_ptr<Zell::DObject> controlsView) {
    videoView_ = std::move(videoView);
    controlsView_ = std::move(controlsView);
  }
  std::shared_ptr<Zell::DObject> VideoViewObject() const { return videoView_; }

  // The minimum height of "TransportControlRow" and of "TransportView", read at load (0 without).
  double ControlRowHeight() const { return controlRowHeight_; }
  double TransportViewHeight() const { return transportViewHeight_; }
  // The views the displays drive; empty when the window lacks them.
  std::shared_ptr<Zell::DBaseView> FindWindowView(const std::string& name) const;
  std::shared_ptr<Tavrel::PlayerScrubber> Scrubber() const { return scrubber_; }
  std::shared_ptr<Tavrel::PlayerVolumeSlider> VolumeSlider() const { return volumeSlider_; }

 protected:
  PlayerDisplaysXp() = default;
  // Finds the displays' views in the loaded window and builds the scrubber and the volume slider.
  void BindDisplayViews();
  // The trackers of the scrubber and the volume slider: the Qt tracker here; tests hand in their own.
  virtual std::shared_ptr<Tavrel::MouseTrackerXp> CreateMouseTracker();
  bool BuildScrubber();
  bool BuildVolumeSlider();
  virtual bool IsFullScreen() const { return false; }
  // The full-screen pointer tracker, made on first use; the Qt half makes the real one.
  virtual std::shared_ptr<Tavrel::IPlayerPointerTracker> CreatePointerTracker() { return nullptr; }

  double controlRowHeight_ = 0.0;
  double transportViewHeight_ = 0.0;

 private:
  PlayerControllerXp& Player();
  const PlayerControllerXp& Player() const;
  bool WindowIsFullScreen() const;

  std::shared_ptr<Zell::DBaseView> fpsDisplayRow_;
  std::shared_ptr<Zell::DStaticTextXp> fpsDisplay_;
  std::shared_ptr<Zell::DBaseView> speedDisplayRow_;
  std::shared_ptr<Zell::DBaseView> speedDisplayIcon_;
  std::shared_ptr<Zell::DStaticTextXp> speedDisplayText_;
  std::shared_ptr<Zell::DBaseView> transportControlRow_;
  std::shared_ptr<Zell::DBaseView> transportView_;
  std::shared_ptr<Tavrel::VideoViewXp> videoViewXp_;
  std::shared_ptr<Zell::DButtonXp> timecode1_;
  std::shared_ptr<Zell::DButtonXp> timecode2_;
  std::shared_ptr<Tavrel::PlayerScrubber> scrubber_;
  std::shared_ptr<Tavrel::PlayerVolumeSlider> volumeSlider_;
  // The unindexed bar shows while this is below 1.
  double shownIndexingProgress_ = 1.0;
  std::shared_ptr<Zell::DObject> videoView_;
  std::shared_ptr<Zell::DObject> controlsView_;
  double lastPointerTime_ = 0.0;
  std::shared_ptr<Tavrel::IPlayerPointerTracker> pointerTracker_;
};
