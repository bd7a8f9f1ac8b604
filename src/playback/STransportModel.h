#pragma once
// The observable transport of one player: its play state, position, speed and measured frame rate,
// written by the player and read by its window and the document commands. It also defers transport
// actions in a first-in-first-out queue while the play state is transient, so that a seek, a start or
// a restart is never interrupted halfway by the next request. UI thread only; the player's workers
// never touch it (they read a copy of the state the player keeps).

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "core/object/DAction.h"
#include "core/object/DObject.h"
#include "core/properties/DPropertyT.h"
#include "playback/PlayState.h"

class STransportModel : public Zell::DObject {
 public:
  static inline const std::string kPlayerState = "PlayerState";
  static inline const std::string kPausedToPlaying = "PausedToPlaying";
  static inline const std::string kPlayingToPaused = "PlayingToPaused";
  static inline const std::string kDurationTicks = "DurationTicks";
  static inline const std::string kPositionTicks = "PositionTicks";
  static inline const std::string kFrameDurationTicks = "FrameDurationTicks";
  static inline const std::string kLoopPlayback = "LoopPlayback";
  static inline const std::string kPlaybackSpeed = "PlaybackSpeed";
  static inline const std::string kActionsCleared = "ActionsCleared";
  static inline const std::string kPlaybackFps = "PlaybackFps";

  STransportModel();
  ~STransportModel() override;

  // Queues the action while the state is transient (true); otherwise runs it before returning (false).
  bool PerformWhenReady(std::function<void()> action);
  // Runs the front action when there is one and the state is not transient; one action per call. The
  // action is taken out of the queue first, so it may queue or clear further actions. Called while an
  // action runs, it runs the next one only once the running one has returned (and the state allows).
  void RunPendingAction();
  // Drops every queued action without running it, then announces "ActionsCleared" (also when empty).
  void ClearActions();
  size_t PendingActionCount() const { return actions_.size(); }

  static bool IsTransientState(Tavrel::PlayState state);
  // Starting, Playing or Restarting.
  static bool IsBusyState(Tavrel::PlayState state);
  static bool IsStartingOrPlaying(Tavrel::PlayState state);

  // A move between the busy states and the rest announces exactly one of the two actions.
  void WillChangeProperty(const Zell::DProperty& property) override;
  void DidChangeProperty(const Zell::DProperty& property) override;

  // Written by the player only, under its state mutex.
  Zell::DPropertyEnumT<Tavrel::PlayState> playerState{this, kPlayerState, Tavrel::PlayState::Paused};
  Zell::DAction pausedToPlaying{this, kPausedToPlaying};
  Zell::DAction playingToPaused{this, kPlayingToPaused};
  // Ticks (100 ns).
  Zell::DPropertyT<int64_t> durationTicks{this, kDurationTicks, 0};
  Zell::DPropertyT<int64_t> positionTicks{this, kPositionTicks, 0};
  // The duration of the frame on screen, or 0.
  Zell::DPropertyT<int64_t> frameDurationTicks{this, kFrameDurationTicks, 0};
  Zell::DPropertyT<bool> loopPlayback{this, kLoopPlayback, false};
  // 1.0 is normal speed; negative plays backwards.
  Zell::DPropertyT<double> playbackSpeed{this, kPlaybackSpeed, 1.0};
  Zell::DAction actionsCleared{this, kActionsCleared};
  // Frames presented per second.
  Zell::DPropertyT<int32_t> playbackFps{this, kPlaybackFps, 0};

 private:
  std::deque<std::function<void()>> actions_;
  bool busyBefore_ = false;
  bool runningAction_ = false;
  bool nextAsked_ = false;  // by a call while the action ran
};
