#pragma once
// The About window's controller: it only loads the "About" window, whose template and bindings give
// all of its content, centres it once when it first loads and closes it on "cmd_close". A new one is made for every use
// of "cmd_about"; the application's list of window controllers keeps it while its window is open. UI thread only.

#include <memory>

#include "app/controller/DWindowController.h"

class SAboutBoxController : public Zell::DWindowController {
 public:
  static constexpr const char* kTemplateName = "About";
  static constexpr const char* kCloseCommand = "cmd_close";

  void LoadWindow() override;
  void SetWindow(std::shared_ptr<Zell::DWindowBase> window) override;
};
