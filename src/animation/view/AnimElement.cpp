/*
 * Drives a view's rendering from the frame tick while the widget is shown, and paints the image
 * the view hands back through SetBacking. Showing subscribes; hiding or destruction unsubscribes.
 */
#include "animation/view/AnimElement.h"

#include <QPainter>

#include "animation/view/AnimView.h"
#include "animation/view/FrameTick.h"

namespace DesktopAnimation {

AnimElement::AnimElement() {
  // The picture carries its own transparency over whatever lies below.
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
}

// The tick callback captures this object's raw pointer, so it must be unsubscribed before the
// widget goes.
AnimElement::~AnimElement() { StopTicks(); }

void AnimElement::Init(std::shared_ptr<AnimView> owner) { owner_ = owner; }

void AnimElement::OnRendering(double time) {
  if (hasPreviousTime_ && time == previousTime_) return;
  previousTime_ = time;
  hasPreviousTime_ = true;
  if (const auto owner = Owner()) owner->Render(time);
}

bool AnimElement::SetBacking(const QImage& image) {
  // Equal cache keys mean the same image data, so a caller that changed pixels behind the same
  // image must call update() itself.
  if (image.cacheKey() == backing_.cacheKey() && image.isNull() == backing_.isNull()) return false;
  backing_ = image;
  update();
  return true;
}

void AnimElement::paintEvent(QPaintEvent*) {
  const int w = width();
  const int h = height();
  if (backing_.isNull() || w <= 0 || h <= 0) return;
  QPainter painter(this);
  // The surface is aligned up, so it is larger than the element: its top-left w x h at 1:1.
  painter.drawImage(QPoint(0, 0), backing_, QRect(0, 0, w, h));
}

void AnimElement::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (const auto owner = Owner()) owner->ViewSizeChanged();
}

void AnimElement::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A non-zero token means already subscribed; a second subscription would overwrite it and could
  // no longer be cancelled.
  if (tickToken_ == 0) tickToken_ = FrameTick::Instance().Subscribe([this](double time) { OnRendering(time); });
}

void AnimElement::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  StopTicks();
}

void AnimElement::StopTicks() {
  if (tickToken_ == 0) return;
  FrameTick::Instance().Unsubscribe(tickToken_);
  tickToken_ = 0;
}

}  // namespace DesktopAnimation
