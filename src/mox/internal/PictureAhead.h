// Internal to the media layer, not part of its interface.
// Converts the picture a reader will hand out next on a thread of its own, so that reading on converts
// one picture while the reader's thread feeds the decoder the one after (decoding and conversion then
// overlap instead of taking turns). One conversion at a time; the converter is the reader's own and
// is not used elsewhere while a conversion runs (Drop waits for it). Used by one thread at a time.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "mox/internal/AvHandles.h"
#include "mox/internal/PictureConverter.h"

namespace Quillmarsh::Mox::Av {

class PictureAhead {
 public:
  PictureAhead() = default;
  PictureAhead(const PictureAhead&) = delete;
  PictureAhead& operator=(const PictureAhead&) = delete;
  ~PictureAhead();

  // Starts converting the frame (a reference of its own is held) to code on the converter, after the
  // one before is dropped. False when it could not start (the caller converts at the read).
  bool Start(PictureConverter* converter, const AVFrame* frame, uint32_t code);
  // Whether a conversion of this very picture to code was started.
  bool Holds(const AVFrame* frame, uint32_t code) const;
  // That conversion's result, waited for (+1 on out at kOK); nothing is held after.
  Status Take(CPixelDataReference*& out);
  // Waits for a running conversion and lets go of its result.
  void Drop();

 private:
  void Run();
  void Wait(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread worker_;
  bool stop_ = false;
  bool pending_ = false;  // a conversion asked for and not yet done
  bool held_ = false;     // a conversion started and not yet taken or dropped
  PictureConverter* converter_ = nullptr;
  FramePtr frame_;
  uint32_t code_ = 0;
  const uint8_t* picture_ = nullptr;  // the started picture's first plane, which names it while held
  Status status_ = kOK;
  CPixelDataReference* result_ = nullptr;
};

}  // namespace Quillmarsh::Mox::Av
