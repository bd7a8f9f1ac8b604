#include "views/fonts/DFontManager.h"

#include "app/application/DApp.h"
#include "app/resources/DAppResources.h"
#include "core/object/DCreate.h"
#include "core/util/DSingleton.h"
#include "core/util/Log.h"
#include "core/values/Convert.h"
#include "core/xml/DXml.h"

namespace Zell {

DFontManager::DFontManager() = default;
DFontManager::~DFontManager() = default;

void DFontManager::LoadFromResource(const std::string& name) {
  if (auto resources = DAppRes()) ReadFonts(resources->ReadXmlResource(name));
}

bool DFontManager::ReadFonts(const std::shared_ptr<DXml>& document) {
  if (!document) return false;
  auto list = document->ChildByTag(kFonts);
  if (!list) return false;
  // Every element child is a font, whatever its tag; text and comments are skipped.
  for (auto* node = list->GetNode()->first_node(); node; node = node->next_sibling()) {
    if (node->type() != rapidxml::node_element || node->name_size() == 0) continue;
    auto element = list->Wrap(node);
    auto font = DCreate<DFont>();
    font->Deserialize(element);
    namedFonts_[element->Attribute(kName)] = font;
  }
  return true;
}

std::shared_ptr<DFont> DFontManager::FontByName(const std::string& name) const {
  auto found = namedFonts_.find(name);
  return found == namedFonts_.end() ? nullptr : found->second;
}

std::shared_ptr<DFont> DFontManager::ControlTextFont(bool named, const std::string& name,
                                                     const std::string& controlSize) {
  if (named) {
    if (auto font = FontByName(name)) return font;
    if (missingLogged_.insert(name).second) Log("Cannot find font %s; using the control font", name.c_str());
  }
  return ControlFont(types::convert<DControlSize>(controlSize));
}

std::shared_ptr<DFont> DFontManager::ControlFont(DControlSize size) {
  switch (size) {
    case DControlSize::Small: return CreateControlFont(smallFont_, size);
    case DControlSize::Mini: return CreateControlFont(miniFont_, size);
    case DControlSize::Normal: break;
  }
  // Made as Normal whatever the value, so that an odd first request cannot leave every Normal
  // control with a font of size 0.
  return CreateControlFont(normalFont_, DControlSize::Normal);
}

std::shared_ptr<DFont> DFontManager::DefaultFont() { return CreateControlFont(defaultFont_, DControlSize::Normal); }

std::shared_ptr<DFont>& DFontManager::CreateControlFont(std::shared_ptr<DFont>& field, DControlSize size) {
  if (!field) {
    field = DCreate<DFont>();
    field->InitAsControlFont(size, DFontStyle::Normal);
  }
  return field;
}

std::shared_ptr<DFontManager> DFonts() {
  static DSingleton<DFontManager> holder;
  return holder.Instance();
}

}  // namespace Zell
