#include "mox/internal/PictureAhead.h"

namespace Quillmarsh::Mox::Av {

PictureAhead::~PictureAhead() {
  Drop();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

bool PictureAhead::Start(PictureConverter* converter, const AVFrame* frame, uint32_t code) {
  Drop();
  if (!converter || !frame) return false;
  FramePtr own(av_frame_clone(frame));
  if (!own) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!worker_.joinable()) {
    try {
      worker_ = std::thread([this] { Run(); });
    } catch (...) {
      return false;
    }
  }
  converter_ = converter;
  frame_ = std::move(own);
  code_ = code;
  picture_ = frame->data[0];
  pending_ = true;
  held_ = true;
  changed_.notify_all();
  return true;
}

bool PictureAhead::Holds(const AVFrame* frame, uint32_t code) const {
  return held_ && frame && frame->data[0] == picture_ && code == code_;
}

void PictureAhead::Wait(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !pending_; });
}

Status PictureAhead::Take(CPixelDataReference*& out) {
  out = nullptr;
  std::unique_lock<std::mutex> lock(mutex_);
  if (!held_) return kErrWrongState;
  Wait(lock);
  held_ = false;
  picture_ = nullptr;
  frame_.reset();
  out = result_;
  result_ = nullptr;
  return status_;
}

void PictureAhead::Drop() {
  CPixelDataReference* unused = nullptr;
  Take(unused);  // nothing held: nothing to wait for
  if (unused) unused->Release();
}

void PictureAhead::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || pending_; });
    if (stop_ && !pending_) return;
    // The frame stays held until the result is taken or dropped: while it is, its buffer cannot go to
    // another picture, so its first plane names it alone. Nothing else touches it while pending.
    const AVFrame* frame = frame_.get();
    PictureConverter* converter = converter_;
    const uint32_t code = code_;
    lock.unlock();
    CPixelDataReference* out = nullptr;
    const Status st = converter->ToReference(frame, code, 0, 0, out);
    lock.lock();
    status_ = st;
    result_ = st == kOK ? out : nullptr;
    pending_ = false;
    changed_.notify_all();
  }
}

}  // namespace Quillmarsh::Mox::Av
