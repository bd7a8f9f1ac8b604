// The player's frame tick: the tick clients and their dispatch, the playback tick with its frame
// pacing and the frame-rate measure. The full-screen idle client is the displays'
// (PlayerDisplaysXp.cpp).
#include <algorithm>
#include <cmath>

#include "core/object/DChangeBatch.h"
#include "core/util/Log.h"
#include "playback/PlayerControllerXp.h"
#include "video/view/VideoViewXp.h"

using Tavrel::PlayState;

void PlayerControllerXp::EnsureRefreshTracker() {
  if (refreshTracker_) return;
  refreshTracker_ = CreateRefreshTracker();
  if (!refreshTracker_) return;
  refreshTracker_->AddCallback(Weakly([](PlayerControllerXp& player) { player.DispatchTickClients(); }), 0.0f);
}

bool PlayerControllerXp::AddTickClient(uint32_t bit) {
  if (tickClients_ & bit) return false;
  tickClients_ |= bit;
  EnsureRefreshTracker();
  if (refreshTracker_) refreshTracker_->StartTracking();
  return true;
}

bool PlayerControllerXp::RemoveTickClient(uint32_t bit) {
  if (!(tickClients_ & bit)) return false;
  tickClients_ &= ~bit;
  if (tickClients_ == 0) {
    if (refreshTracker_) refreshTracker_->StopTracking();
  } else {
    EnsureRefreshTracker();
    if (refreshTracker_) refreshTracker_->StartTracking();
  }
  return true;
}

void PlayerControllerXp::DispatchTickClients() {
  // One batch: the refreshes the clients' writes request run once, when it closes.
  Zell::DChangeBatch batch;
  if (tickClients_ & kTickDisplayRefresh) DisplayRefreshTick();
  if (tickClients_ & kTickPlayback) PlaybackTick();
  if (tickClients_ & kTickSeek) SeekTick();
  if (tickClients_ & kTickFullScreenIdle) FullScreenIdleTick();
  if (tickClients_ & kTickSubtitle) SubtitleTick();
  if (tickClients_ & kTickScrubRest) ScrubRestTick();
}

bool PlayerControllerXp::PlaybackTick() {
  if (!STransportModel::IsStartingOrPlaying(CurrentPlayState())) {
    Zell::Log("playback tick invoked when not in running state");
    return false;
  }
  if (!audio_.Session() || audio_.Session()->Running() != 1) return false;
  const int64_t clock = audio_.Session()->CurrentPosition();
  clockTicks_.store(clock);
  int64_t position = clock;
  int64_t frameDuration = 0;
  bool publish = false;
  if (!videoEnded_) {
    if (!IsFrameDue(clock)) {
      NoFrameDue();
    } else if (ConsumeFrame()) {
      if (CurrentFrameTime() >= 0 && CurrentFrameDuration() >= 0) {
        position = VideoToTicks(CurrentFrameTime());
        frameDuration = VideoToTicks(CurrentFrameDuration());
        frameShown_ = true;
      } else if (videoEnded_ && audio_.Ended()) {
        position = EndTicks();
      }
      UpdatePlaybackFps();
      publish = true;
    } else if (videoEnded_) {
      if (CurrentFrameTime() >= 0 && CurrentFrameDuration() >= 0)
        position = VideoToTicks(CurrentFrameTime() + CurrentFrameDuration());
      publish = true;
    }
  } else if (!audio_.Ended() || audio_.OnClock()) {
    const int64_t start = StartTicks();
    const int64_t end = EndTicks();
    const double speed = transportModel_->playbackSpeed();
    // The clock may run on a little past the range before the end of the sound is reported; the
    // read-out stays inside it.
    position = std::clamp(clock, start, std::max(start, end));
    // At exactly 1.0 the audio path reports its own end, unless it renders nothing (muted, or no
    // device) and only runs the clock.
    if (speed < 0 && clock <= start) {
      EndOfStream(kAudioStream);
      position = start;
    } else if (speed >= 0 && (speed != 1.0 || audio_.OnClock()) && clock >= end) {
      EndOfStream(kAudioStream);
      position = end;
    }
    publish = true;
  }
  if (publish) PublishPosition(position, frameDuration);
  RefreshMeters();
  KeepSystemAwake();
  return true;
}

bool PlayerControllerXp::IsFrameDue(int64_t clockTicks) {
  if (CurrentPlayState() != PlayState::Playing) return false;
  if (CurrentFrameTime() < 0 || CurrentFrameDuration() < 0) return true;
  const int64_t x = TicksToVideo(clockTicks);
  const int64_t f = CurrentFrameTime();
  const int64_t g = CurrentFrameDuration();
  const bool forward = transportModel_->playbackSpeed() >= 0;
  if (forward ? x >= f + g : x <= f - g) return true;
  // Until a frame has been taken from the queue since the run began, one on the wrong side is due.
  if (frameShown_) return false;
  return forward ? x < f : x > f;
}

void PlayerControllerXp::ResetFpsWindow() {
  int32_t size = Tavrel::PlaybackFpsWindow::kDefaultSize;
  if (videoReader_ && videoProperties_) {
    const double rate = videoProperties_->GetFrameRate().ToDouble();
    if (rate > 0) size = int32_t(std::ceil(rate));
  }
  fpsWindow_.Reset(size);
  if (transportModel_) transportModel_->playbackFps = 0;
}

void PlayerControllerXp::UpdatePlaybackFps() {
  int32_t fps = 0;
  if (fpsWindow_.Record(SystemSeconds(), fps)) transportModel_->playbackFps = fps;
}
