#pragma once
// A window without a platform window and a controller with data to bind, for the tests of
// attachment, bindings and guide lines. The controller is handed to the window directly, so that
// no application object is needed.

#include <memory>
#include <string>

#include "app/controller/DWindowController.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/xml/DXml.h"
#include "views/window/DWindowXp.h"

namespace tavrel::test {

class StandInWindow : public Zell::DWindowXp {
 public:
  void Show(bool) override { visible_ = true; }
  void Hide() override { visible_ = false; }
  void Close() override { visible_ = false; }
  void Activate() override {}
};

class StandInController : public Zell::DWindowController {
 public:
  void LoadWindow() override {}

  Zell::DPropertyT<std::string> name{this, "Name"};
  Zell::DPropertyT<bool> busy{this, "Busy"};
  Zell::DPropertyObjectT_Weak<Zell::DObject> theButton{this, "TheButton"};
};

// A window read from the template text and taken by the controller, which attaches its views.
inline std::shared_ptr<StandInWindow> AttachedWindow(const std::string& text,
                                                     const std::shared_ptr<Zell::DWindowController>& controller) {
  auto window = Zell::DCreate<StandInWindow>();
  window->Deserialize(Zell::DXml::Create(text)->ChildByIndex(0));
  window->SetController(controller);
  return window;
}

}  // namespace tavrel::test
