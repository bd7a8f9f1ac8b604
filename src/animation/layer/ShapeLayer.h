#pragma once
// A layer that fills its path with an animatable colour at the top-left corner of its content
// frame, under the layer's transform. The path is drawn once it is finished (closed). UI thread
// only.

#include "animation/layer/ShapeLayerXp.h"

namespace DesktopAnimation {

class ShapeLayer : public ShapeLayerXp {
 public:
  static constexpr const char* kFillColor = "fillColor";

  ShapeLayer();
  ~ShapeLayer() override;

  void DrawContent(Quillmarsh::DXTools::DeviceContext2D* context, double time, float opacity) override;
  // Stores the path and marks the layer for display, also when it is the same path.
  void SetPath(std::shared_ptr<AnimPath> value) override;

  // Animates unless the transaction disables actions; straight alpha.
  void SetFillColor(const Zell::DColor& color) { SetAnimatableValue(fillColor, color); }
  Zell::DColor FillColor() const { return fillColor.value; }

  Animatoid<Zell::DColor> fillColor{this, kFillColor, Zell::DColor(0.0, 0.0, 0.0, 0.0)};
};

}  // namespace DesktopAnimation
