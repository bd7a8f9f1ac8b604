#include "SAboutBoxController.h"

#include <QWidget>

#include "views/window/DWindow.h"

void SAboutBoxController::LoadWindow() {
  auto window = Zell::DWindow::CreateFromTemplate(kTemplateName);
  SetWindow(window);
  if (!window) return;
  window->SetAfterLoadHandler([](std::shared_ptr<Zell::DWindow> loaded) {
    if (loaded) loaded->Center();
  });
  // The Close button, Escape and Ctrl+W.
  std::weak_ptr<SAboutBoxController> weak = As<SAboutBoxController>();
  SetAction(kCloseCommand, [weak] {
    if (auto self = weak.lock()) self->TryToClose();
  });
}

void SAboutBoxController::SetWindow(std::shared_ptr<Zell::DWindowBase> window) {
  Zell::DWindowController::SetWindow(std::move(window));
}
