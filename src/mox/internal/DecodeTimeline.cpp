#include "mox/internal/DecodeTimeline.h"

#include <algorithm>

namespace Quillmarsh::Mox::Av {

DecodeTimeline::DecodeTimeline(int depth, int64_t frameDuration)
    : depth_(std::max(0, depth)), frameDuration_(std::max<int64_t>(1, frameDuration)) {}

void DecodeTimeline::Reset() {
  pending_.clear();
  shown_ = {};
  taken_ = 0;
}

void DecodeTimeline::Push(int64_t presentation) {
  pending_.push_back(presentation);
  shown_.push(presentation);
}

bool DecodeTimeline::Ready(bool ended) const {
  return !pending_.empty() && (pending_.size() > size_t(depth_) || ended);
}

int64_t DecodeTimeline::Take() {
  if (pending_.empty()) return last_;
  if (taken_ == 0) earliest_ = *std::min_element(pending_.begin(), pending_.end());
  int64_t decoding;
  if (taken_ < depth_) {
    decoding = earliest_ - (depth_ - taken_) * frameDuration_;
  } else {
    decoding = shown_.top();
    shown_.pop();
  }
  const int64_t presentation = pending_.front();
  pending_.pop_front();
  // Pictures held back further than the depth said: never after the presentation, always increasing
  // (the writer then moves the presentation, which is all it can do).
  decoding = std::min(decoding, presentation);
  if (taken_ > 0 && decoding <= last_) decoding = last_ + 1;
  ++taken_;
  last_ = decoding;
  return decoding;
}

int DecodeTimeline::ReorderDepth(const std::vector<int64_t>& presentation) {
  std::vector<int64_t> sorted = presentation;
  std::sort(sorted.begin(), sorted.end());
  int depth = 0;
  for (size_t i = 0; i < presentation.size(); ++i) {
    // The picture's place in presentation order; it is decoded i - rank places late.
    const auto rank = std::lower_bound(sorted.begin(), sorted.end(), presentation[i]) - sorted.begin();
    depth = std::max(depth, int(int64_t(i) - int64_t(rank)));
  }
  return depth;
}

bool DecodeTimeline::Usable(const std::vector<int64_t>& presentation, const std::vector<int64_t>& decoding) {
  if (presentation.size() != decoding.size()) return false;
  for (size_t i = 0; i < decoding.size(); ++i) {
    if (decoding[i] > presentation[i]) return false;
    if (i > 0 && decoding[i] <= decoding[i - 1]) return false;
  }
  return true;
}

}  // namespace Quillmarsh::Mox::Av
