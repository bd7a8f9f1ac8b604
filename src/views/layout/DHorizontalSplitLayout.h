#pragma once
// Places a first pane, a split bar and a second pane side by side at the bar's ratio.
// UI thread only.

#include <memory>
#include <string>

#include "views/layout/DLayout.h"

namespace Zell {

class DHorizontalSplitLayout : public DLayout {
 public:
  static constexpr const char* kTypeName = "HorizontalSplit";

  std::string TypeName() const override { return kTypeName; }
  bool CalculateMinMax(const std::shared_ptr<DBaseViewXp>& view) override {
    return CalculateMinMaxAlongAxis(view, 'h');
  }
  void LayOut(const std::shared_ptr<DBaseViewXp>& view) override {
    SplitAlongAxis(view, 'h');
    AlignAcrossAxis(view, 'v');
    ApplyFrames(view);
  }
};

}  // namespace Zell
