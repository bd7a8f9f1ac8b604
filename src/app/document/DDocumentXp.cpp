#include "app/document/DDocumentXp.h"

#include <algorithm>

#include "app/document/DDocument.h"
#include "core/util/Localize.h"

namespace Zell {

DDocumentXp::DDocumentXp() = default;

DDocumentXp::~DDocumentXp() = default;

DError DDocumentXp::Open(const std::string& path) {
  if (path.empty()) return DError(Localize("The application attempted to open a document with no path."));
  path_ = path;
  return Dok;
}

void DDocumentXp::WillChangeProperty(const DProperty& property) {
  DController::WillChangeProperty(property);
  if (&property != &mainWindowController_) return;
  // The controller about to be replaced leaves the list and no longer names this document (it would
  // otherwise route this document's commands from a window that is not the document's any more).
  auto outgoing = mainWindowController_();
  if (!outgoing) return;
  if (outgoing->document_().get() == this) outgoing->document_ = std::shared_ptr<DDocument>();
  auto controllers = windowControllers_.Get();
  controllers.erase(std::remove(controllers.begin(), controllers.end(), outgoing), controllers.end());
  windowControllers_.Set(controllers);
}

void DDocumentXp::DidChangeProperty(const DProperty& property) {
  DController::DidChangeProperty(property);
  if (&property != &mainWindowController_) return;
  auto incoming = mainWindowController_();
  if (!incoming) return;
  incoming->document_ = As<DDocument>();
  auto controllers = windowControllers_.Get();
  if (std::find(controllers.begin(), controllers.end(), incoming) != controllers.end()) return;
  controllers.push_back(incoming);
  windowControllers_.Set(controllers);
}

void DDocumentXp::ShowMainWindow() {
  if (auto controller = mainWindowController_()) controller->ShowWindow();
}

std::shared_ptr<DWindowBase> DDocumentXp::MainWindow() {
  auto controller = mainWindowController_();
  return controller ? controller->Window() : nullptr;
}

}  // namespace Zell
