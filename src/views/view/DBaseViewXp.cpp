#include "views/view/DBaseViewXp.h"

#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "views/view/DBaseView.h"

namespace Zell {

DBaseViewXp::DBaseViewXp() = default;

DBaseViewXp::~DBaseViewXp() = default;

void DBaseViewXp::Init() { DObject::Init(); }

bool DBaseViewXp::Deserialize(std::shared_ptr<DXml> element) {
  if (!element || !element->GetNode()) return false;
  std::string templateName = element->Attribute(kViewTemplate);
  if (templateName.empty()) templateName = element->Tag();
  auto viewTemplate = DObjectFactory::FindViewTemplate(templateName);
  {
    ScopedWritePermit permit(*this, &self_);
    self_.Set(std::weak_ptr<DObject>(As<DObject>()));
  }
  if (viewTemplate) DObject::Deserialize(viewTemplate);
  DObject::Deserialize(element);
  return true;
}

void DBaseViewXp::LayoutIfNeeded() {}

void DBaseViewXp::SetNeedsLayout() {
  layoutArmed_ = true;
  for (const auto& child : ChildViews()) child->SetNeedsLayout();
  LayoutIfNeeded();
}

void DBaseViewXp::PinHeight(double height) {
  calculatedMaxSize_ = DSize(calculatedMaxSize_().width, height);
  minHeight_ = height;
  maxHeight_ = height;
}

double DBaseViewXp::FrameHeight() const { return frame_().size.height; }

void DBaseViewXp::PinWidth(double width) {
  calculatedMaxSize_ = DSize(width, calculatedMaxSize_().height);
  minWidth_ = width;
  maxWidth_ = width;
}

double DBaseViewXp::FrameWidth() const { return frame_().size.width; }

std::shared_ptr<DBaseView> DBaseViewXp::AsView() { return DCast<DBaseView>(Sharable()); }

std::shared_ptr<DBaseView> DBaseViewXp::ParentView() const { return DCast<DBaseView>(Parent()); }

std::vector<std::shared_ptr<DBaseView>> DBaseViewXp::ChildViews() const {
  std::vector<std::shared_ptr<DBaseView>> views;
  for (const auto& child : ChildObjects()) {
    if (auto view = DCast<DBaseView>(child)) views.push_back(std::move(view));
  }
  return views;
}

std::shared_ptr<DBaseView> DBaseViewXp::FindViewByName(const std::string& name) {
  if (name.empty()) return nullptr;
  if (name_() == name) return AsView();
  for (const auto& child : ChildViews()) {
    if (auto found = child->FindViewByName(name)) return found;
  }
  return nullptr;
}

std::shared_ptr<DBaseView> DBaseViewXp::FindViewByProperty(const std::string& key, const std::string& text) {
  if (IsPopulatedForKeyPath(key) && AsStringForKeyPath(key) == text) return AsView();
  for (const auto& child : ChildViews()) {
    if (auto found = child->FindViewByProperty(key, text)) return found;
  }
  return nullptr;
}

bool DBaseViewXp::FindViewsByProperty(std::vector<std::shared_ptr<DBaseView>>& list, const std::string& key,
                                      const std::string& text) {
  if (IsPopulatedForKeyPath(key) && AsStringForKeyPath(key) == text) {
    if (auto self = AsView()) list.push_back(std::move(self));
  }
  for (const auto& child : ChildViews()) child->FindViewsByProperty(list, key, text);
  return !list.empty();
}

}  // namespace Zell
