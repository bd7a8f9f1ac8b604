#include "playback/PlaybackFpsWindow.h"

namespace Tavrel {

void PlaybackFpsWindow::Reset(int32_t size) {
  if (size < 1) size = kDefaultSize;
  if (int32_t(times_.size()) != size) times_.assign(size_t(size), 0.0);
  count_ = 0;
  next_ = 0;
}

bool PlaybackFpsWindow::Record(double now, int32_t& fps) {
  const int32_t n = Size();
  const size_t i = next_;
  next_ = (next_ + 1) % size_t(n);
  if (count_ <= n) ++count_;  // only "more than N" matters, so the count stops there
  bool measured = false;
  if (count_ > n) {
    const double interval = now - times_[i];
    // A clock that stands still (or runs back) gives no rate rather than a division by zero.
    if (interval > 0.0) {
      fps = int32_t(double(n) / interval + 0.5);
      measured = true;
    }
  }
  times_[i] = now;
  return measured;
}

}  // namespace Tavrel
