// Layer::Draw and the drawing geometry of a layer.

#include <QPainter>
#include <QPen>

#include "animation/hub/DXCentral.h"
#include "animation/layer/Layer.h"
#include "animation/layer/LayerDrawing.h"

namespace DesktopAnimation {

using Quillmarsh::DXTools::DeviceContext2D;

void Layer::Draw(DeviceContext2D* context, double time) {
  needsDisplay = false;
  const float opacity = EffectiveOpacity();
  if (!(opacity > 0.0f)) return;
  const Zell::DRect frame = PresentationFrame();
  if (frame.size.width <= 0.0 || frame.size.height <= 0.0) return;
  const double radius = cornerRadius.presentationValue;
  QPainter* painter = context ? context->Painter() : nullptr;

  // Colours are drawn with the opacity folded into their alpha, primitive by primitive: a subtree
  // is not composited as a group. A NaN alpha is drawn like any other (and shows as nothing).
  const Zell::DColor background = backgroundColor.presentationValue;
  const double backgroundAlpha = background.alpha * opacity;
  if (backgroundAlpha != 0.0 && painter) {
    context->SetTransform(QTransform());
    painter->setPen(Qt::NoPen);
    painter->setBrush(ToQColor(background, opacity));
    painter->drawRoundedRect(ToQRectF(frame), radius, radius);
  }

  DrawContent(context, time, opacity);

  const double width = borderWidth.presentationValue;
  const Zell::DColor border = borderColor.presentationValue;
  if (width > 0.0 && border.alpha * opacity > 0.0 && painter) {
    context->SetTransform(QTransform());
    // Centred on the outline inset by half the width, so the border lies inside the frame. Mitred
    // corners with flat ends keep the corners square, as a rectangle's stroke should be.
    QPen pen(ToQColor(border, opacity), width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(ToQRectF(frame.Inset(width / 2.0, width / 2.0)), radius, radius);
  }

  // A copy of the list: a content hook may change the tree.
  const auto children = sublayers;
  for (const std::shared_ptr<Layer>& sublayer : children) sublayer->Draw(context, time);
}

float Layer::EffectiveOpacity() const {
  float result = opacity.presentationValue * hidden.presentationValue;
  if (const auto above = superlayer.lock()) result *= above->EffectiveOpacity();
  return result;
}

Zell::DPoint Layer::PresentationPosition() const {
  Zell::DPoint at = position.presentationValue;
  if (const auto above = superlayer.lock()) {
    const Zell::DPoint origin = above->PresentationFrame().origin;
    at = Zell::DPoint(at.x + origin.x, at.y + origin.y);
  }
  return at;
}

Zell::DRect Layer::PresentationFrame() const {
  const Zell::DPoint at = PresentationPosition();
  const Zell::DSize size = bounds.presentationValue.size;
  const Zell::DPoint anchor = anchorPoint.presentationValue;
  return Zell::DRect(at.x - size.width * anchor.x, at.y - size.height * anchor.y, size.width, size.height);
}

AnimTransform Layer::AbsoluteTransform() const {
  const AnimTransform own = affineTransform.presentationValue;
  if (const auto above = superlayer.lock()) return Multiply(own, above->AbsoluteTransform());
  return own;
}

Zell::DRect Layer::ContentFrame() const {
  const Zell::DPoint at = PresentationPosition();
  const Zell::DSize size = bounds.presentationValue.size;
  const Zell::DPoint anchor = anchorPoint.presentationValue;
  const Zell::DRect part = contentsRect.presentationValue;
  return Zell::DRect(at.x + size.width * (part.origin.x - anchor.x), at.y + size.height * (part.origin.y - anchor.y),
                     size.width * part.size.width, size.height * part.size.height);
}

void Layer::OutlineGeometry(double /*time*/, ComPtr<Quillmarsh::DXTools::PathGeometry>& geometry) const {
  geometry.Unset();
  ComPtr<Quillmarsh::DXTools::GeometryFactory> factory;
  if (!Quillmarsh::DXTools::DXCentral::GetD2DFactory(factory)) return;
  ComPtr<Quillmarsh::DXTools::PathGeometry> made;
  if (FAILED(factory->CreatePathGeometry(made))) return;
  const double radius = cornerRadius.presentationValue;
  if (radius > 0.0) {
    made->Path().addRoundedRect(ToQRectF(PresentationFrame()), radius, radius);
  } else {
    made->Path().addRect(ToQRectF(PresentationFrame()));
  }
  geometry = made;
}

}  // namespace DesktopAnimation
