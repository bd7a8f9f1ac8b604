#pragma once
// Places a first pane, a split bar and a second pane one above the other at the bar's ratio.
// UI thread only.

#include <memory>
#include <string>

#include "views/layout/DLayout.h"

namespace Zell {

class DVerticalSplitLayout : public DLayout {
 public:
  static constexpr const char* kTypeName = "VerticalSplit";

  std::string TypeName() const override { return kTypeName; }
  bool CalculateMinMax(const std::shared_ptr<DBaseViewXp>& view) override {
    return CalculateMinMaxAlongAxis(view, 'v');
  }
  void LayOut(const std::shared_ptr<DBaseViewXp>& view) override {
    SplitAlongAxis(view, 'v');
    AlignAcrossAxis(view, 'h');
    ApplyFrames(view);
  }
};

}  // namespace Zell
