#include "animation/layer/ShapeLayer.h"

#include <QPainter>

#include "animation/layer/LayerDrawing.h"

namespace DesktopAnimation {

ShapeLayer::ShapeLayer() { RegisterAnimatoid(fillColor); }

ShapeLayer::~ShapeLayer() = default;

void ShapeLayer::SetPath(std::shared_ptr<AnimPath> value) {
  ShapeLayerXp::SetPath(std::move(value));
  SetNeedsDisplay();
}

void ShapeLayer::DrawContent(Quillmarsh::DXTools::DeviceContext2D* context, double /*time*/, float opacity) {
  // A path still being built (or without geometry) has no outline to fill yet.
  if (!path || !path->IsClosed() || !path->Geometry()) return;
  const Zell::DColor color = fillColor.presentationValue;
  if (!(color.alpha * opacity > 0.0)) return;
  QPainter* painter = context ? context->Painter() : nullptr;
  if (!painter) return;
  // The content frame's offset is added after the layer's transform, in target pixels: it is not
  // itself turned or scaled.
  AnimTransform placement = AbsoluteTransform();
  const Zell::DRect frame = ContentFrame();
  placement.dx += static_cast<float>(frame.origin.x);
  placement.dy += static_cast<float>(frame.origin.y);
  context->SetTransform(ToQTransform(placement));
  painter->setPen(Qt::NoPen);
  painter->setBrush(ToQColor(color, opacity));
  painter->drawPath(path->Geometry()->Path());
}

}  // namespace DesktopAnimation
