// The player's video path: the queue's size and the frame step, the preroll, the decoder task, every
// read of the video reader, seeking with its task and poll, and the frames drawn.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <system_error>

#include "core/util/Log.h"
#include "mox/reader/CAssetVideoIndexer.h"
#include "playback/PlayerControllerXp.h"

using namespace Quillmarsh::Mox;
using Tavrel::PlayState;
using Tavrel::VideoReadRequest;
using Tavrel::VideoSampleSet;

int64_t PlayerControllerXp::CapacityFor(const CVideoProperties* properties, int target, int megabytes) {
  if (!properties) return 2;
  int64_t capacity = std::clamp(target, 2, 600);
  int64_t row = properties->GetStride();
  if (row == 0) row = int64_t(properties->GetWidth()) * 4;
  const int64_t frameBytes = int64_t(properties->GetHeight()) * std::llabs(row);
  if (frameBytes > 0) {
    const int64_t byMemory = int64_t(std::clamp(megabytes, 2, 8192)) * 1048576 / frameBytes;
    capacity = std::min(capacity, byMemory);
  }
  return std::max<int64_t>(capacity, 2);
}

int32_t PlayerControllerXp::DecoderThreadsFor(const CVideoProperties* properties, unsigned cores) {
  constexpr double kPixelsPerThread = 1920.0 * 1080.0 * 30.0;
  const int32_t most = int32_t(std::clamp<unsigned>(cores, 1, 64));
  if (!properties) return 1;
  const double fps = properties->GetFrameRate().ToDouble();
  const double rate =
      double(properties->GetWidth()) * double(properties->GetHeight()) * (std::isfinite(fps) && fps > 0 ? fps : 30.0);
  if (!(rate > 0)) return 1;
  // A little under the full rate still counts as one (29.97 is 30 here).
  const double threads = std::ceil(rate / kPixelsPerThread - 0.01);
  return threads >= double(most) ? most : std::max<int32_t>(1, int32_t(threads));
}

void PlayerControllerXp::VideoQueueCapacity() {
  const int64_t capacity =
      CapacityFor(videoProperties_.get(), PreferenceInt(kTargetVideoQueueCapacity, kDefaultTargetVideoQueueCapacity),
                  PreferenceInt(kMaxVideoQueueMB, kDefaultMaxVideoQueueMB));
  Zell::Log("video queue capacity: %d", int(capacity));
  videoQueueCapacity_ = capacity;
}

int64_t PlayerControllerXp::FrameStepFor(double speed, int64_t frameDuration, double fps, int refreshRate) {
  if (speed == 0.0) speed = 1.0;
  if (speed < 0) return speed >= -1.0 ? -frameDuration : int64_t(double(frameDuration) * speed);
  if (double(refreshRate) >= fps * speed) return 0;
  return int64_t(double(frameDuration) * (speed - 1.0));
}

