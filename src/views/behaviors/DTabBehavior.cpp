#include "views/behaviors/DTabBehavior.h"

namespace Zell {

DTabBehavior::DTabBehavior() = default;

DTabBehavior::~DTabBehavior() = default;

void DTabBehavior::UpdateButtons(const std::vector<std::shared_ptr<DBaseView>>& buttons) {
  DRadioButtonBehavior::UpdateButtons(buttons);
  auto parent = ParentView();
  if (!parent) return;
  auto selected = selectedObject_.Get();
  std::shared_ptr<DBaseView> lastShown;
  // The tabs going away are hidden before the chosen one shows: never shown together, two tabs'
  // sizes would add up and grow the window.
  for (const bool show : {false, true}) {
    for (const auto& button : buttons) {
      auto tab = parent->FindViewByName(button->AsStringForKeyPath(kViewName));
      const bool chosen = selected && static_cast<DObject*>(button.get()) == selected.get();
      if (!tab || chosen != show) continue;
      tab->SetBoolForKeyPath(kVisible, chosen);
      if (tab->visible_()) lastShown = tab;
    }
  }
  if (lastShown) {
    if (auto container = lastShown->ParentView()) container->LayoutIfNeeded();
  }
}

}  // namespace Zell
