#pragma once
// The player's video path below its state machine: the bounded queue of decoded frames with its
// preroll and decoder task, the seek task's exact read, every read of the video reader with its
// position and the data's last frame, the frame step, the frame drawn on the surface, and the frames
// shown lately for the frame cache.
//
// Threads. The decoder task runs DecodeLoop and the seek task ReadSeekFrame, each on a worker; all
// else is for the UI thread. The queue has its own mutex (VideoSampleQueue) and is the only field
// two threads use at once. readPosition_, lastDataFrame_ and lastDataFrameEnd_ are used by one
// thread at a time: a task is always collected (CollectDecoder, CollectSeek) before the UI thread
// reads again. The player's state mutex is taken only through the hooks (the decoder's wait for
// the start, the wake-up of a stop), never while the queue's mutex is held. The remaining fields
// belong to the UI thread; the tasks get copies of what they need.

#include <cstdint>
#include <deque>
#include <cstddef>
#include <functional>
#include <future>
#include <utility>

#include "media/base/MoxPtr.h"
#include "mox/props/CVideoProperties.h"
#include "mox/reader/CAssetVideoReader.h"
#include "mox/sample/CVideoSample.h"
#include "mox/time/CTimeCode.h"
#include "playback/VideoReadRequest.h"
#include "playback/VideoSampleQueue.h"
#include "video/drawing/VideoSampleSet.h"

namespace Tavrel {

class VideoSurfaceXp;

class VideoChain {
 public:
  using SeekResult = std::pair<int, VideoSampleSet>;
  // What the decoder task asks of the player: whether it still plays (any thread), a wait until the
  // start is over (on the task), a wake-up of that wait after a stop request (UI thread), and the
  // last clock reading in ticks (any thread).
  struct Hooks {
    std::function<bool()> playing;
    std::function<void()> waitWhileStarting;
    std::function<void()> wakeWaiters;
    std::function<int64_t()> clockTicks;
  };

  // The end marker is made once, when the player is initialised.
  void MakeEndMarker();
  // The hooks are set once, before the first task starts.
  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }

  // The bytes one decoded picture of these properties holds, every plane counted; 0 without them.
  static int64_t PictureBytes(const Quillmarsh::Mox::CVideoProperties* properties);
  // The queue's capacity in sample sets: the target count, bounded by the pictures that fit in
  // `megabytes`; see the rule in the implementation.
  static int64_t CapacityFor(const Quillmarsh::Mox::CVideoProperties* properties, int target, int megabytes);
  // The video time between frames read: 0 reads every frame; refreshRate in whole Hz.
  static int64_t FrameStepFor(double speed, int64_t frameDuration, double fps, int refreshRate);
  // The distance between two frames read for a frame step.
  static int64_t ReadSpacing(int64_t step, int64_t frameDuration);

  // --- The reader's position (UI thread, or the task running) ---
  // A new reader: its position, and no last data frame yet.
  void ResetReader(int64_t nextPosition);
  int64_t ReadPosition() const { return readPosition_; }
  // The frame at request.target (past the data's end, a frame holding the data's last picture), with
  // its subtitle; kEndOfData outside the range.
  int GetNextVideoSample(const VideoReadRequest& request, VideoSampleSet& out);
  int PositionVideoReader(const VideoReadRequest& request);
  static bool PickSubtitleSample(const VideoReadRequest& request, VideoSampleSet& set);

  // --- The queue and the decoder task ---
  void SetCapacity(int64_t capacity) { capacity_ = capacity; }
  int64_t Capacity() const { return capacity_; }
  void SetFrameStep(int64_t step) { frameStep_ = step; }
  int64_t FrameStep() const { return frameStep_; }
  // Queues the frames from startTicks' frame on: every queued one that fits (up to the capacity),
  // and at most kPrerollReads read anew; `shownTime` is the frame on screen, which is not queued
  // again. The status of the last read: kOK when the decoder has more to read.
  int Preroll(const VideoReadRequest& range, int64_t startTarget, int64_t shownTime, bool& any);
  // Playing waits for the frames the preroll reads. One: a software decoder takes tens of
  // milliseconds for a large frame (more on a busy machine, with fresh buffers), and a queue's worth
  // before the clock starts made Space take half a second on a frame just sought to.
  static constexpr size_t kPrerollReads = 1;
  // Starts the decoder task after the preroll; without a thread the stream ends after the frames queued.
  void StartDecoder(const VideoReadRequest& range);
  bool HasDecoderTask() const { return decoderTask_.valid(); }
  // No decoder task, or one that has returned.
  bool DecoderDone() const;
  // Makes the task leave its waits, then joins it.
  void CollectDecoder();
  bool Pop(VideoSampleSet& out) { return queue_.Pop(out); }
  void Flush() { queue_.Flush(); }
  void PushEndMarker() { queue_.Push(EndMarkerSet()); }
  size_t Queued() const { return queue_.Size(); }
  std::deque<VideoSampleSet> CopyQueued() const { return queue_.Copy(); }
  bool IsEndMarker(const VideoSampleSet& set) const;
  VideoSampleSet EndMarkerSet() const;