int64_t PlayerControllerXp::ReadSpacing(int64_t step, int64_t frameDuration) {
  // Forwards the reader moves on one frame by itself and the step is what it skips beyond that;
  // backwards the step is the whole distance.
  return step < 0 ? step : step + frameDuration;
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
  if (step != frameStep_) frameStep_ = step;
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

VideoSampleSet PlayerControllerXp::BlankSampleSet() const {
  VideoSampleSet set;
  set.videoSample = MoxPtr<CVideoSample>::Create();
  if (set.videoSample) {
    set.videoSample->SetTime(-1);
    set.videoSample->SetDuration(-1);
    set.videoSample->SetFrameNumber(-1);
  }
  return set;
}

VideoSampleSet PlayerControllerXp::EndMarkerSet() const {
  VideoSampleSet set;
  set.videoSample = endMarker_;
  return set;
}

bool PlayerControllerXp::IsEndMarker(const VideoSampleSet& set) const {
  return endMarker_ && set.videoSample.get() == endMarker_.get();
}

bool PlayerControllerXp::PrerollVideo(int64_t startTicks, double speed) {
  std::deque<VideoSampleSet> reuse;
  for (VideoSampleSet& set : videoQueue_.TakeAll()) {
    if (set.videoSample && set.videoSample->GetTime() >= 0 && set.videoSample->GetDuration() >= 0)
      reuse.push_back(std::move(set));
  }
  const size_t capacity = size_t(videoQueueCapacity_);
  const size_t count = speed == 1.0 ? capacity : std::min<size_t>(capacity, 2);
  VideoReadRequest request = MakeReadRequest(0);
  const int64_t frameDuration = videoProperties_ ? videoProperties_->GetFrameDuration() : 0;
  int64_t t = TicksToVideo(startTicks);
  if (frameDuration > 0) t = t / frameDuration * frameDuration;
  const int64_t step = ReadSpacing(frameStep_, frameDuration);
  if (currentFrameTime_ == t) t += step;

  // No decoder task runs during the preroll, so the sets are gathered here and queued at the end.
  std::deque<VideoSampleSet> queued;
  Status status = kOK;
  int64_t previous = INT64_MIN;
  for (size_t i = 0; i < capacity; ++i) {
    // Clamped onto the frame queued last: the range holds nothing more.
    const VideoReadRequest::Clamp clamp = request.ClampIntoRange(t, previous, frameDuration);
    if (clamp == VideoReadRequest::Clamp::kExhausted) {
      status = kEndOfData;
      break;
    }
    const bool last = clamp == VideoReadRequest::Clamp::kOntoEdge;
    previous = t;
    VideoSampleSet set;
    const auto found = std::find_if(reuse.begin(), reuse.end(),
                                    [t](const VideoSampleSet& s) { return s.videoSample->GetTime() == t; });
    if (found != reuse.end()) {
      set = *found;
    } else {
      if (queued.size() >= count) break;
      request.target = t;
      const Status read = GetNextVideoSample(request, set);
      if (IsFailure(read)) {
        Zell::Log("failed to get next preroll video frame: %d", read);
        status = read;
        break;
      }
      if (read != kOK || !set.videoSample) {
        if (step >= 0) {
          status = read != kOK ? read : kEndOfData;
          break;
        }
        set = BlankSampleSet();
      }
    }
    queued.push_back(std::move(set));
    if (last) {
      status = kEndOfData;
      break;
    }
    t += step;
  }
  if (status == kOK && nextReadPosition_ != t) {
    request.target = t;
    status = PositionVideoReader(request);
  }
  decoderFirstTarget_ = t;
  if (IsDataState(status)) queued.push_back(EndMarkerSet());
  const bool any = !queued.empty();
  for (VideoSampleSet& set : queued) videoQueue_.Push(std::move(set));

  if (IsFailure(status)) {
    Zell::Log("unexpected error during video preroll.");
    Stop(kStopPlayback, PlayState::Paused);
    return false;
  }
  return any && !IsDataState(status);
}

void PlayerControllerXp::StartDecoder() {
  VideoReadRequest request = MakeReadRequest(0);
  const int64_t step = frameStep_;
  const int64_t capacity = videoQueueCapacity_;
  const int64_t first = decoderFirstTarget_;
  videoQueue_.ClearStop();
  try {
    decoderFuture_ = std::async(std::launch::async, [this, request, step, capacity, first] {
      return DecodeVideoLoop(request, step, capacity, first);
    });
  } catch (const std::system_error&) {
    // Without a thread the frames queued so far play and the stream ends after them.
    Zell::Log("exiting video decoder thread (excessive failures)");
    PushEndMarker();
  }
}

bool PlayerControllerXp::DecodeVideoLoop(VideoReadRequest request, int64_t step, int64_t capacity,
                                         int64_t firstTarget) {
  const auto playing = [this] { return playStateCopy_.load() == int32_t(PlayState::Playing); };
  {
    std::unique_lock<std::recursive_mutex> lock(stateMutex_);
    stateCondition_.wait(lock, [this] { return playStateCopy_.load() != int32_t(PlayState::Starting); });
  }
  const int64_t frameDuration = request.properties ? request.properties->GetFrameDuration() : 0;
  const int64_t spacing = ReadSpacing(step, frameDuration);
  if (frameDuration <= 0 || spacing == 0) {
    PushEndMarker();
    return true;
  }
  const CTimeScale timeScale(request.properties->GetTimeScale());
  int failures = 0;
  int dryPushes = 0;
  int64_t next = firstTarget;
  int64_t previous = INT64_MIN;
  for (;;) {
    if (!playing()) break;
    if (!videoQueue_.WaitForRoom(size_t(capacity)) || !playing()) break;
    if (dryPushes > 0 && failures == 0) {
      // The consumer ran dry: skip, in whole steps, the frames that are already late.
      const int64_t late = (timeScale.FromTicks(clockTicks_.load()) - next) / spacing;
      if (late > 0) next += late * spacing;
    }
    int64_t t = next;
    // Clamped onto the frame read last (or, without a step, anywhere outside): nothing is left to read.
    const bool outside = !request.Contains(t);
    const VideoReadRequest::Clamp clamp = request.ClampIntoRange(t, previous, frameDuration);
    if ((outside && step == 0) || clamp == VideoReadRequest::Clamp::kExhausted) {
      PushEndMarker();
      break;
    }
    const bool last = clamp == VideoReadRequest::Clamp::kOntoEdge;
    previous = t;
    next = t + spacing;
    VideoSampleSet set;
    request.target = t;
    const Status status = GetNextVideoSample(request, set);
    if (IsDataState(status) || (status >= 0 && !set.videoSample)) {
      if (spacing > 0) {
        PushEndMarker();
        break;
      }
      set = BlankSampleSet();
      failures = 0;
    } else if (status == kOK) {
      failures = 0;
    } else {
      ++failures;
      Zell::Log("failed to get next playback video frame %lld of %lld: %d", static_cast<long long>(t / frameDuration),
                static_cast<long long>((request.end - request.start) / frameDuration), status);
      if (failures >= 300) {
        Zell::Log("exiting video decoder thread (excessive failures)");
        break;
      }
    }
    if (set.videoSample) dryPushes = videoQueue_.Push(std::move(set)) ? dryPushes + 1 : 0;
    if (last) {
      PushEndMarker();
      break;
    }
  }
  return true;
}

int PlayerControllerXp::GetNextVideoSample(const VideoReadRequest& request, VideoSampleSet& out) {
  if (!request.reader || !request.properties) return kErrNotInitialized;
  if (request.target < 0 || request.target >= request.end) return kEndOfData;
  const int64_t end = request.reader->GetEndTime();
  if (request.target < end) {
    if (nextReadPosition_ != request.target) {
      const Status status = PositionVideoReader(request);
      if (status != kOK) return status;
    }
    MoxPtr<CVideoSample> sample;
    const Status status = request.reader->ReadSample(*&sample);
    nextReadPosition_ = request.reader->GetNextPosition();
    if (status != kOK) return status;
    if (!sample) {
      Zell::Log("recevied no video sample and no error");
      return kEndOfData;
    }
    if (!sample->HasDataReference()) Zell::Log("recevied sample with no data");
    if (sample->HasDataReference() && sample->GetTime() + std::max<int64_t>(sample->GetDuration(), 1) >= end) {
      lastDataFrame_ = sample;
      lastDataFrameEnd_ = end;
    }
    out.videoSample = std::move(sample);
  } else {
    // Past the video data (audio that outlasts the video): a frame on the data's frame grid that holds
    // the data's last picture.
    const int64_t frameDuration = request.properties->GetFrameDuration();
    if (frameDuration <= 0) return kEndOfData;
    const int64_t n = (request.target - end) / frameDuration;
    MoxPtr<CVideoSample> sample = MoxPtr<CVideoSample>::Create();
    if (!sample) return kErrOutOfMemory;
    if (MoxPtr<CVideoSample> last = LastDataFrame(request, end)) {
      MoxPtr<CMediaSampleDataReference> picture =
          MoxPtr<CMediaSampleDataReference>::FromReturned(last->GetDataReference());
      sample->SetDataReference(picture.get());
    }
    sample->SetTime(end + n * frameDuration);
    sample->SetDuration(int32_t(frameDuration));
    sample->SetFrameNumber(int32_t(n + end / frameDuration));
    nextReadPosition_ = sample->GetTime() + frameDuration;
    out.videoSample = std::move(sample);
  }
  PickSubtitleSample(request, out);
  return kOK;
}

MoxPtr<CVideoSample> PlayerControllerXp::LastDataFrame(const VideoReadRequest& request, int64_t end) {
  if (lastDataFrame_ && lastDataFrameEnd_ == end) return lastDataFrame_;
  lastDataFrame_.Release();
  lastDataFrameEnd_ = end;
  if (end <= 0) return {};
  MoxPtr<CVideoSample> sample;
  if (request.reader->Seek(end - 1, false) == kOK && request.reader->ReadSample(*&sample) == kOK && sample &&
      sample->HasDataReference())
    lastDataFrame_ = sample;
  nextReadPosition_ = request.reader->GetNextPosition();
  return lastDataFrame_;
}

int PlayerControllerXp::PositionVideoReader(const VideoReadRequest& request) {
  const int64_t t = request.target;
  if (t < request.start || t >= request.end) return kEndOfData;
  const int64_t end = request.reader->GetEndTime();
  if (t < end) {
    const Status status = request.reader->Seek(t, false);
    nextReadPosition_ = request.reader->GetNextPosition();
    return status;
  }
  const int64_t frameDuration = request.properties->GetFrameDuration();
  nextReadPosition_ = frameDuration > 0 ? end + (t - end) / frameDuration * frameDuration : t;
  return kOK;
}

bool PlayerControllerXp::PickSubtitleSample(const VideoReadRequest& request, VideoSampleSet& set) {
  set.subtitlePending = false;
  if (!request.picker || !set.videoSample) return false;
  const int64_t ticks = CTimeScale(request.properties->GetTimeScale()).ToTicks(set.videoSample->GetTime());
  const Tavrel::SubtitleSamplePicker::Pick pick = request.picker->PickInto(ticks, set);
  set.subtitlePending = pick == Tavrel::SubtitleSamplePicker::Pick::kNotYet;
  return pick == Tavrel::SubtitleSamplePicker::Pick::kPicked;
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
  CollectSeekTask();
  CollectTask(decoderFuture_);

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
    const Status status = PositionVideoReader(request);
    if (IsDataState(status)) {
      DrawSample(EndMarkerSet());
    } else if (status != kOK) {
      Zell::Log("failed to seek video: %d", status);
      return;
    } else {
      request.target = nextReadPosition_;
      tickTarget = VideoToTicks(nextReadPosition_);
      try {
        seekFuture_ = std::async(std::launch::async, [this, request] { return ReadSeekFrame(request); });
        launched = true;
      } catch (const std::system_error&) {
        Zell::Log("failed to seek video: %d", kErrFailed);
      }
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

PlayerControllerXp::SeekResult PlayerControllerXp::ReadSeekFrame(VideoReadRequest request) {
  VideoSampleSet set;
  const Status status = GetNextVideoSample(request, set);
  if (status != kOK)
    Zell::Log("failed to get next video sample (seek %lld): %ld", static_cast<long long>(request.target),
              static_cast<long>(status));
  else if (!set.videoSample)
    Zell::Log("received null sample (seek)");
  return {status, std::move(set)};
}

bool PlayerControllerXp::SeekTick() {
  if (CurrentPlayState() != PlayState::Seeking) {
    RemoveTickClient(kTickSeek);
    return false;
  }
  if (!seekFuture_.valid()) {
    Zell::Log("SeekTick - future is not valid");
    return false;
  }
  if (seekFuture_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  const SeekResult result = seekFuture_.get();
  const bool drawn = result.first >= 0 && DrawSample(result.second);
  FinishSeek(drawn);
  return drawn;
}

bool PlayerControllerXp::SubtitleTick() {
  const auto done = [](const std::future<bool>& task) {
    return !task.valid() || task.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  };
  const PlayState state = CurrentPlayState();
  if (!currentSampleSet_.subtitlePending || !subtitlePicker_ || !currentSampleSet_.videoSample ||
      STransportModel::IsStartingOrPlaying(state)) {
    // Nothing to ask, or frames being played pick their own subtitles.
    RemoveTickClient(kTickSubtitle);
    return false;
  }
  // The picker serves one read path at a time: a seek or decoder task still running has it.
  if (state != PlayState::Paused && state != PlayState::Finished) return false;
  if (seekFuture_.valid() || !done(decoderFuture_)) return false;
  VideoSampleSet set = currentSampleSet_;
  set.subtitleSample.Release();
  set.renderedSubtitle.Release();
  const int64_t ticks = VideoToTicks(set.videoSample->GetTime());
  const Tavrel::SubtitleSamplePicker::Pick pick = subtitlePicker_->PickInto(ticks, set);
  if (pick == Tavrel::SubtitleSamplePicker::Pick::kNotYet) return false;
  RemoveTickClient(kTickSubtitle);
  set.subtitlePending = false;
  if (pick != Tavrel::SubtitleSamplePicker::Pick::kPicked) {
    currentSampleSet_.subtitlePending = false;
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
    shownFrames_.push_back(set.videoSample);
    while (int64_t(shownFrames_.size()) > std::max<int64_t>(2, videoQueueCapacity_ / 2)) shownFrames_.pop_front();
  }
  return true;
}

bool PlayerControllerXp::DrawSample(const VideoSampleSet& set) {
  if (!videoSurface_) return false;
  if (!set.videoSample) {
    Zell::Log("DrawSample - null video asset sample");
    return false;
  }
  if (!videoSurface_->DrawSampleSet(set)) {
    Zell::Log("video surface failed to draw source sample");
    return false;
  }
  currentSampleSet_ = set;
  // A frame that comes to rest before its subtitle is known gets it once the track's scan is there.
  if (set.subtitlePending && !STransportModel::IsStartingOrPlaying(CurrentPlayState())) AddTickClient(kTickSubtitle);
  CVideoSample* sample = set.videoSample.get();
  currentFrameTime_ = sample->GetTime();
  currentFrameDuration_ = int64_t(sample->GetDuration());
  currentFrameNumber_ = int64_t(sample->GetFrameNumber());
  timeCodeStatus_ = -1;
  if (sample->GetMetadata())
    timeCodeStatus_ = CAssetVideoIndexer::GetTimeCode(timeCode_, videoProperties_.get(), sample->GetMetadata());
  return true;
}

void PlayerControllerXp::FlushVideoQueue() { videoQueue_.Flush(); }

bool PlayerControllerXp::PopVideoSampleSet(VideoSampleSet& out) { return videoQueue_.Pop(out); }

void PlayerControllerXp::PushEndMarker() { videoQueue_.Push(EndMarkerSet()); }
