#include "playback/window/PlayerScrubber.h"

#include <algorithm>
#include <cmath>

#include "animation/core/SmartTransaction.h"
#include "animation/layer/AnimPath.h"
#include "animation/layer/Layer.h"
#include "animation/layer/ShapeLayer.h"
#include "animation/view/AnimViewXp.h"
#include "views/trackers/MouseTrackerXp.h"

namespace Tavrel {

namespace {

using DesktopAnimation::Layer;
using DesktopAnimation::ShapeLayer;
using DesktopAnimation::SmartTransaction;

const Zell::DColor kShade(0.5, 0.5, 0.5, 0.75);
const Zell::DColor kWhite(1.0, 1.0, 1.0, 1.0);
const Zell::DColor kUnindexed(1.0, 1.0, 1.0, 0.25);
// The pointer reaches the ends of the track this far beyond the track's own ends.
constexpr double kEndPadding = 16.0;

std::shared_ptr<Layer> MakeLayer(bool hidden, Zell::DPoint anchor, Zell::DColor background) {
  auto layer = std::make_shared<Layer>();
  layer->SetHidden(hidden);
  layer->SetAnchorPoint(anchor);
  layer->SetBackgroundColor(background);
  return layer;
}

std::shared_ptr<ShapeLayer> MakeHandle(Zell::DPoint anchor) {
  auto handle = std::make_shared<ShapeLayer>();
  handle->SetHidden(true);
  handle->SetFillColor(kWhite);
  handle->SetAnchorPoint(anchor);
  return handle;
}

}  // namespace

PlayerScrubber::PlayerScrubber(std::shared_ptr<DesktopAnimation::AnimViewXp> view,
                               std::shared_ptr<MouseTrackerXp> tracker)
    : view_(std::move(view)), tracker_(std::move(tracker)) {
  root_ = std::make_shared<Layer>();
  if (view_) view_->SetRootLayer(root_);
  SmartTransaction quiet(true);
  leftShade_ = MakeLayer(true, {0.0, 0.5}, kShade);
  rightShade_ = MakeLayer(true, {1.0, 0.5}, kShade);
  unindexedBar_ = MakeLayer(true, {1.0, 0.5}, kUnindexed);
  track_ = std::make_shared<Layer>();
  track_->SetBorderColor(kWhite);
  trimInHandle_ = MakeHandle({1.0, 0.5});
  trimOutHandle_ = MakeHandle({0.0, 0.5});
  playhead_ = MakeLayer(false, {0.5, 0.5}, kWhite);
  // In drawing order: the playhead on top.
  for (const std::shared_ptr<Layer>& layer :
       {leftShade_, rightShade_, unindexedBar_, track_, std::shared_ptr<Layer>(trimInHandle_),
        std::shared_ptr<Layer>(trimOutHandle_), playhead_})
    root_->AddChild(layer);
}

bool PlayerScrubber::Layout() {
  if (!view_) return false;
  const Zell::DSize size = view_->frame_().size;
  if (!(size.width > 0.0) || !(size.height > 0.0)) return false;
  unit_ = std::round(size.height / 9.0);
  centreX_ = std::round(size.width / 2.0);
  centreY_ = std::round(size.height / 2.0);
  trackWidth_ = std::max(size.width - 2.0 * kEndPadding, 8.0);
  const double u = unit_;
  const double line = u / 4.0;
  if (tracker_) tracker_->trackPadding_ = Zell::DThickness(u / 8.0 + kEndPadding, 0.0, u / 8.0 + kEndPadding, 0.0);

  SmartTransaction quiet(true);
  track_->SetBounds(Zell::DRect(0.0, 0.0, trackWidth_, 3.0 * u));
  track_->SetPosition(Zell::DPoint(centreX_, centreY_));
  track_->SetBorderWidth(static_cast<float>(line));
  unindexedBar_->SetPosition(Zell::DPoint(centreX_ + trackWidth_ / 2.0, centreY_));
  playhead_->SetBounds(Zell::DRect(0.0, 0.0, line, 6.0 * u));
  trimInHandle_->SetBounds(Zell::DRect(0.0, 0.0, 3.0 * u, 3.0 * u));
  trimOutHandle_->SetBounds(Zell::DRect(0.0, 0.0, 3.0 * u, 3.0 * u));
  if (!trimInHandle_->Path()) trimInHandle_->SetPath(MakeTrimHandlePath(u, true));
  if (!trimOutHandle_->Path()) trimOutHandle_->SetPath(MakeTrimHandlePath(u, false));
  return true;
}

void PlayerScrubber::Update(bool visible, double fraction, double indexingProgress) {
  SmartTransaction quiet(true);
  const Zell::DSize trackSize = track_->Bounds().size;
  if (indexingProgress < 1.0) {
    unindexedBar_->SetBounds(
        Zell::DRect(0.0, 0.0, trackSize.width * std::clamp(1.0 - indexingProgress, 0.0, 1.0), trackSize.height));
    unindexedBar_->SetHidden(false);
  } else {
    unindexedBar_->SetHidden(true);
  }
  playhead_->SetHidden(!visible);
  const Zell::DRect content = tracker_ ? tracker_->ContentRect() : Zell::DRect();
  playhead_->SetPosition(
      Zell::DPoint(content.origin.x + content.size.width * std::clamp(fraction, 0.0, 1.0), track_->Position().y));
}

void PlayerScrubber::ShowTrimMarks(const TrimMarksLayout& marks) {
  SmartTransaction quiet(true);
  const double height = track_->Bounds().size.height;
  const auto place = [&](const std::shared_ptr<Layer>& shade, const TrimMarksLayout::Shade& at) {
    shade->SetHidden(!at.visible);
    if (!at.visible) return;
    shade->SetBounds(Zell::DRect(0.0, 0.0, at.width, height));
    shade->SetPosition(Zell::DPoint(at.x, centreY_));
  };
  place(leftShade_, marks.in);
  place(rightShade_, marks.out);
  trimInHandle_->SetHidden(!marks.handlesVisible);
  trimOutHandle_->SetHidden(!marks.handlesVisible);
  if (!marks.handlesVisible) return;
  trimInHandle_->SetPosition(Zell::DPoint(marks.inHandleX, marks.y));
  trimOutHandle_->SetPosition(Zell::DPoint(marks.outHandleX, marks.y));
}

std::shared_ptr<DesktopAnimation::AnimPath> PlayerScrubber::MakeTrimHandlePath(double unit, bool trimIn) {
  const double leg = 3.0 * unit;
  auto path = DesktopAnimation::AnimPath::Create();
  path->Open();
  if (trimIn) {
    path->MoveTo(Zell::DPoint(0.0, leg));
    path->LineTo(Zell::DPoint(leg, leg));
    path->LineTo(Zell::DPoint(leg, 0.0));
  } else {
    path->MoveTo(Zell::DPoint(leg, leg));
    path->LineTo(Zell::DPoint(0.0, leg));
    path->LineTo(Zell::DPoint(0.0, 0.0));
  }
  path->ClosePath();
  path->Close();
  return path;
}

std::optional<double> PlayerScrubber::HitTrimHandle(bool trimIn, const Zell::DPoint& point) const {
  const std::shared_ptr<ShapeLayer>& handle = trimIn ? trimInHandle_ : trimOutHandle_;
  // A hidden handle (no trim marks shown) cannot be grabbed.
  if (handle->IsHidden()) return std::nullopt;
  const Zell::DPoint origin = root_->AbsoluteFrame().origin;
  const Zell::DRect frame = handle->AbsoluteFrame();
  const double x = frame.origin.x - origin.x;
  const double y = frame.origin.y - origin.y;
  const double w = frame.size.width;
  const double h = frame.size.height;
  if (point.x < x || point.x > x + w || point.y < y + h / 2.0 || point.y > y + h) return std::nullopt;
  const double playhead = playhead_->Bounds().size.width;
  return (trimIn ? x + w + playhead / 2.0 : x - playhead / 2.0) - point.x;
}

}  // namespace Tavrel