  // --- The seek task ---
  // Reads request.target's frame on a worker; false when no thread could be made.
  bool StartSeekRead(const VideoReadRequest& request);
  bool HasSeekTask() const { return seekTask_.valid(); }
  // Whether the read has finished, and its outcome (once).
  bool SeekReadReady() const;
  SeekResult TakeSeekResult() { return seekTask_.get(); }
  void CollectSeek();

  // --- The frame on screen (UI thread) ---
  // The set the surface shows, its frame's time and duration in the video time scale (-1: none yet),
  // its number, and its time code where timeCodeStatus is 0.
  struct Frame {
    VideoSampleSet set;
    int64_t time = -1;
    int64_t duration = -1;
    int64_t number = -1;
    int32_t timeCodeStatus = -1;
    Quillmarsh::Mox::CTimeCode timeCode;
  };
  // Draws the set on the surface and makes it the frame on screen, its time code read with the
  // properties; false, with the frame on screen unchanged, when it could not be drawn.
  bool Draw(VideoSurfaceXp& surface, const VideoSampleSet& set, const Quillmarsh::Mox::CVideoProperties* properties);
  const Frame& OnScreen() const { return onScreen_; }
  // The subtitle of the frame on screen needs no more picking.
  void SubtitleSettled() { onScreen_.set.subtitlePending = false; }

  // --- The frames shown while playing (UI thread): at most half as many as the queue holds ahead ---
  void RememberShown(MoxPtr<Quillmarsh::Mox::CVideoSample> sample);
  const std::deque<MoxPtr<Quillmarsh::Mox::CVideoSample>>& Shown() const { return shownFrames_; }
  void ClearShown() { shownFrames_.clear(); }
  // Turns the frame cache of a caching reader off while playing (frames pass straight through) or on
  // again; on, the frame on screen, those shown before it and those queued are offered to it, so
  // that the first steps after a pause, either way, decode nothing. The shown frames are let go.
  void SetFrameCaching(const MoxPtr<Quillmarsh::Mox::CAssetVideoReader>& reader, bool on);

  // Forgets the reader's position, the frame on screen and the frames kept (the media is unloaded).
  void Unload();

 private:
  VideoSampleSet BlankSampleSet() const;
  // The last frame of the video data whose end is `end`, read once (or kept when a read met it), for
  // the frames past that end to hold; empty when it cannot be read. Used like the reader.
  MoxPtr<Quillmarsh::Mox::CVideoSample> LastDataFrame(const VideoReadRequest& request, int64_t end);
  bool DecodeLoop(VideoReadRequest request, int64_t step, int64_t capacity, int64_t firstTarget);
  SeekResult ReadSeekFrame(VideoReadRequest request);

  Hooks hooks_;
  VideoSampleQueue queue_;  // its own mutex; any thread
  int64_t capacity_ = 16;
  int64_t frameStep_ = 0;
  int64_t decoderFirstTarget_ = 0;  // where the decoder reads first: after the preroll's frames
  std::future<bool> decoderTask_;
  std::future<SeekResult> seekTask_;
  int64_t readPosition_ = 0;  // video time scale; one thread at a time
  // The video data's last frame and the data's end it was read for; one thread at a time, as above.
  MoxPtr<Quillmarsh::Mox::CVideoSample> lastDataFrame_;
  int64_t lastDataFrameEnd_ = -1;
  // The frames the playback tick drew last, newest at the back (UI thread): with the frames queued
  // ahead, the cache holds them once playing pauses.
  std::deque<MoxPtr<Quillmarsh::Mox::CVideoSample>> shownFrames_;
  Frame onScreen_;  // UI thread
  MoxPtr<Quillmarsh::Mox::CVideoSample> endMarker_;
};

}  // namespace Tavrel
