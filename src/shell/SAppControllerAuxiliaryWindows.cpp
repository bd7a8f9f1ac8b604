// The application controller's auxiliary windows of the preferences and the support documents.

#include "SAppController.h"

#include "SPreferencesController.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "core/object/DCreate.h"
#include "shell/support/SSupportDocumentsController.h"

std::shared_ptr<Zell::DWindowController> SAppController::CreatePreferencesController() {
  auto controller = Zell::DCreate<SPreferencesController>();
  controller->SetAppController(As<SAppController>());
  return controller;
}

void SAppController::ShowSupportDocuments() {
  if (!supportDocuments_) {
    auto controller = Zell::DCreate<SSupportDocumentsController>();
    controller->SetAppController(As<SAppController>());
    supportDocuments_ = controller;
    std::weak_ptr<SAppController> weak = As<SAppController>();
    std::weak_ptr<SSupportDocumentsController> weakController = controller;
    controller->closed_.AddObserver(Sharable(), [weak, weakController] {
      auto self = weak.lock();
      if (!self || self->supportDocuments_ != weakController.lock()) return;
      // Let go in a later turn: the controller is still inside its own notification.
      auto closed = std::move(self->supportDocuments_);
      Zell::DApp()->AsyncInvokeFunction([closed] {});
    });
    controller->CollectAll();
    controller->LoadWindow();
  }
  supportDocuments_->ShowWindow();
}
