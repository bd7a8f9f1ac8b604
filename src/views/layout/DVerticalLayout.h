#pragma once
// Places the children top to bottom, shared by weight, each aligned horizontally.
// UI thread only.

#include <memory>
#include <string>

#include "views/layout/DLayout.h"

namespace Zell {

class DVerticalLayout : public DLayout {
 public:
  static constexpr const char* kTypeName = "Vertical";

  std::string TypeName() const override { return kTypeName; }
  bool CalculateMinMax(const std::shared_ptr<DBaseViewXp>& view) override {
    return CalculateMinMaxAlongAxis(view, 'v');
  }
  void LayOut(const std::shared_ptr<DBaseViewXp>& view) override {
    StackAlongAxis(view, 'v');
    AlignAcrossAxis(view, 'h');
    ApplyFrames(view);
  }
};

}  // namespace Zell
