// The player's video path as the state machine drives it: the queue's size and the frame step, the
// preroll and the decoder task of its video chain, seeking with its task and poll, and the frames
// drawn. The reads themselves are the chain's (VideoChain.cpp).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <system_error>

#include "core/util/Log.h"
#include "playback/CachingVideoReader.h"
#include "playback/PlayerControllerXp.h"

using namespace Quillmarsh::Mox;
using Tavrel::PlayState;
using Tavrel::VideoReadRequest;
using Tavrel::VideoSampleSet;

void PlayerControllerXp::VideoQueueCapacity() {
  const int64_t capacity =
      CapacityFor(videoProperties_.get(), PreferenceInt(kTargetVideoQueueCapacity, kDefaultTargetVideoQueueCapacity),
                  PreferenceInt(kMaxVideoQueueMB, kDefaultMaxVideoQueueMB));
  Zell::Log("video queue capacity: %d", int(capacity));
  video_.SetCapacity(capacity);
}

void PlayerControllerXp::SetFrameStep(double speed) {
  if (!videoProperties_) return;
  EnsureRefreshTracker();
  int refresh = 60;
  if (refreshTracker_) {
    const double rate = refreshTracker_->GetRefreshRate();
    if (rate > 0) refresh = int(std::lround(rate));
  }
  const int64_t step =
      FrameStepFor(speed, videoProperties_->GetFrameDuration(), videoProperties_->GetFrameRate().ToDouble(), refresh);
  if (step != video_.FrameStep()) video_.SetFrameStep(step);
}

VideoReadRequest PlayerControllerXp::MakeReadRequest(int64_t target) const {
  VideoReadRequest request;
  request.reader = videoReader_;
  request.picker = subtitlePicker_;
  request.properties = videoProperties_;
  request.start = TicksToVideo(StartTicks());
  request.end = TicksToVideo(EndTicks());
  request.target = target;
  return request;
}

bool PlayerControllerXp::IsEndMarker(const VideoSampleSet& set) const { return video_.IsEndMarker(set); }

bool PlayerControllerXp::PrerollVideo(int64_t startTicks) {
  bool any = false;
  const Status status = video_.Preroll(MakeReadRequest(0), TicksToVideo(startTicks), CurrentFrameTime(), any);
  if (IsFailure(status)) {
    Zell::Log("unexpected error during video preroll.");
    Stop(kStopPlayback, PlayState::Paused);
    return false;
  }
  return any && !IsDataState(status);
}

void PlayerControllerXp::StartDecoder() { video_.StartDecoder(MakeReadRequest(0)); }

int PlayerControllerXp::GetNextVideoSample(const VideoReadRequest& request, VideoSampleSet& out) {
  return video_.GetNextVideoSample(request, out);
}

int PlayerControllerXp::PositionVideoReader(const VideoReadRequest& request) {
  return video_.PositionVideoReader(request);
}

bool PlayerControllerXp::PickSubtitleSample(const VideoReadRequest& request, VideoSampleSet& set) {
  return Tavrel::VideoChain::PickSubtitleSample(request, set);
}

void PlayerControllerXp::Seek(int64_t ticks) {
  if ((!audio_.HasReader() && !videoReader_) || !audio_.Session()) return;
  const PlayState state = CurrentPlayState();
  if (STransportModel::IsBusyState(state)) {
    Stop(kStopPlayback, PlayState::Paused);
  } else if (state == PlayState::Seeking) {
    Zell::Log("attempt to seek while seeking");
  }
  // The running seek task finishes before the reader is positioned again; its frame is dropped.
  video_.CollectSeek();
  video_.CollectDecoder();
  seekEndTicks_ = -1;

  const int64_t target = std::clamp(ticks, StartTicks(), std::max(StartTicks(), EndTicks()));
  int64_t tickTarget = target;
  bool launched = false;
  if (videoReader_) {
    FlushVideoQueue();
    SetFrameStep(1.0);
    if (readerDirection_ != 1) {
      videoReader_->SetDirection(1);
      readerDirection_ = 1;
    }
    VideoReadRequest request = MakeReadRequest(TicksToVideo(target));
    if (seekNearby_)
      if (const MoxPtr<Tavrel::CachingVideoReader> cache = videoReader_.TypeCast<Tavrel::CachingVideoReader>())
        request.target = cache->QuickFrameNear(request.target);
    Status status = PositionVideoReader(request);
    // At the end of the data the picture is the last frame, as playing there leaves it; the
    // transport still ends at the end.
    bool toEnd = false;
    if (IsDataState(status) && target >= EndTicks()) {
      request = MakeReadRequest(TicksToVideo(LastSeekableTicks()));
      status = PositionVideoReader(request);
      toEnd = status == kOK;
    }
    if (IsDataState(status)) {
      DrawSample(video_.EndMarkerSet());
    } else if (status != kOK) {
      Zell::Log("failed to seek video: %d", status);
      return;
    } else {
      request.target = video_.ReadPosition();
      if (!toEnd) tickTarget = VideoToTicks(video_.ReadPosition());
      launched = video_.StartSeekRead(request);
      if (launched && toEnd) seekEndTicks_ = target;
      if (!launched) Zell::Log("failed to seek video: %d", kErrFailed);
    }
  }
  reposition_ = true;
  audio_.Session()->ResetPosition(tickTarget);
  if (launched) {
    SetPlayState(PlayState::Seeking);
    AddTickClient(kTickSeek);
  } else {
    FinishSeek(false);
  }
}

