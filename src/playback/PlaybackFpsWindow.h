#pragma once
// The measured presentation rate: the times of the last N frames drawn, and the rate over them once
// more than N frames have been drawn since the last reset. UI thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavrel {

class PlaybackFpsWindow {
 public:
  static constexpr int32_t kDefaultSize = 30;

  // Sizes the window (N below 1 counts as the default) and forgets the frames.
  void Reset(int32_t size);
  // Records a frame drawn at now (seconds). True with the rate over the last N frames once more than N
  // were recorded and the interval is positive; a non-positive interval leaves the rate as it was.
  bool Record(double now, int32_t& fps);
  int32_t Size() const { return int32_t(times_.size()); }

 private:
  std::vector<double> times_ = std::vector<double>(kDefaultSize, 0.0);
  int32_t count_ = 0;
  size_t next_ = 0;  // the slot of the next frame
};

}  // namespace Tavrel
