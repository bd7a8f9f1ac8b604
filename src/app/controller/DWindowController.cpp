/*
 * Joins a window to its controller and runs the closing protocol. SetWindow stores the window,
 * links the two and registers the controller with the application; TryToClose asks for permission,
 * closes the window and unregisters the controller. The view helpers look a view up through the
 * window on each call, so they keep no view pointers and change nothing when there is no window or
 * no match.
 */
#include "app/controller/DWindowController.h"

#include <utility>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/document/DDocument.h"
#include "core/util/Log.h"

namespace Zell {

DWindowController::DWindowController() = default;

DWindowController::~DWindowController() = default;

void DWindowController::WindowClosing() { closing_.NotifyObservers(); }

void DWindowController::WindowClosed() {
  // Observers are told while the controller is still registered with the application.
  closed_.NotifyObservers();
  if (auto application = DApp()) application->RemoveWindowController(As<DWindowController>());
}

void DWindowController::SetWindow(std::shared_ptr<DWindowBase> window) {
  window_ = window;
  auto self = As<DWindowController>();
  if (window) {
    // The window keeps this callback and the controller owns the window, so a strong capture would
    // keep both alive.
    std::weak_ptr<DWindowController> weak = self;
    window->AddObserver(self, DWindowBase::kViewsLoaded, [weak] {
      if (auto controller = weak.lock()) controller->ViewsLoaded();
    });
    window->SetController(self);
  }
  if (auto application = DApp()) application->AddWindowController(self);
}

bool DWindowController::TryToClose() {
  // The local copy keeps the window alive through Close, even if an observer replaces window_
  // meanwhile.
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

std::shared_ptr<DObject> DWindowController::FindViewByName(const std::string& name) const {
  return window_ ? window_->FindViewObjectByName(name) : nullptr;
}

std::shared_ptr<DObject> DWindowController::FindViewByProperty(const std::string& key, const std::string& value) const {
  return window_ ? window_->FindViewObjectByProperty(key, value) : nullptr;
}

void DWindowController::ObserveView(const std::shared_ptr<DObject>& observer, const std::string& name,
                                    const std::string& key,
                                    std::function<void(std::shared_ptr<DObject>)> callback) const {
  // Only a view present now is observed; one added later under the same name is not.
  auto view = FindViewByName(name);
  if (!view) return;
  // The view stores the callback, so it must not own the view in turn.
  std::weak_ptr<DObject> weak = view;
  view->AddObserver(observer, key, [weak, callback = std::move(callback)] {
    if (auto held = weak.lock()) callback(held);
  });
}

void DWindowController::SetViewVisiblility(const std::string& name, bool visible) {
  auto view = FindViewByName(name);
  if (!view) {
    Log("DWindowController::SetViewVisiblility : Can't find '%s'", name.c_str());
    return;
  }
  view->SetBoolForKeyPath("Visible", visible);
}

void DWindowController::SetViewEnabled(const std::string& name, bool enabled) {
  auto view = FindViewByName(name);
  if (!view) {
    Log("DWindowController::SetViewEnabled : Can't find '%s'", name.c_str());
    return;
  }
  view->SetBoolForKeyPath("Enabled", enabled);
}

}  // namespace Zell
