#pragma once
// For the menu and key tests: a shown, active window whose controller answers commands, and keys
// typed into it the way the platform delivers them (shortcuts first).

#include <QApplication>
#include <QTest>

#include <memory>
#include <string>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "core/xml/DXml.h"
#include "views/window/DWindow.h"
#include "QtApplication.h"
#include "ViewStandIns.h"
#include "WindowStandIns.h"

namespace tavrel::test {

// Registers itself with the application through its window; unregistered by Release.
class CommandController : public StandInController {
 public:
  // The command counts its runs; its enable test answers `enabled`.
  void Answer(const std::string& command) {
    SetAction(command, [this, command] { performed.push_back(command); });
    SetCanExecute(command, [this] { return enabled; });
  }

  std::vector<std::string> performed;
  bool enabled = true;
};

class ActiveWindow {
 public:
  explicit ActiveWindow(const std::string& text = R"(<Window DefaultSize="200,100"><WidgetPanel/></Window>)") {
    QtApplication();
    RegisterStandIns();
    window = Zell::DWindow::CreateFromXml(Zell::DXml::Create(text)->ChildByIndex(0));
    controller = Zell::DCreate<CommandController>();
    controller->SetWindow(window);
  }
  ~ActiveWindow() {
    if (auto application = Zell::DAppIfCreated()) application->RemoveWindowController(controller);
  }
  ActiveWindow(const ActiveWindow&) = delete;
  ActiveWindow& operator=(const ActiveWindow&) = delete;

  // Shown, active and frontmost, so that its shortcuts and its controller's commands answer.
  bool Show() {
    window->Show(true);
    QWidget* platform = window->GetPlatformWindow();
    platform->activateWindow();
    bool active = WaitFor([platform] { return QApplication::activeWindow() == platform; }, 500);
    // The offscreen platform does not report a window it already had as its focus window (one
    // hidden and shown again) as activated a second time.
    if (!active) {
      QApplication::setActiveWindow(platform);
      active = WaitFor([platform] { return QApplication::activeWindow() == platform; });
    }
    window->frontmost_ = true;
    return active;
  }
  void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->GetPlatformWindow(), key, modifiers);
  }

  std::shared_ptr<Zell::DWindow> window;
  std::shared_ptr<CommandController> controller;
};

}  // namespace tavrel::test
