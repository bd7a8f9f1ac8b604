#include "SplashController.h"

#include <QWidget>

#include "views/window/DWindow.h"

void SplashController::LoadWindow() {
  if (Window()) return;
  if (auto window = Zell::DWindow::CreateFromTemplate(kTemplateName)) SetWindow(window);
}
