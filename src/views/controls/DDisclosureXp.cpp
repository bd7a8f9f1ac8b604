#include "views/controls/DDisclosureXp.h"

#include <optional>

#include "views/view/DAnimationGroup.h"
#include "views/window/DWindowXp.h"

namespace Zell {

DDisclosureXp::DDisclosureXp() = default;

DDisclosureXp::~DDisclosureXp() = default;

void DDisclosureXp::DidChangeProperty(const DProperty& property) {
  DBaseView::DidChangeProperty(property);
  if (&property == &value_ && targetView_.Populated()) ShowTarget();
}

void DDisclosureXp::ShowTarget() {
  auto window = Window();
  auto target = window ? window->FindViewByName(targetView_()) : nullptr;
  if (!target) return;
  std::optional<DAnimationGroup> group;
  if (targetViewAnimation_() > 0.0) group.emplace(targetViewAnimation_());
  target->visible_ = value_();
}

}  // namespace Zell
