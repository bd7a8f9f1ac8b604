// Internal to the media layer, not part of its interface.
// Reading video backwards: decodes the frames just before a time on a worker thread of its own (with
// its own demuxer and decoder, from the key frame before them), so that the reader finds them decoded
// when its steps reach them. Called by the reader's thread only; one request at a time, a new one
// replaces the last.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "mox/internal/DecodedFrame.h"

namespace Quillmarsh::Mox::Av {

class BackStepPrefetcher {
 public:
  BackStepPrefetcher(std::string path, int streamIndex, const TrackClock& clock);
  ~BackStepPrefetcher();  // stops the worker (an unfinished stretch is dropped)
  BackStepPrefetcher(const BackStepPrefetcher&) = delete;
  BackStepPrefetcher& operator=(const BackStepPrefetcher&) = delete;

  // Starts decoding the stretch that ends right before `before` (track units): the latest frames before
  // it, no more than maxFrames in no more than maxBytes (at least one frame).
  void Request(int64_t before, size_t maxBytes, size_t maxFrames);
  // The time the current request ends at (-1: none).
  int64_t Requested() const;
  // The stretch of the current request when it ends at `before`, in ascending order, once the worker
  // has it (waits for it); false when none was asked for there or it could not be decoded. The request
  // is then done.
  bool Take(int64_t before, std::deque<DecodedFrame>& out);
  // Drops the current request (the worker leaves it at its next frame).
  void Cancel();

 private:
  struct Job {
    uint64_t generation = 0;
    int64_t before = -1;
    size_t maxBytes = 0;
    size_t maxFrames = 0;
  };
  void Work();
  // Decodes the job's stretch; false when it was replaced or failed.
  bool Decode(const Job& job, std::deque<DecodedFrame>& out);
  bool Stale(uint64_t generation);

  const std::string path_;
  const int streamIndex_;
  const TrackClock clock_;
  StreamDecoder decoder_;  // the worker's; opened on its first job
  bool opened_ = false;    // worker only

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Job job_;                          // guarded by mutex_
  bool done_ = false;                // guarded by mutex_: job_ is decoded (or failed: result_ empty)
  bool stop_ = false;                // guarded by mutex_
  std::deque<DecodedFrame> result_;  // guarded by mutex_
  std::thread worker_;               // started last
};

}  // namespace Quillmarsh::Mox::Av
