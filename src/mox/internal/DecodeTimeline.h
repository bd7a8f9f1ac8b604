// Internal to the media layer, not part of its interface.
// Decoding times for a video stream whose container stores presentation times only (Matroska and
// WebM), or whose decoding times cannot be right (missing, not increasing, after the presentation):
// a writer of decoding times (a QuickTime movie) needs them strictly increasing and never after the
// presentation. With pictures held back by at most `depth` places, the decoding time of the packet at
// decoding place i is the presentation time of the picture shown at place i - depth; the first
// `depth` packets come one frame apart before the earliest picture. So that those first times are
// known, a packet's time is given once `depth` packets follow it (or the stream has ended).
// One thread at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <queue>
#include <vector>

namespace Quillmarsh::Mox::Av {

class DecodeTimeline {
 public:
  DecodeTimeline(int depth, int64_t frameDuration);

  int Depth() const { return depth_; }
  // A new run from a key frame (after a seek): nothing pending.
  void Reset();
  // The presentation time of the next packet in decoding order.
  void Push(int64_t presentation);
  // Whether the oldest packet not yet taken has its decoding time: `depth` packets follow it, or the
  // stream has ended.
  bool Ready(bool ended) const;
  // The oldest pending packet's decoding time (Ready first).
  int64_t Take();

  // The reordering depth of packets in decoding order: how many earlier packets the most delayed
  // picture follows in presentation order.
  static int ReorderDepth(const std::vector<int64_t>& presentation);
  // Whether decoding times as a container gives them can be written as they are.
  static bool Usable(const std::vector<int64_t>& presentation, const std::vector<int64_t>& decoding);

 private:
  int depth_;
  int64_t frameDuration_;
  std::deque<int64_t> pending_;  // presentation times of the packets not yet taken, in decoding order
  std::priority_queue<int64_t, std::vector<int64_t>, std::greater<>> shown_;  // not yet given out
  int64_t taken_ = 0;                                                         // packets given since the run began
  int64_t earliest_ = 0;  // the earliest presentation of the run's first depth + 1 packets
  int64_t last_ = 0;      // the last decoding time given
};

}  // namespace Quillmarsh::Mox::Av
