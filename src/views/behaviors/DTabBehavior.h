#pragma once
// A radio behaviour whose buttons choose a tab: each button's "ViewName" names a view under the
// behaviour's parent, which is shown for the chosen button once the others' are hidden. Written to
// XML it keeps the radio behaviour's type name. UI thread only.

#include <memory>
#include <vector>

#include "views/behaviors/DRadioButtonBehavior.h"

namespace Zell {

class DTabBehavior : public DRadioButtonBehavior {
 public:
  static constexpr const char* kViewName = "ViewName";

  DTabBehavior();
  ~DTabBehavior() override;

  static const char* StaticType() { return "TabBehavior"; }

  // The buttons' values, then the tab views' visibility; the parent of the last view shown is laid out.
  void UpdateButtons(const std::vector<std::shared_ptr<DBaseView>>& buttons) override;
};

}  // namespace Zell
