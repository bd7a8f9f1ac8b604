// Bindings of view properties to key paths (members of DBaseViewXp). A property's binding text as
// written in the template is its BindingPath; the path without its root prefix, set when the
// binding is made, is its BindingKeyPath; the root it resolves on is its BindingSource.

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DAppController.h"
#include "app/controller/DWindowController.h"
#include "core/properties/DProperty.h"
#include "core/util/Log.h"
#include "views/view/DBaseViewXp.h"
#include "views/window/DWindowXp.h"

namespace Zell {
namespace {

std::vector<DProperty*> PropertyList(const DObject& object) {
  std::vector<DProperty*> properties;
  for (const auto& [key, property] : object.Properties()) {
    if (property) properties.push_back(property);
  }
  return properties;
}

}  // namespace

bool DBaseViewXp::BindKeyPath(DProperty& property, const std::string& text) {
  if (text.empty()) return false;
  std::string path = text;
  std::shared_ptr<DObject> root;
  if (text[0] == '/') {
    path = text.substr(1);
    // A binding never creates the application object; without one there is no controller.
    if (auto application = DAppIfCreated()) root = application->Controller();
  } else if (text[0] == '^') {
    root = property.BindingSource();
    if (!root) return false;
    path = text.substr(1);
  } else if (auto window = Window()) {
    root = window->Controller();
  }
  if (!root) {
    Log("Cannot find controller for keypath '%s'", path.c_str());
    return false;
  }
  property.SetBindingSource(root);
  property.SetBindingKeyPath(path);
  root->AddChangeNotificationObserver(Sharable(), path);
  if (property.IsReadOnly()) {
    WritePropertyToSource(property);
  } else {
    UpdatePropertyFromSource(property);
  }
  return true;
}

void DBaseViewXp::UpdatePropertyFromSource(DProperty& property) {
  if (property.IsReadOnly()) return;
  auto root = property.BindingSource();
  if (!root) return;
  if (auto function = property.GetBindingFunction()) {
    function(As<DObject>(), property.Key(), root, property.BindingKeyPath());
    return;
  }
  root->GetValueForKeyPath(property, property.BindingKeyPath());
}

void DBaseViewXp::WritePropertyToSource(DProperty& property) {
  auto root = property.BindingSource();
  // Functional bindings run from the source to the view only.
  if (!root || property.GetBindingFunction()) return;
  root->SetValueForKeyPath(property.BindingKeyPath(), property, true);
}

void DBaseViewXp::ChangeNotification(std::shared_ptr<DSharable> sender, std::shared_ptr<DSharable> observed,
                                     const std::string& key) {
  DObject::ChangeNotification(sender, observed, key);
  for (DProperty* property : PropertyList(*this)) {
    if (property->IsInSet() || property->IsReadOnly()) continue;
    if (property->BindingKeyPath() == key) UpdatePropertyFromSource(*property);
  }
}

void DBaseViewXp::RebindRootProperties(std::shared_ptr<DObject> root) {
  for (DProperty* property : PropertyList(*this)) {
    if (property->BindingSource() == root) continue;
    const std::string text = property->BindingPath();
    if (text.empty() || text[0] != '^') continue;
    UnbindProperty(*property);
    property->SetBindingSource(root);
    BindKeyPath(*property, text);
  }
}

void DBaseViewXp::SetBindingRoot(std::shared_ptr<DObject> root) {
  RebindRootProperties(root);
  for (const auto& child : ChildObjects()) {
    if (auto view = DCast<DBaseViewXp>(child)) view->SetBindingRoot(root);
  }
}

void DBaseViewXp::UnbindProperty(DProperty& property) {
  auto root = property.BindingSource();
  if (!root || property.BindingKeyPath().empty()) return;
  root->RemoveObserverForKeyPath(Sharable(), property.BindingKeyPath());
}

}  // namespace Zell
