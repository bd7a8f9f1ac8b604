#pragma once
// The player's volume slider: eight bars of rising height in an animation view, lit up to the volume
// and dimmed while muted. The player reads the pointer through the slider's mouse tracker. UI thread
// only.

#include <memory>
#include <vector>

namespace DesktopAnimation {
class AnimViewXp;
class Layer;
}  // namespace DesktopAnimation

namespace Tavrel {

class MouseTrackerXp;

class PlayerVolumeSlider {
 public:
  static constexpr int kBars = 8;
  // A bar above the volume shows at this share of a lit bar's opacity; muting halves both.
  static constexpr double kUnlitShare = 0.2;
  static constexpr double kMutedOpacity = 0.5;

  // Draws into one shared texture, pads the tracker by 6 units at either end and lays the bars out
  // from the view's minimum size.
  PlayerVolumeSlider(std::shared_ptr<DesktopAnimation::AnimViewXp> view, std::shared_ptr<MouseTrackerXp> tracker);

  // Bar i (from 1) is lit when i <= ceil(volume x 8).
  void Update(double volume, bool muted);

  const std::vector<std::shared_ptr<DesktopAnimation::Layer>>& Bars() const { return bars_; }
  const std::shared_ptr<DesktopAnimation::Layer>& Root() const { return root_; }
  const std::shared_ptr<MouseTrackerXp>& Tracker() const { return tracker_; }

 private:
  std::shared_ptr<DesktopAnimation::AnimViewXp> view_;
  std::shared_ptr<MouseTrackerXp> tracker_;
  std::shared_ptr<DesktopAnimation::Layer> root_;
  std::vector<std::shared_ptr<DesktopAnimation::Layer>> bars_;
};

}  // namespace Tavrel
