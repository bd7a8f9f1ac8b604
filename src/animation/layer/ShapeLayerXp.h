#pragma once
// The layer with a path: it stores the path that ShapeLayer fills. UI thread only.

#include <memory>

#include "animation/layer/AnimPath.h"
#include "animation/layer/Layer.h"

namespace DesktopAnimation {

class ShapeLayerXp : public Layer {
 public:
  ~ShapeLayerXp() override = default;
  virtual void SetPath(std::shared_ptr<AnimPath> value) { path = std::move(value); }
  std::shared_ptr<AnimPath> Path() const { return path; }

 protected:
  std::shared_ptr<AnimPath> path;
};

}  // namespace DesktopAnimation
