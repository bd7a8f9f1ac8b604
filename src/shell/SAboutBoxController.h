#pragma once
// The About window's controller: it only loads the "About" window, whose template and bindings give
// all of its content, and centres it once when it first loads. A new one is made for every use of
// "cmd_about"; the application's list of window controllers keeps it while its window is open.
// UI thread only.

#include <memory>

#include "app/controller/DWindowController.h"

class SAboutBoxController : public Zell::DWindowController {
 public:
  static constexpr const char* kTemplateName = "About";

  void LoadWindow() override;
  void SetWindow(std::shared_ptr<Zell::DWindowBase> window) override;
};
