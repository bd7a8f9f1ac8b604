#include "views/window/DPreferencesWindowXp.h"

#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "views/view/DBaseView.h"
#include "views/view/DView.h"

namespace Zell {

DPreferencesWindowXp::DPreferencesWindowXp() = default;

DPreferencesWindowXp::~DPreferencesWindowXp() = default;

std::shared_ptr<DBaseView> DPreferencesWindowXp::CreateContentView(std::shared_ptr<DXml> element) {
  for (auto* node = element->GetNode()->first_node(); node; node = node->next_sibling()) {
    if (node->type() != rapidxml::node_element) continue;
    if (auto panel = DCast<DBaseView>(DObjectFactory::CreateObject(element->Wrap(node)))) panels_.push_back(panel);
  }
  return DCreate<DView>();
}

void DPreferencesWindowXp::ShowOnlyPanel(int index) {
  if (index < 0 || index >= static_cast<int>(panels_.size())) return;
  for (size_t i = 0; i < panels_.size(); ++i) {
    if (static_cast<int>(i) != index) panels_[i]->visible_ = false;
  }
  panels_[static_cast<size_t>(index)]->visible_ = true;
}

}  // namespace Zell
