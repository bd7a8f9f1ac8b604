#include "views/behaviors/DRadioButtonBehavior.h"

#include <algorithm>

namespace Zell {

DRadioButtonBehavior::DRadioButtonBehavior() = default;

DRadioButtonBehavior::~DRadioButtonBehavior() = default;

std::vector<std::shared_ptr<DBaseView>> DRadioButtonBehavior::GroupButtons() {
  std::vector<std::shared_ptr<DBaseView>> buttons;
  const std::string group = radioGroup_().empty() ? uniqueGroup_() : radioGroup_();
  auto parent = ParentView();
  if (!parent || group.empty()) return buttons;
  parent->FindViewsByProperty(buttons, kRadioGroup, group);
  parent->FindViewsByProperty(buttons, kUniqueGroup, group);
  std::erase_if(buttons, [this](const std::shared_ptr<DBaseView>& button) {
    return static_cast<DObject*>(button.get()) == static_cast<DObject*>(this);
  });
  return buttons;
}

void DRadioButtonBehavior::SetNeedsLayout() {
  DBehavior::SetNeedsLayout();
  const auto buttons = GroupButtons();
  auto self = Sharable();
  for (const auto& button : buttons) {
    // Each layout pass registers again; the earlier entry goes first so that entries do not pile up.
    button->RemoveObserver(self, kButtonValue);
    button->AddChangeNotificationObserver(self, kButtonValue);
  }
  if (buttons.empty()) return;
  // A value that came before its buttons (an attribute, or a binding made at attachment) chooses now.
  if (valueTag_.Populated() && !selectedObject_.Get()) SelectButtonWithValue(buttons);
  // A group always has a chosen button, but the first is forced on only when none is: the choice a
  // binding or the user made survives every later layout pass.
  const bool anyOn = std::any_of(buttons.begin(), buttons.end(), [](const std::shared_ptr<DBaseView>& button) {
    return button->AsInt32ForKeyPath(kButtonValue) != 0;
  });
  if (!anyOn && !radioGroup_().empty()) buttons.front()->SetInt32ForKeyPath(kButtonValue, 1);
}

void DRadioButtonBehavior::SelectButtonWithValue(const std::vector<std::shared_ptr<DBaseView>>& buttons) {
  for (const auto& button : buttons) {
    if (button->AsStringForKeyPath(valueTag_()) == value_()) {
      selectedObject_.Set(std::weak_ptr<DObject>(button));
      return;
    }
  }
}

void DRadioButtonBehavior::ChangeNotification(std::shared_ptr<DSharable> sender, std::shared_ptr<DSharable> observed,
                                              const std::string& key) {
  DBehavior::ChangeNotification(sender, observed, key);
  if (key != kButtonValue) return;
  auto button = DCast<DBaseView>(sender);
  if (!button || static_cast<DObject*>(button.get()) == static_cast<DObject*>(this)) return;
  if (button->AsInt32ForKeyPath(kButtonValue) != 0) selectedObject_.Set(std::weak_ptr<DObject>(button));
}

void DRadioButtonBehavior::UpdateButtons(const std::vector<std::shared_ptr<DBaseView>>& buttons) {
  auto selected = selectedObject_.Get();
  for (const auto& button : buttons) {
    const bool chosen = selected && static_cast<DObject*>(button.get()) == selected.get();
    button->SetInt32ForKeyPath(kButtonValue, chosen ? 1 : 0);
  }
}

void DRadioButtonBehavior::DidChangeProperty(const DProperty& property) {
  DBehavior::DidChangeProperty(property);
  const std::string key = property.Key();
  if (key == kSelectedObject) {
    UpdateButtons(GroupButtons());
    if (valueTag_.Populated()) {
      if (auto chosen = selectedObject_.Get()) {
        value_ = chosen->AsStringForKeyPath(valueTag_());
      } else {
        value_.Clear();
      }
    }
  } else if (key == kValue && valueTag_.Populated()) {
    SelectButtonWithValue(GroupButtons());
  }
}

}  // namespace Zell
