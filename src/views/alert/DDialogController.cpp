#include "views/alert/DDialogController.h"

#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "views/alert/DAlert.h"
#include "views/controls/DButton.h"
#include "views/view/DBaseView.h"

namespace Zell {
namespace {

constexpr const char* kClick = "Click";

}  // namespace

DDialogController::DDialogController() = default;

DDialogController::~DDialogController() = default;

bool DDialogController::LoadView(std::shared_ptr<DXml> element) {
  if (!element || !element->GetNode()) return false;
  view_ = DCast<DBaseView>(DObjectFactory::CreateView(element));
  return true;
}

bool DDialogController::LoadViewFromText(const std::string& text) {
  if (text.empty()) return false;
  auto document = DXml::Create(text);
  auto element = document ? document->ChildByIndex(0) : nullptr;
  return element && LoadView(element);
}

bool DDialogController::ObserveButton(const std::string& name) {
  if (!view_) return false;
  auto button = DCast<DButton>(view_->FindViewByName(name));
  if (!button) return false;
  auto self = Sharable();
  // One observer per button and controller, however often it is asked for.
  button->RemoveObserver(self, kClick);
  std::weak_ptr<DDialogController> weak = As<DDialogController>();
  button->AddObserver(self, kClick, [weak, name] {
    if (auto controller = weak.lock()) controller->ButtonClicked(name);
  });
  return true;
}

void DDialogController::ButtonClicked(const std::string& name) {
  if (!alert_) return;
  // Copies: the completion of a running dialog clears both.
  auto alert = alert_;
  auto completion = completion_;
  alert->CloseCustom();
  if (completion) completion(name);
}

}  // namespace Zell
