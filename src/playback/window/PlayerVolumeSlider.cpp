#include "playback/window/PlayerVolumeSlider.h"

#include <cmath>

#include "animation/core/SmartTransaction.h"
#include "animation/layer/Layer.h"
#include "animation/view/AnimViewXp.h"
#include "views/trackers/MouseTrackerXp.h"

namespace Tavrel {

PlayerVolumeSlider::PlayerVolumeSlider(std::shared_ptr<DesktopAnimation::AnimViewXp> view,
                                       std::shared_ptr<MouseTrackerXp> tracker)
    : view_(std::move(view)), tracker_(std::move(tracker)) {
  root_ = std::make_shared<DesktopAnimation::Layer>();
  if (!view_) return;
  view_->allowSurfaceQueue_ = false;
  if (tracker_) tracker_->trackPadding_ = Zell::DThickness(6.0, 0.0, 6.0, 0.0);
  view_->SetRootLayer(root_);

  DesktopAnimation::SmartTransaction quiet(true);
  const double w = view_->minWidth_();
  const double h = view_->minHeight_();
  const double u = std::round(h / 9.0);
  const double line = u / 4.0;
  const double step = 0.75 * u;
  double x = (w - kBars * step + line) / 2.0;
  for (int i = 0; i < kBars; ++i) {
    auto bar = std::make_shared<DesktopAnimation::Layer>();
    bar->SetBackgroundColor(Zell::DColor(1.0, 1.0, 1.0, 1.0));
    bar->SetBounds(Zell::DRect(0.0, 0.0, line, (0.75 + 0.5 * i) * u));
    bar->SetPosition(Zell::DPoint(x, h / 2.0));
    bars_.push_back(bar);
    root_->AddChild(bar);
    x += step;
  }
}

void PlayerVolumeSlider::Update(double volume, bool muted) {
  if (bars_.empty()) return;
  DesktopAnimation::SmartTransaction quiet(true);
  const double base = muted ? kMutedOpacity : 1.0;
  const double lit = std::ceil(volume * kBars);
  for (int i = 1; i <= kBars; ++i) bars_[i - 1]->SetOpacity(static_cast<float>(i <= lit ? base : base * kUnlitShare));
}

}  // namespace Tavrel
