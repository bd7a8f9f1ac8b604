#pragma once
// The portable half of the animation view: the properties that templates set and the root layer of
// the tree it shows. AnimView adds the devices, the surfaces and the frames. UI thread only.

#include <memory>
#include <string>

#include "animation/layer/Layer.h"
#include "views/view/DBaseView.h"

namespace DesktopAnimation {

class AnimViewXp : public Zell::DBaseView {
 public:
  static constexpr const char* kAcceptsFirstMouse = "AcceptsFirstMouse";
  static constexpr const char* kAllowSurfaceQueue = "AllowSurfaceQueue";
  static constexpr const char* kSurfaceSize = "SurfaceSize";
  static constexpr const char* kSurfaceAlignment = "SurfaceAlignment";

  static const char* StaticType() { return "AnimView"; }
  std::string Type() const override { return StaticType(); }

  // The base view's, then "Focusable" false.
  void Init() override;
  bool AllowsChildren() const override { return false; }

  virtual void SetRootLayer(std::shared_ptr<Layer> layer) { rootLayer = std::move(layer); }
  std::shared_ptr<Layer> RootLayer() const { return rootLayer; }

  // Declared for templates; the view does not read it.
  Zell::DPropertyT<bool> acceptsFirstMouse_{this, kAcceptsFirstMouse};
  // Read once, when the render device is made: false draws into one shared texture.
  Zell::DPropertyT<bool> allowSurfaceQueue_{this, kAllowSurfaceQueue, true};
  // When not empty, the surface size in pixels (sides rounded up); else the element's size.
  Zell::DPropertyT<Zell::DSize> surfaceSize_{this, kSurfaceSize};
  // Each side of the surface is aligned to this step (whole, at least 1).
  Zell::DPropertyT<Zell::DSize> surfaceAlignment_{this, kSurfaceAlignment, Zell::DSize(16, 16)};

 protected:
  std::shared_ptr<Layer> rootLayer;
};

}  // namespace DesktopAnimation
