#include "views/controls/DButtonXp.h"

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "core/xml/DXml.h"
#include "views/fonts/DFontManager.h"
#include "views/images/DImageSet.h"
#include "views/menu/DMenuItem.h"

namespace Zell {

std::string DButtonXp::ImageNameForLook(const std::string& look) {
  if (look == "Gear") return "GearButton";
  if (look == "Reveal") return "Reveal";
  if (look == "Cancel") return "Cancel";
  if (look == "Add") return "PlusButton";
  if (look == "Remove") return "MinusButton";
  return std::string();
}

bool DButtonXp::Deserialize(std::shared_ptr<DXml> element) {
  const bool read = DBaseView::Deserialize(element);
  auto child = element ? element->ChildByTag(kActionMenu) : nullptr;
  if (!child) return read;
  auto menu = DCreate<DMenuItem>();
  menu->Deserialize(child);
  // Holds the button weakly: the button owns its menu.
  std::weak_ptr<DButtonXp> weak = As<DButtonXp>();
  menu->SetActionHandler([weak](std::shared_ptr<DMenuItem> item, DMenuItemXp::Action action) {
    auto button = weak.lock();
    auto application = DAppIfCreated();
    if (!button || !item || !application) return;
    if (action == DMenuItemXp::Validate) {
      application->ValidateMenuItem(item);
    } else if (action == DMenuItemXp::Perform) {
      application->PerformCommand(button, item->command_());
    }
  });
  actionMenu_ = menu;
  return read;
}

void DButtonXp::ButtonClicked() {
  if (!enabled_()) return;
  // Observers and the command may release the button; it stays alive to the end of the click.
  auto self = Sharable();
  click_.NotifyObservers();
  if (auto application = DAppIfCreated()) application->PerformCommand(As<DObject>(), command_());
  if (style_() == kToggleStyle) value_ = radioGroup_().empty() ? !value_() : true;
}

std::shared_ptr<DImage> DButtonXp::ImageForState(const std::shared_ptr<DImageSet>& set, bool pressed, bool over,
                                                 bool enabled) {
  if (!set) return nullptr;
  auto has = [&set](int state) { return set->ImageForState(state) != nullptr; };
  int state = DImageSet::kStateUp;
  if (pressed && over) {
    state = has(DImageSet::kStatePushed)     ? DImageSet::kStatePushed
            : has(DImageSet::kStateDownOver) ? DImageSet::kStateDownOver
                                             : DImageSet::kStateDown;
  } else if (over && has(DImageSet::kStateOver)) {
    state = DImageSet::kStateOver;
  }
  if (style_() == kToggleStyle && value_()) {
    if (state == DImageSet::kStateDown) {
      state = DImageSet::kStateUp;
    } else if (state == DImageSet::kStateUp) {
      state = DImageSet::kStateDown;
    }
    if (state == DImageSet::kStateOver && has(DImageSet::kStateDownOver)) {
      state = DImageSet::kStateDownOver;
    } else if (state == DImageSet::kStateDownOver && has(DImageSet::kStateOver)) {
      state = DImageSet::kStateOver;
    }
  }
  if (!enabled && has(DImageSet::kStateDisabled)) state = DImageSet::kStateDisabled;
  return set->ImageForState(state);
}

std::shared_ptr<DFont> DButtonXp::CreateFont() {
  auto fonts = DFonts();
  return fonts ? fonts->ControlTextFont(titleFont_.Populated(), titleFont_(), controlSize_()) : nullptr;
}

}  // namespace Zell
