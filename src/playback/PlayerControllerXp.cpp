// The player's core: the video reader's hand-over, the play range, the play states, running,
// stopping, restarts and the end of the stream. The video path is in PlayerControllerXpVideo.cpp,
// the tick in PlayerControllerXpTick.cpp, the window and the transport's observers in
// PlayerControllerXpWindow.cpp.
#include "playback/PlayerControllerXp.h"

#include <algorithm>
#include <utility>
#include <chrono>
#include <cstdint>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DAppController.h"
#include "app/preferences/DPreferences.h"
#include "core/util/Log.h"
#include "playback/IPlayerDocument.h"

using namespace Quillmarsh::Mox;
using Tavrel::PlayState;

namespace {

int64_t SteadyClockTicks() {
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>;
  return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PlayerControllerXp::PlayerControllerXp() : systemClock_(SteadyClockTicks) {
  // The decoder task meets the play state through the workers' copy and the state condition.
  Tavrel::VideoChain::Hooks hooks;
  // The decoder reads the atomic copy alone, so this test takes no lock and leaves the transport
  // model to the UI thread.
  hooks.playing = [this] { return playStateCopy_.load() == int32_t(PlayState::Playing); };
  hooks.waitWhileStarting = [this] {
    std::unique_lock<std::recursive_mutex> lock(stateMutex_);
    // The wait gives up one level of the recursive mutex, so a caller must not hold it already or
    // the UI thread could never write the next state.
    stateCondition_.wait(lock, [this] { return playStateCopy_.load() != int32_t(PlayState::Starting); });
  };
  // A waiter holds the mutex from its test of the state until it sleeps. Taking the mutex once
  // before the notify keeps the wake-up from falling into that gap and being lost.
  hooks.wakeWaiters = [this] {
    { std::lock_guard<std::recursive_mutex> lock(stateMutex_); }
    stateCondition_.notify_all();
  };
  hooks.clockTicks = [this] { return clockTicks_.load(); };
  video_.SetHooks(std::move(hooks));
}

PlayerControllerXp::~PlayerControllerXp() {
  // The tasks are joined here, before any member they read goes; the session's thread is stopped.
  Stop(kStopClosed, PlayState::Paused);
  // The trackers go first, so that no key or refresh reaches the player while the rest goes.
  keyTracker_.reset();
  refreshTracker_.reset();
}

void PlayerControllerXp::Init() {
  DWindowController::Init();
  // Set before anything can play, since PostEndOfStream copies it on the render thread.
  weakSelf_ = As<PlayerControllerXp>();
  const std::shared_ptr<Zell::DSharable> self = Sharable();
  // Whether an inactive document plays muted: the frontmost document and the preference decide.
  if (const std::shared_ptr<Zell::DApplication> application = Zell::DAppIfCreated()) {
    application->AddObserver(self, Zell::DApplicationXp::kFrontmostDocument,
                             Weakly([](PlayerControllerXp& player) { player.MuteInputsChanged(); }));
    if (const std::shared_ptr<Zell::DAppController> controller = application->Controller())
      controller->AddObserver(self, std::string(Zell::DAppController::kPreferences) + "." + kMuteInactives,
                              Weakly([](PlayerControllerXp& player) { player.MuteInputsChanged(); }));
  }
  // Creates the transport model, which EndTicks and the transport calls use untested, so none of
  // them may run before this.
  AddModelObservers();
  AddDocumentObservers();
  ResetFpsWindow();
  video_.MakeEndMarker();
}

void PlayerControllerXp::SetVideoReader(MoxPtr<CAssetVideoReader> reader) {
  videoReader_ = std::move(reader);
  videoProperties_ = MoxPtr<CVideoProperties>::FromReturned(videoReader_ ? videoReader_->GetProperties() : nullptr);
  videoTimeScale_ = videoProperties_ ? CTimeScale(videoProperties_->GetTimeScale()) : CTimeScale();
  videoLength_ = videoReader_ ? videoReader_->GetEndTime() : 0;
  video_.ResetReader(videoReader_ ? videoReader_->GetNextPosition() : 0);
  // A new reader is taken to read forwards. Run turns it only when the wanted direction differs
  // from this value.
  readerDirection_ = 1;
  VideoQueueCapacity();
  ResetFpsWindow();
}

int PlayerControllerXp::PreferenceInt(const std::string& key, int fallback) const {
  const std::shared_ptr<Zell::DPreferences> preferences = Zell::DPrefs();
  if (!preferences || !preferences->IsPopulatedForKeyPath(key)) return fallback;
  return preferences->AsInt32ForKeyPath(key);
}

// --- The play range ---

int64_t PlayerControllerXp::StartTicks() const { return IsPreviewMode() ? presentation_->trimIn() : 0; }

int64_t PlayerControllerXp::EndTicks() const {
  if (IsPreviewMode() && presentation_->trimOut() != SPresentation::kNoTrimOut) return presentation_->trimOut();
  return transportModel_->durationTicks();
}

int64_t PlayerControllerXp::VideoFrameTicks() const {
  return videoProperties_ ? VideoToTicks(videoProperties_->GetFrameDuration()) : 0;
}

// True when sound goes on for more than one frame after the video. At 25 frames a second a frame
// is 400,000 ticks: a tail of 200,000 does not count, one of 1,000,000 does. A trim-out ends the
// range itself, so no tail is reported then.
bool PlayerControllerXp::AudioOutlastsVideo() const {
  if (!audio_.HasReader()) return false;
  if (!videoReader_) return true;
  if (IsPreviewMode() && presentation_->trimOut() != SPresentation::kNoTrimOut) return false;
  return audio_.LengthTicks() - VideoToTicks(videoLength_) > VideoFrameTicks();
}

// With an end of 100,000,000 ticks at 25 frames a second and no audio tail the result is
// 99,600,000; a range shorter than one frame gives 0.
int64_t PlayerControllerXp::LastSeekableTicks() const {
  if (IsDocumentIndexing() || AudioOutlastsVideo()) return EndTicks();
  // The last frame's start, so that a seek to it shows the last frame.
  return std::max<int64_t>(0, FramesAfter(EndTicks(), -1));
}

// --- Play states ---

void PlayerControllerXp::WritePlayState(PlayState state) {
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  transportModel_->playerState = state;
  // Read back from the property rather than from the argument: an observer may have set another
  // state during the write, and the copy has to match it.
  playStateCopy_.store(static_cast<int32_t>(transportModel_->playerState()));
}

// The deferred action runs after the state mutex is released, because it may wait for the worker
// tasks. It may also change the state, so callers cannot count on the one they set.
void PlayerControllerXp::SetPlayState(PlayState state) {
  WritePlayState(state);
  transportModel_->RunPendingAction();
}

PlayState PlayerControllerXp::CurrentPlayState() const { return transportModel_->playerState(); }

// Fits the start into the play range, prerolls the video in Starting, then starts the audio
// session. Without media or a session, or while seeking, starting or playing, it returns with
// nothing changed; a failed preroll or session start ends in Paused.
void PlayerControllerXp::Run(double speed) {
  if ((!audio_.HasReader() && !videoReader_) || !audio_.Session()) return;
  if (speed == 0.0) speed = transportModel_->playbackSpeed();
  if (speed == 0.0) speed = 1.0;
  const PlayState state = CurrentPlayState();
  if (state == PlayState::Seeking || state == PlayState::Starting) {
    Zell::Log("attempt to run while in transient state.");
    return;
  }
  if (state == PlayState::Playing) {
    Zell::Log("attempt to run while already playing.");
    return;
  }
  if (audio_.Session()->Running() == 1 || video_.HasDecoderTask()) return;

  transportModel_->playbackSpeed = speed;
  const int64_t p = audio_.Session()->CurrentPosition();
  const int64_t s = StartTicks();
  const int64_t e = EndTicks();
  int64_t start = p;
  // For a range of 10 to 60 s: forwards from 5 s starts at 10 s, forwards from 60 s is the end at
  // once; backwards from 70 s starts at 60 s, backwards from 10 s is the end.
  if (speed > 0 && p < e) {
    if (p < s) {
      start = s;
      reposition_ = true;
    }
  } else if (speed >= 0 || p <= s) {
    HandlePlaybackEnd();
    return;
  } else if (p > e) {
    start = e;
    reposition_ = true;
  }

  SetPlayState(PlayState::Starting);
  frameShown_ = false;
  video_.ClearShown();
  videoEnded_ = false;
  audio_.SetEnded(false);

  if (videoReader_) {
    SetFrameStep(speed);
    const int32_t direction = speed < 0 ? -1 : 1;
    if (direction != readerDirection_) {
      videoReader_->SetDirection(direction);
      readerDirection_ = direction;
    }
    // After the direction: the frames cached on the way are those in the direction of play.
    video_.SetFrameCaching(videoReader_, false);
    // After a jump the run begins at the current frame's time, kept within the range: a frame at
    // 9.8 s with a range from 10 s starts at 10 s.
    if (reposition_ && CurrentFrameTime() >= 0) start = std::clamp(VideoToTicks(CurrentFrameTime()), s, e);
    // A false result only means that no decoder is started. Failure is told by the state having
    // left Starting.
    if (PrerollVideo(start)) StartDecoder();
    if (CurrentPlayState() != PlayState::Starting) {
      Zell::Log("error during video preroll.");
      FlushVideoQueue();
      Stop(kStopPlayback, PlayState::Paused);
      return;
    }
  } else {
    // Counts as ended from the start, so that the end of the audio alone ends playback.
    videoEnded_ = true;
  }

  UpdateInactiveMute(false);
  audio_.PrepareRun(start, speed, reposition_);
  if (reposition_) audio_.Session()->ResetPosition(start);
  // Cleared only now, because the audio chain and the session both had to see the jump.
  reposition_ = false;
  // Gives the decoder this run's start before it wakes, in place of the last run's reading.
  clockTicks_.store(start);

  if (audio_.Session()->StartAt(speed)) {
    SetPlayState(PlayState::Playing);
    { std::lock_guard<std::recursive_mutex> lock(stateMutex_); }
    stateCondition_.notify_all();
    AddTickClient(kTickPlayback);
  } else {
    Zell::Log("failed to start audio queue.");
    FlushVideoQueue();
    Stop(kStopPlayback, PlayState::Paused);
  }
}

// The modes build on each other: 1 stops, 2 and 3 also drop the deferred actions and unload. The
// model is missing when the player goes without Init, hence the tests for it.
void PlayerControllerXp::Stop(int mode, PlayState next) {
  if (mode >= kStopPlayback) {
    RemoveTickClient(kTickPlayback);
    if (audio_.Session()) audio_.Session()->StopIfRunning();
    if (mode > kStopPlayback && transportModel_) transportModel_->ClearActions();
    // WritePlayState, not SetPlayState: the deferred action has to wait until both tasks are
    // collected below.
    if (transportModel_) WritePlayState(next);
    // Both tasks are collected before a deferred action may touch the reader again.
    video_.CollectSeek();
    video_.CollectDecoder();
    video_.SetFrameCaching(videoReader_, true);
    // Paused on a frame whose subtitle was not known yet: it is asked for again at rest.
    if (mode < kStopClosing && video_.OnScreen().set.subtitlePending) AddTickClient(kTickSubtitle);
    if (transportModel_) transportModel_->RunPendingAction();
  }
  if (mode >= kStopClosing) UnloadMedia();
}

void PlayerControllerXp::UnloadMedia() {
  FlushVideoQueue();
  RemoveTickClient(kTickDisplayRefresh);
  if (audio_.Session()) audio_.Session()->Shutdown();
  CloseAudioReaders();
  ResetMeterLevels();
  videoReader_.Release();
  videoProperties_.Release();
  videoTimeScale_ = CTimeScale();
  if (subtitlePicker_) subtitlePicker_->End();
  subtitlePicker_.reset();
  if (videoSurface_) videoSurface_->ResetFormat();
  videoLength_ = 0;
  video_.Unload();
}

// Playback ends when both streams have: if the video ends first, videoEnded_ is set and the
// audio's end later calls HandlePlaybackEnd. A posted call can arrive after a stop, so the state
// is tested first.
void PlayerControllerXp::EndOfStream(int which) {
  const PlayState state = CurrentPlayState();
  if (STransportModel::IsStartingOrPlaying(state)) {
    if (which == kVideoStream) {
      if (videoEnded_) {
        if (audio_.Ended()) HandlePlaybackEnd();
        return;
      }
      videoEnded_ = true;
    } else if (which == kAudioStream) {
      audio_.SetEnded(true);
    }
    if (videoEnded_ && audio_.Ended()) HandlePlaybackEnd();
  } else if (state == PlayState::Finished) {
    Zell::Log("end of stream in finished state - ignoring");
  } else {
    Zell::Log("unexpected state when end of stream invoked: %d", static_cast<int>(state));
  }
}

void PlayerControllerXp::PostEndOfStream(int which) {
  // The render thread may call this while the player goes: it only copies the weak reference made
  // at initialisation.
  std::weak_ptr<PlayerControllerXp> weak = weakSelf_;
  Zell::DPerformOnMainThread([weak, which] {
    if (auto player = weak.lock()) player->EndOfStream(which);
  });
}

void PlayerControllerXp::HandlePlaybackEnd() {
  // Stop in mode 1 would run a deferred action, so they are dropped first.
  transportModel_->ClearActions();
  Stop(kStopPlayback, PlayState::Finished);
  if (!transportModel_->loopPlayback()) return;
  // Backwards from the end of the play range, else from its start.
  SeekToTicks(transportModel_->playbackSpeed() < 0 ? EndTicks() : StartTicks());
  // Asked for after the seek, since SeekToTicks drops what was deferred before it. While the seek
  // runs this waits, then plays at the model's speed.
  PlayAtSpeed(0.0);
}

void PlayerControllerXp::FinishSeek(bool drawn) {
  int64_t position = 0;
  int64_t frameDuration = 0;
  const int64_t end = std::exchange(seekEndTicks_, -1);
  if (end >= 0) {
    // The last frame is shown at the end, as after playing there.
    PublishPosition(end, 0);
    SetPlayState(PlayState::Finished);
    return;
  }
  if (drawn && CurrentFrameTime() >= 0 && CurrentFrameDuration() >= 0) {
    position = std::max<int64_t>(0, VideoToTicks(CurrentFrameTime()));
    frameDuration = VideoToTicks(CurrentFrameDuration());
  } else if (audio_.Session()) {
    position = audio_.Session()->CurrentPosition();
  }
  // The position goes out before the state, because setting the state runs a deferred action that
  // may read it, as PerformWithRestart does.
  PublishPosition(position, frameDuration);
  SetPlayState(position >= EndTicks() ? PlayState::Finished : PlayState::Paused);
}

bool PlayerControllerXp::PerformWithRestart(std::function<void()> change) {
  return transportModel_->PerformWhenReady([this, change = std::move(change)] {
    if (!STransportModel::IsBusyState(CurrentPlayState())) {
      if (change) change();
      Seek(transportModel_->positionTicks());
    } else {
      // Restarting is transient, so deferred actions wait through the change; Run accepts this
      // state and takes up the model's speed again.
      Stop(kStopPlayback, PlayState::Restarting);
      if (change) change();
      Run(0.0);
    }
  });
}

bool PlayerControllerXp::Pause() {
  return transportModel_->PerformWhenReady([this] { Stop(kStopPlayback, PlayState::Paused); });
}

bool PlayerControllerXp::PlayAtSpeed(double speed) {
  return transportModel_->PerformWhenReady([this, speed] {
    if (!audio_.HasReader() && !videoReader_) return;
    if (STransportModel::IsBusyState(CurrentPlayState())) {
      if (speed == 0.0 || speed == transportModel_->playbackSpeed()) return;
      Stop(kStopPlayback, PlayState::Restarting);
    }
    Run(speed);
  });
}

bool PlayerControllerXp::TogglePlay() {
  return transportModel_->PerformWhenReady([this] {
    switch (CurrentPlayState()) {
      case PlayState::Paused: Run(1.0); break;
      case PlayState::Playing: Stop(kStopPlayback, PlayState::Paused); break;
      case PlayState::Finished:
        Seek(StartTicks());
        PlayAtSpeed(1.0);
        break;
      default: Zell::Log("toggle play executing in transient state"); break;
    }
  });
}

bool PlayerControllerXp::SeekToTicks(int64_t ticks) {
  // A seek to a time replaces whatever was asked before it.
  transportModel_->ClearActions();
  return transportModel_->PerformWhenReady([this, ticks] { Seek(ticks); });
}

void PlayerControllerXp::PublishPosition(int64_t position, int64_t frameDuration) {
  transportModel_->positionTicks = position;
  transportModel_->frameDurationTicks = frameDuration;
}

double PlayerControllerXp::SystemSeconds() const { return double(systemClock_()) * 1e-7; }

bool PlayerControllerXp::IsDocumentIndexing() const {
  const auto document = PlayerDocument();
  return document && document->IsIndexing();
}

// In a time scale of 1000 with frames of 40, 400,000 ticks is 40; one frame on is 80, or 800,000
// ticks. Negative counts go back and may pass 0.
int64_t PlayerControllerXp::FramesAfter(int64_t ticks, int64_t frames) const {
  if (!CurrentVideoProperties()) return ticks;
  return VideoToTicks(TicksToVideo(ticks) + frames * CurrentVideoProperties()->GetFrameDuration());
}