void PlayerControllerXp::SeekNearby(int64_t ticks) {
  seekNearby_ = true;
  Seek(ticks);
  seekNearby_ = false;
}

bool PlayerControllerXp::SeekTick() {
  if (CurrentPlayState() != PlayState::Seeking) {
    RemoveTickClient(kTickSeek);
    return false;
  }
  if (!video_.HasSeekTask()) {
    Zell::Log("SeekTick - future is not valid");
    return false;
  }
  if (!video_.SeekReadReady()) return false;
  const SeekResult result = video_.TakeSeekResult();
  const bool drawn = result.first >= 0 && DrawSample(result.second);
  FinishSeek(drawn);
  return drawn;
}

bool PlayerControllerXp::SubtitleTick() {
  const PlayState state = CurrentPlayState();
  if (!video_.OnScreen().set.subtitlePending || !subtitlePicker_ || !video_.OnScreen().set.videoSample ||
      STransportModel::IsStartingOrPlaying(state)) {
    // Nothing to ask, or frames being played pick their own subtitles.
    RemoveTickClient(kTickSubtitle);
    return false;
  }
  // The picker serves one read path at a time: a seek or decoder task still running has it.
  if (state != PlayState::Paused && state != PlayState::Finished) return false;
  if (video_.HasSeekTask() || !video_.DecoderDone()) return false;
  VideoSampleSet set = video_.OnScreen().set;
  set.subtitleSample.Release();
  set.renderedSubtitle.Release();
  const int64_t ticks = VideoToTicks(set.videoSample->GetTime());
  const Tavrel::SubtitleSamplePicker::Pick pick = subtitlePicker_->PickInto(ticks, set);
  if (pick == Tavrel::SubtitleSamplePicker::Pick::kNotYet) return false;
  RemoveTickClient(kTickSubtitle);
  set.subtitlePending = false;
  if (pick != Tavrel::SubtitleSamplePicker::Pick::kPicked) {
    video_.SubtitleSettled();
    return false;
  }
  return DrawSample(set);
}

bool PlayerControllerXp::ConsumeFrame() {
  const PlayState state = CurrentPlayState();
  if (state != PlayState::Playing) {
    Zell::Log("invalid playback state for consuming playback frames: %d", int(state));
    return false;
  }
  VideoSampleSet set;
  if (!PopVideoSampleSet(set)) return false;
  if (IsEndMarker(set)) {
    EndOfStream(kVideoStream);
    return false;
  }
  if (!DrawSample(set)) return false;
  // A few of the frames just shown are kept for the steps back after a pause (at most half as many
  // as the queue holds ahead, which bounds their memory).
  if (set.videoSample->GetTime() >= 0 && set.videoSample->HasDataReference()) {
    video_.RememberShown(set.videoSample);
  }
  return true;
}

bool PlayerControllerXp::DrawSample(const VideoSampleSet& set) {
  if (!videoSurface_ || !video_.Draw(*videoSurface_, set, videoProperties_.get())) return false;
  // A frame that comes to rest before its subtitle is known gets it once the track's scan is there.
  if (set.subtitlePending && !STransportModel::IsStartingOrPlaying(CurrentPlayState())) AddTickClient(kTickSubtitle);
  return true;
}

void PlayerControllerXp::FlushVideoQueue() { video_.Flush(); }

bool PlayerControllerXp::PopVideoSampleSet(VideoSampleSet& out) { return video_.Pop(out); }

void PlayerControllerXp::PushEndMarker() { video_.PushEndMarker(); }
