#include "app/controller/DWindowController.h"

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/document/DDocument.h"

namespace Zell {

DWindowController::DWindowController() = default;

DWindowController::~DWindowController() = default;

void DWindowController::WindowClosing() { closing_.NotifyObservers(); }

void DWindowController::WindowClosed() {
  closed_.NotifyObservers();
  if (auto application = DApp()) application->RemoveWindowController(As<DWindowController>());
}

void DWindowController::SetWindow(std::shared_ptr<DWindowBase> window) {
  window_ = window;
  auto self = As<DWindowController>();
  if (window) {
    std::weak_ptr<DWindowController> weak = self;
    window->AddObserver(self, DWindowBase::kViewsLoaded, [weak] {
      if (auto controller = weak.lock()) controller->ViewsLoaded();
    });
    window->SetController(self);
  }
  if (auto application = DApp()) application->AddWindowController(self);
}

bool DWindowController::TryToClose() {
  auto window = window_;
  if (!window) return true;
  if (!ShouldClose()) return false;
  // Kept alive through the protocol: unregistering may drop the last other owner.
  auto self = As<DWindowController>();
  WindowClosing();
  window->Close();
  WindowClosed();
  return true;
}

void DWindowController::ShowWindow() {
  if (!window_) return;
  window_->Show(true);
  window_->SetBoolForKeyPath(DWindowBase::kFrontmost, true);
}

void DWindowController::HideWindow() {
  if (window_) window_->Hide();
}

bool DWindowController::IsWindowVisible() const { return window_ && window_->IsVisible(); }

void DWindowController::ToggleWindow() {
  if (IsWindowVisible())
    HideWindow();
  else
    ShowWindow();
}

}  // namespace Zell
