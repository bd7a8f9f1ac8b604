#include "media/tables/AudioChannelLabels.h"

#include "core/util/Localize.h"

namespace {

// Built on the first call; the initialisation of a function-local static is synchronized, so a first
// use from another thread cannot see it half built.
const std::vector<AudioChannelLabel>& Labels() {
  static const std::vector<AudioChannelLabel> labels = {
      {0, "Unused"},
      {1, "Left"},
      {2, "Right"},
      {3, "Center"},
      {4, "LFE"},
      {5, "Left Back"},
      {6, "Right Back"},
      {7, "Left Center"},
      {8, "Right Center"},
      {9, "Center Back"},
      {10, "Left Side"},
      {11, "Right Side"},
      {12, "Top Center"},
      {13, "Top Front Left"},
      {14, "Top Front Center"},
      {15, "Top Front Right"},
      {16, "Top Back Left"},
      {18, "Top Back Right"},
      {17, "Top Back Center"},
      {33, "Left Total"},
      {34, "Right Total"},
  };
  return labels;
}

}  // namespace

std::vector<AudioChannelLabel> AudioChannelLabelNames() { return Labels(); }

std::string AudioChannelLabelName(int32_t number) {
  for (const auto& label : Labels()) {
    if (label.number == number) return Zell::Localize(label.name);
  }
  return {};
}
