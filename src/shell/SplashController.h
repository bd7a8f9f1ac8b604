#pragma once
// The welcome window's controller. For now it builds the "Splash" window from its template,
// without showing it; the launch sequence shows it when no document opened. UI thread only.

#include "app/controller/DWindowController.h"

class SplashController : public Zell::DWindowController {
 public:
  static constexpr const char* kTemplateName = "Splash";

  // Builds the window hidden; without the template the controller has no window.
  void LoadWindow() override;
};
