#include "views/controls/DPopupXp.h"

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "core/object/DCreate.h"
#include "core/util/DPath.h"
#include "views/controls/DPathControlXp.h"
#include "views/controls/MenuContent.h"
#include "views/menu/DMenuItem.h"

namespace Zell {

DPopupXp::DPopupXp() = default;

DPopupXp::~DPopupXp() = default;

bool DPopupXp::Deserialize(std::shared_ptr<DXml> element) {
  DBaseView::Deserialize(element);
  DObjectVector items;
  if (ReadMenuContent(element, items)) SetContent(std::move(items));
  return true;
}

std::string DPopupXp::ValueKey() const { return valueTag_().empty() ? std::string(kItemTitle) : valueTag_(); }

bool DPopupXp::IsSeparator(const std::shared_ptr<DObject>& item) {
  return item && item->AsStringForKeyPath(kItemTitle) == kSeparatorTitle;
}

bool DPopupXp::IsEnabledItem(const std::shared_ptr<DObject>& item) {
  // Any plain key resolves on an object (it would make the property); only a value set counts.
  return item && (!item->IsPopulatedForKeyPath(kItemEnabled) || item->AsBoolForKeyPath(kItemEnabled));
}

void DPopupXp::SetContent(DObjectVector items) { content_.SetVector(std::move(items)); }

void DPopupXp::SetContentFromPath(const std::string& path) {
  DObjectVector items;
  for (const std::string& level : DPathControlXp::PathLevels(path)) {
    auto item = DCreate<DMenuItem>();
    item->filepath_ = level;
    item->title_ = DPath::Filename(level);
    items.push_back(item);
  }
  SetContent(std::move(items));
}

void DPopupXp::SelectItemWithTitle(const std::string& text) {
  const std::string key = ValueKey();
  for (const auto& item : content_()) {
    if (item && item->AsStringForKeyPath(key) == text) {
      selectedObject_.Set(item);
      return;
    }
  }
  selectedObject_.Clear();
}

void DPopupXp::SetSelectedIndex(int index) {
  const auto items = content_();
  std::shared_ptr<DObject> item;
  if (index >= 0 && index < static_cast<int>(items.size())) item = items[index];
  if (IsPullDown()) {
    // A pull-down only sends commands: an item without one does nothing.
    if (!item || !item->IsPopulatedForKeyPath(kItemCommand)) return;
    auto self = Sharable();
    if (auto application = DAppIfCreated()) {
      application->PerformCommand(As<DObject>(), item->AsStringForKeyPath(kItemCommand));
    }
    return;
  }
  if (item) {
    selectedObject_.Set(item);
  } else {
    selectedObject_.Clear();
  }
}

void DPopupXp::DidChangeProperty(const DProperty& property) {
  DBaseView::DidChangeProperty(property);
  if (&property == &value_) {
    if (value_.Populated() && !value_.MultipleValues()) {
      SelectItemWithTitle(value_());
    } else {
      selectedObject_.Clear();
    }
  } else if (&property == &selectedObject_) {
    if (auto item = selectedObject_.Get()) value_ = item->AsStringForKeyPath(ValueKey());
  } else if (&property == &content_) {
    if (valueTag_.Populated()) {
      RebuildMenuFromContent();
      SelectItemWithTitle(value_());
    } else {
      // The chosen object stays chosen while it is among the new items.
      auto chosen = selectedObject_.Get();
      selectedObject_.Clear();
      RebuildMenuFromContent();
      if (chosen) {
        selectedObject_.Set(chosen);
      } else if (value_.Populated() && !value_.MultipleValues()) {
        // A value that came before its items (a binding, or an attribute read before the menu).
        SelectItemWithTitle(value_());
      }
    }
  }
}

}  // namespace Zell
