#pragma once
// The product's application controller. The player's windows, documents and commands are not part
// of this build yet: at launch it says so on standard error and ends the program. UI thread only.

#include "app/controller/DAppController.h"

class SAppController : public Zell::DAppController {
 public:
  static constexpr const char* kProductName = "Tavrel";
  static constexpr const char* kIdentifier = "com.quillmarsh.tavrel";

  void ApplicationLaunched() override;
};
