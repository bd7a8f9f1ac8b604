#pragma once
// The default controller of the preferences window, built from the first "PreferencesWindow"
// element of the resources. The product may replace it. UI thread only.

#include <functional>
#include <memory>

#include "app/controller/DWindowController.h"
#include "core/xml/DXml.h"

namespace Zell {

class DPreferencesController : public DWindowController {
 public:
  // The view toolkit, which sits above the framework, makes the window from the element (it
  // reads the element itself).
  using WindowMaker = std::function<std::shared_ptr<DWindowBase>(const DXml& element)>;
  static void SetWindowMaker(WindowMaker maker);

  // Without a "PreferencesWindow" element, or without a window maker, the controller stays
  // without a window.
  void LoadWindow() override;
};

}  // namespace Zell
