/*
 * Raises position and width independently and sets the flag only on a strict rise, so repeating
 * the same values marks nothing as changed.
 */
#include "views/layout/DGuideLine.h"

namespace Zell {

DGuideLine::DGuideLine() = default;

DGuideLine::~DGuideLine() = default;

void DGuideLine::Init() {
  DObject::Init();
  position = -1.0;
  changed = false;
  width_ = -1.0;
}

void DGuideLine::Update(const std::shared_ptr<DBaseViewXp>&, double newPosition, double newWidth) {
  if (newPosition > position) {
    position = newPosition;
    changed = true;
  }
  if (newWidth > width_()) {
    width_ = newWidth;
    changed = true;
  }
}

}  // namespace Zell
