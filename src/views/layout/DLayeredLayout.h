#pragma once
// Puts every child over the whole content area, or at its maximum size aligned both ways.
// UI thread only.

#include <memory>
#include <string>

#include "views/layout/DLayout.h"

namespace Zell {

class DLayeredLayout : public DLayout {
 public:
  static constexpr const char* kTypeName = "Layered";

  std::string TypeName() const override { return kTypeName; }
  bool CalculateMinMax(const std::shared_ptr<DBaseViewXp>& view) override {
    return CalculateMinMaxAlongAxis(view, 'b');
  }
  void LayOut(const std::shared_ptr<DBaseViewXp>& view) override {
    AlignAcrossAxis(view, 'b');
    ApplyFrames(view);
  }
};

}  // namespace Zell
