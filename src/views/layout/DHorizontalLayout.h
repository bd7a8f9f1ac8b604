#pragma once
// Places the children left to right, shared by weight, each aligned vertically; the only strategy
// in which guide lines take part.
// UI thread only.

#include <memory>
#include <string>

#include "views/layout/DLayout.h"

namespace Zell {

class DHorizontalLayout : public DLayout {
 public:
  static constexpr const char* kTypeName = "Horizontal";

  std::string TypeName() const override { return kTypeName; }
  bool CalculateMinMax(const std::shared_ptr<DBaseViewXp>& view) override {
    return CalculateMinMaxAlongAxis(view, 'h');
  }
  void LayOut(const std::shared_ptr<DBaseViewXp>& view) override {
    StackAlongAxis(view, 'h');
    AlignAcrossAxis(view, 'v');
    ApplyFrames(view);
  }
};

}  // namespace Zell
