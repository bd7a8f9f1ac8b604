#pragma once
// The player's scrubber: a layer tree in an animation view (the track's outline, the playhead, the
// shades over the trimmed-off ends, the two trim handles and the bar over the part not yet indexed)
// with its layout from the view's size and the hit test of the trim handles. The player feeds it the
// position and the trim marks. UI thread only.

#include <memory>
#include <optional>

#include "core/values/DPoint.h"
#include "core/values/DRect.h"
#include "playback/display/TrimMarksLayout.h"

namespace DesktopAnimation {
class AnimViewXp;
class AnimPath;
class Layer;
class ShapeLayer;
}  // namespace DesktopAnimation

namespace Tavrel {

class MouseTrackerXp;

class PlayerScrubber {
 public:
  // Makes the layers and sets the root on the view; the tracker's padding follows the layout.
  PlayerScrubber(std::shared_ptr<DesktopAnimation::AnimViewXp> view, std::shared_ptr<MouseTrackerXp> tracker);

  // From the view's "Frame"; false (nothing changed) while a side is not positive.
  bool Layout();
  // The playhead at the fraction of the track (hidden unless visible) and the unindexed bar while the
  // indexing progress is below 1.
  void Update(bool visible, double fraction, double indexingProgress);
  // Shows the shades and handles where the layout puts them (all hidden for an empty layout).
  void ShowTrimMarks(const TrimMarksLayout& marks);

  // A closed right triangle with legs 3 units: for trim-in with its right angle at the lower right,
  // for trim-out at the lower left.
  static std::shared_ptr<DesktopAnimation::AnimPath> MakeTrimHandlePath(double unit, bool trimIn);
  // Whether the point (view units) lies on the lower half of the handle; on a hit, the distance to
  // add to the pointer's x so that the scrub lands where the handle's point is.
  std::optional<double> HitTrimHandle(bool trimIn, const Zell::DPoint& point) const;

  // The layout's values: the track's centre and width, the unit (a ninth of the height).
  double CentreX() const { return centreX_; }
  double CentreY() const { return centreY_; }
  double TrackWidth() const { return trackWidth_; }
  double Unit() const { return unit_; }

  const std::shared_ptr<DesktopAnimation::Layer>& Root() const { return root_; }
  const std::shared_ptr<DesktopAnimation::Layer>& LeftShade() const { return leftShade_; }
  const std::shared_ptr<DesktopAnimation::Layer>& RightShade() const { return rightShade_; }
  const std::shared_ptr<DesktopAnimation::Layer>& UnindexedBar() const { return unindexedBar_; }
  const std::shared_ptr<DesktopAnimation::Layer>& Track() const { return track_; }
  const std::shared_ptr<DesktopAnimation::ShapeLayer>& TrimInHandle() const { return trimInHandle_; }
  const std::shared_ptr<DesktopAnimation::ShapeLayer>& TrimOutHandle() const { return trimOutHandle_; }
  const std::shared_ptr<DesktopAnimation::Layer>& Playhead() const { return playhead_; }
  const std::shared_ptr<MouseTrackerXp>& Tracker() const { return tracker_; }

 private:
  std::shared_ptr<DesktopAnimation::AnimViewXp> view_;
  std::shared_ptr<MouseTrackerXp> tracker_;
  std::shared_ptr<DesktopAnimation::Layer> root_;
  std::shared_ptr<DesktopAnimation::Layer> leftShade_;
  std::shared_ptr<DesktopAnimation::Layer> rightShade_;
  std::shared_ptr<DesktopAnimation::Layer> unindexedBar_;
  std::shared_ptr<DesktopAnimation::Layer> track_;
  std::shared_ptr<DesktopAnimation::ShapeLayer> trimInHandle_;
  std::shared_ptr<DesktopAnimation::ShapeLayer> trimOutHandle_;
  std::shared_ptr<DesktopAnimation::Layer> playhead_;
  double unit_ = 0.0;
  double centreX_ = 0.0;
  double centreY_ = 0.0;
  double trackWidth_ = 8.0;
};

}  // namespace Tavrel
