// The video chain: the queue's size and the frame step, the preroll, the decoder task, every read
// of the video reader, the seek task's read, the frame on screen and the frame cache's offers.
// Threads as in VideoChain.h.
#include "playback/VideoChain.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>

#include "core/util/Log.h"
#include "mox/base/FourCC.h"
#include "mox/reader/CAssetVideoIndexer.h"
#include "mox/time/CTimeScale.h"
#include "playback/CachingVideoReader.h"
#include "video/drawing/VideoSurfaceXp.h"

using namespace Quillmarsh::Mox;

namespace Tavrel {

// IsEndMarker compares pointers, so every end marker in the queue must share this one sample; the
// -1 values alone would not tell it from a blank set.
void VideoChain::MakeEndMarker() {
  endMarker_ = MoxPtr<CVideoSample>::Create();
  if (endMarker_) {
    endMarker_->SetTime(-1);
    endMarker_->SetDuration(-1);
    endMarker_->SetFrameNumber(-1);
  }
}

// An NV12 picture with a stride of 1920 and 1080 rows holds 2073600 bytes of luma and 540 * 1920 =
// 1036800 of chroma, 3110400 in all.
int64_t VideoChain::PictureBytes(const CVideoProperties* properties) {
  if (!properties) return 0;
  // A negative stride counts by its size, and a stride of 0 is replaced by four bytes for each
  // pixel of the width.
  int64_t row = std::llabs(int64_t(properties->GetStride()));
  if (row == 0) row = int64_t(properties->GetWidth()) * 4;
  const int64_t rows = properties->GetHeight();
  const int64_t luma = rows * row;
  // The stride is the first plane's: the chroma planes of planar pictures come on top of it, in
  // the one buffer a decoded picture holds.
  const int64_t chromaRows = (rows + 1) / 2;
  switch (properties->GetFormat()) {
    case FourCC("NV12"): return luma + chromaRows * row;
    case FourCC("I420"):
    case FourCC("YV12"): return luma + 2 * chromaRows * (row / 2);
    case FourCC("YV16"): return luma + 2 * rows * (row / 2);
    default: return luma;
  }
}

int64_t VideoChain::CapacityFor(const CVideoProperties* properties, int target, int megabytes) {
  if (!properties) return 2;
  int64_t capacity = std::clamp(target, 2, 600);
  const int64_t frameBytes = PictureBytes(properties);
  if (frameBytes > 0) {
    // The product is made in 64 bits, since 8192 megabytes do not fit in 32. With 512 megabytes
    // and pictures of 3110400 bytes, 172 fit, so a target of 300 becomes 172.
    const int64_t byMemory = int64_t(std::clamp(megabytes, 2, 8192)) * 1048576 / frameBytes;
    capacity = std::min(capacity, byMemory);
  }
  // Two sets are the floor even when a single picture is larger than the memory allowed.
  return std::max<int64_t>(capacity, 2);
}

// At 60 fps, speed 2 and a 60 Hz display, 120 frames a second are due, so the step is one frame
// duration and ReadSpacing makes it two: every other frame is read. At speed -2 the step is two
// durations backwards.
int64_t VideoChain::FrameStepFor(double speed, int64_t frameDuration, double fps, int refreshRate) {
  if (speed == 0.0) speed = 1.0;
  if (speed < 0) return speed >= -1.0 ? -frameDuration : int64_t(double(frameDuration) * speed);
  if (double(refreshRate) >= fps * speed) return 0;
  return int64_t(double(frameDuration) * (speed - 1.0));
}

int64_t VideoChain::ReadSpacing(int64_t step, int64_t frameDuration) {
  // Forwards the reader moves on one frame by itself and the step is what it skips beyond that;
  // backwards the step is the whole distance.
  return step < 0 ? step : step + frameDuration;
}

// Takes the place of a frame missing while reading backwards, so that the run goes on. It has no
// picture, and its time of -1 keeps Preroll from reusing it.
VideoSampleSet VideoChain::BlankSampleSet() const {
  VideoSampleSet set;
  set.videoSample = MoxPtr<CVideoSample>::Create();
  if (set.videoSample) {
    set.videoSample->SetTime(-1);
    set.videoSample->SetDuration(-1);
    set.videoSample->SetFrameNumber(-1);
  }
  return set;
}

VideoSampleSet VideoChain::EndMarkerSet() const {
  VideoSampleSet set;
  set.videoSample = endMarker_;
  return set;
}

// The first test keeps a set without a sample from matching when the marker itself could not be
// created.
bool VideoChain::IsEndMarker(const VideoSampleSet& set) const {
  return endMarker_ && set.videoSample.get() == endMarker_.get();
}

// Rebuilds the queue from the start frame on, first from frames already decoded and then from the
// reader, and leaves the reader and decoderFirstTarget_ where DecodeLoop has to go on.
int VideoChain::Preroll(const VideoReadRequest& range, int64_t startTarget, int64_t shownTime, bool& any) {
  std::deque<VideoSampleSet> reuse;
  for (VideoSampleSet& set : queue_.TakeAll()) {
    // Leaves out end markers and blank sets, whose times are -1; an old marker queued again would
    // end the stream too early.
    if (set.videoSample && set.videoSample->GetTime() >= 0 && set.videoSample->GetDuration() >= 0)
      reuse.push_back(std::move(set));
  }
  const size_t capacity = size_t(capacity_);
  // Frames decoded here delay the start: the decoder task fills the rest of the queue while playing.
  const size_t count = std::min<size_t>(capacity, kPrerollReads);
  VideoReadRequest request = range;
  const int64_t frameDuration = request.properties ? request.properties->GetFrameDuration() : 0;
  int64_t t = startTarget;
  // Rounds down to the start of a frame, since reuse compares times exactly: with a duration of
  // 1001, a target of 2500 becomes 2002.
  if (frameDuration > 0) t = t / frameDuration * frameDuration;
  const int64_t step = ReadSpacing(frameStep_, frameDuration);
  if (shownTime == t) t += step;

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
      // Reused frames count here too: once one frame is queued, the first one not found among the
      // old sets ends the loop without a read, and status stays kOK.
      if (queued.size() >= count) break;
      request.target = t;
      const Status read = GetNextVideoSample(request, set);
      if (IsFailure(read)) {
        Zell::Log("failed to get next preroll video frame: %d", read);
        status = read;
        break;
      }
      if (read != kOK || !set.videoSample) {
        // Forwards a missing frame means the end; backwards there may be earlier frames, so a
        // blank set fills the gap.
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
  // Reused frames do not move the reader, so it may stand elsewhere than at the first frame left
  // to read. Seeking here spares the decoder task that work.
  if (status == kOK && readPosition_ != t) {
    request.target = t;
    status = PositionVideoReader(request);
  }
  decoderFirstTarget_ = t;
  // The marker also counts for `any`, so a start at the very end still reports something queued.
  if (IsDataState(status)) queued.push_back(EndMarkerSet());
  any = !queued.empty();
  for (VideoSampleSet& set : queued) queue_.Push(std::move(set));
  return status;
}

void VideoChain::StartDecoder(const VideoReadRequest& range) {
  VideoReadRequest request = range;
  // The step, capacity and first target are copied before the launch, so the task does not read
  // fields that belong to the UI thread.
  const int64_t step = frameStep_;
  const int64_t capacity = capacity_;
  const int64_t first = decoderFirstTarget_;
  // CollectDecoder leaves its stop request set; it has to be cleared before the new task waits on
  // the queue.
  queue_.ClearStop();
  try {
    decoderTask_ = std::async(std::launch::async, [this, request, step, capacity, first] {
      return DecodeLoop(request, step, capacity, first);
    });
  } catch (const std::system_error&) {
    // Without a thread the frames queued so far play and the stream ends after them.
    Zell::Log("exiting video decoder thread (excessive failures)");
    PushEndMarker();
  }
}

// Reads one frame for each free place in the queue until playing stops, the range ends or reads
// keep failing. The range's end puts the end marker behind the last frame.
bool VideoChain::DecodeLoop(VideoReadRequest request, int64_t step, int64_t capacity, int64_t firstTarget) {
  const std::function<bool()>& playing = hooks_.playing;
  hooks_.waitWhileStarting();
  const int64_t frameDuration = request.properties ? request.properties->GetFrameDuration() : 0;
  const int64_t spacing = ReadSpacing(step, frameDuration);
  // The loop divides by both values, and a spacing of 0 would read the same frame for ever.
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
    // Playing is asked again after the wait, which may have lasted long enough for a stop to come
    // in.
    if (!queue_.WaitForRoom(size_t(capacity)) || !playing()) break;
    if (dryPushes > 0 && failures == 0) {
      // The consumer ran dry: skip, in whole steps, the frames that are already late.
      const int64_t late = (timeScale.FromTicks(hooks_.clockTicks()) - next) / spacing;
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
    // Set before the read, so a frame that fails is passed over and not tried again.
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
      // Only failures in a row count, as a good read sets the number back to 0. A failed read
      // leaves no sample, so nothing is pushed for it.
      ++failures;
      Zell::Log("failed to get next playback video frame %lld of %lld: %d", static_cast<long long>(t / frameDuration),
                static_cast<long long>((request.end - request.start) / frameDuration), status);
      if (failures >= 300) {
        Zell::Log("exiting video decoder thread (excessive failures)");
        break;
      }
    }
    if (set.videoSample) dryPushes = queue_.Push(std::move(set)) ? dryPushes + 1 : 0;
    if (last) {
      PushEndMarker();
      break;
    }
  }
  return true;
}

// The one way to a frame for the preroll, the decoder task and the seek task. It seeks only when
// the reader is not already at the target, so frames read in sequence need no seek.
int VideoChain::GetNextVideoSample(const VideoReadRequest& request, VideoSampleSet& out) {
  if (!request.reader || !request.properties) return kErrNotInitialized;
  if (request.target < 0 || request.target >= request.end) return kEndOfData;
  const int64_t end = request.reader->GetEndTime();
  if (request.target < end) {
    if (readPosition_ != request.target) {
      const Status status = PositionVideoReader(request);
      if (status != kOK) return status;
    }
    MoxPtr<CVideoSample> sample;
    const Status status = request.reader->ReadSample(*&sample);
    // Taken even after a failed read, since the reader may have moved; a stale position would make
    // the next call skip a seek it needs.
    readPosition_ = request.reader->GetNextPosition();
    if (status != kOK) return status;
    if (!sample) {
      Zell::Log("recevied no video sample and no error");
      return kEndOfData;
    }
    if (!sample->HasDataReference()) Zell::Log("recevied sample with no data");
    // A frame that reaches the data's end is kept, which saves LastDataFrame a seek and a decode.
    // A duration of 0 counts as 1, so a sample at the last time unit still qualifies.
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
    // With the data's end at 10000, a duration of 1000 and a target of 12500, n is 2: the frame
    // gets time 12000 and number 12, and the next position is 13000.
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
    // Overwrites the position LastDataFrame may have set. It is not before the data's end, so a
    // later read inside the data always seeks first.
    readPosition_ = sample->GetTime() + frameDuration;
    out.videoSample = std::move(sample);
  }
  PickSubtitleSample(request, out);
  return kOK;
}

// The frame is kept together with the end it belongs to, so a changed end drops it and reads
// again. This moves the reader, which is why readPosition_ is updated here as well.
MoxPtr<CVideoSample> VideoChain::LastDataFrame(const VideoReadRequest& request, int64_t end) {
  if (lastDataFrame_ && lastDataFrameEnd_ == end) return lastDataFrame_;
  lastDataFrame_.Release();
  lastDataFrameEnd_ = end;
  if (end <= 0) return {};
  MoxPtr<CVideoSample> sample;
  if (request.reader->Seek(end - 1, false) == kOK && request.reader->ReadSample(*&sample) == kOK && sample &&
      sample->HasDataReference())
    lastDataFrame_ = sample;
  readPosition_ = request.reader->GetNextPosition();
  return lastDataFrame_;
}

int VideoChain::PositionVideoReader(const VideoReadRequest& request) {
  const int64_t t = request.target;
  if (t < request.start || t >= request.end) return kEndOfData;
  const int64_t end = request.reader->GetEndTime();
  if (t < end) {
    const Status status = request.reader->Seek(t, false);
    readPosition_ = request.reader->GetNextPosition();
    return status;
  }
  const int64_t frameDuration = request.properties->GetFrameDuration();
  // Past the data there is nothing to seek to, so only the position is noted, on the frame grid
  // that starts at the data's end.
  readPosition_ = frameDuration > 0 ? end + (t - end) / frameDuration * frameDuration : t;
  return kOK;
}

bool VideoChain::PickSubtitleSample(const VideoReadRequest& request, VideoSampleSet& set) {
  set.subtitlePending = false;
  if (!request.picker || !set.videoSample) return false;
  // Ticks are the common unit: the video and the subtitle track each have their own time scale.
  // The sample's own time is used, which may differ from the target asked for.
  const int64_t ticks = CTimeScale(request.properties->GetTimeScale()).ToTicks(set.videoSample->GetTime());
  const SubtitleSamplePicker::Pick pick = request.picker->PickInto(ticks, set);
  set.subtitlePending = pick == SubtitleSamplePicker::Pick::kNotYet;
  return pick == SubtitleSamplePicker::Pick::kPicked;
}

VideoChain::SeekResult VideoChain::ReadSeekFrame(VideoReadRequest request) {
  VideoSampleSet set;
  const Status status = GetNextVideoSample(request, set);
  if (status != kOK)
    Zell::Log("failed to get next video sample (seek %lld): %ld", static_cast<long long>(request.target),
              static_cast<long>(status));
  else if (!set.videoSample)
    Zell::Log("received null sample (seek)");
  return {status, std::move(set)};
}

bool VideoChain::StartSeekRead(const VideoReadRequest& request) {
  try {
    seekTask_ = std::async(std::launch::async, [this, request] { return ReadSeekFrame(request); });
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

// Needs a seek task: waiting on a future without one is undefined, so HasSeekTask comes first.
bool VideoChain::SeekReadReady() const {
  return seekTask_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Waits for the read and drops its outcome. After TakeSeekResult the future is no longer valid,
// and this does nothing.
void VideoChain::CollectSeek() {
  if (!seekTask_.valid()) return;
  seekTask_.wait();
  seekTask_ = std::future<SeekResult>();
}

bool VideoChain::DecoderDone() const {
  return !decoderTask_.valid() || decoderTask_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// A read in progress is finished first, so this can block for one decode. Afterwards the reader's
// position and last data frame are free for the UI thread.
void VideoChain::CollectDecoder() {
  if (!decoderTask_.valid()) return;
  // The stop is visible under both mutexes before the wake-ups, so the task leaves its wait at once.
  queue_.RequestStop();
  hooks_.wakeWaiters();
  decoderTask_.wait();
  decoderTask_ = std::future<bool>();
}

// The kept frame has to go with the old reader, or new media with the same end time would show its
// picture.
void VideoChain::ResetReader(int64_t nextPosition) {
  readPosition_ = nextPosition;
  lastDataFrame_.Release();
  lastDataFrameEnd_ = -1;
}

bool VideoChain::Draw(VideoSurfaceXp& surface, const VideoSampleSet& set, const CVideoProperties* properties) {
  if (!set.videoSample) {
    Zell::Log("DrawSample - null video asset sample");
    return false;
  }
  if (!surface.DrawSampleSet(set)) {
    Zell::Log("video surface failed to draw source sample");
    return false;
  }
  onScreen_.set = set;
  CVideoSample* sample = set.videoSample.get();
  onScreen_.time = sample->GetTime();
  onScreen_.duration = int64_t(sample->GetDuration());
  onScreen_.number = int64_t(sample->GetFrameNumber());
  // Reset first, so a frame without metadata does not pass off the previous frame's time code as
  // its own.
  onScreen_.timeCodeStatus = -1;
  if (sample->GetMetadata())
    onScreen_.timeCodeStatus = CAssetVideoIndexer::GetTimeCode(onScreen_.timeCode, properties, sample->GetMetadata());
  return true;
}

// Caching is switched on before the offers, and nothing is offered when the state does not change.
// With a reader of another kind only the shown frames are cleared.
void VideoChain::SetFrameCaching(const MoxPtr<CAssetVideoReader>& reader, bool on) {
  const MoxPtr<CachingVideoReader> cache = reader.TypeCast<CachingVideoReader>();
  if (cache && cache->Caching() != on) {
    cache->SetCaching(on);
    if (on) {
      // The frames are offered around the one on screen, or around the reader's next position when
      // none has been drawn.
      const int64_t around = onScreen_.time >= 0 ? onScreen_.time : cache->GetNextPosition();
      if (onScreen_.set.videoSample) cache->Offer(onScreen_.set.videoSample.get(), around);
      for (const MoxPtr<CVideoSample>& sample : shownFrames_) cache->Offer(sample.get(), around);
      for (const VideoSampleSet& set : queue_.Copy()) cache->Offer(set.videoSample.get(), around);
    }
  }
  if (on) shownFrames_.clear();
}

// With a capacity of 16 the last 8 frames stay; a capacity below 4 still keeps 2.
void VideoChain::RememberShown(MoxPtr<CVideoSample> sample) {
  shownFrames_.push_back(std::move(sample));
  while (int64_t(shownFrames_.size()) > std::max<int64_t>(2, capacity_ / 2)) shownFrames_.pop_front();
}

// Tasks have to be collected before this, as they use the same reader fields. The queue is left as
// it is, and the end marker stays for the next media.
void VideoChain::Unload() {
  readPosition_ = 0;
  lastDataFrame_.Release();
  lastDataFrameEnd_ = -1;
  shownFrames_.clear();
  onScreen_ = Frame();
}

}  // namespace Tavrel
