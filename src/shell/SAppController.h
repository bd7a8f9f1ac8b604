#pragma once
// The product's application controller. The player's windows, documents and commands are not part
// of this build yet: at launch it says so on standard error and ends the program. It owns the
// player's keyboard map: the windows that show a player install it on their key trackers, and the
// keys act on the frontmost document's player whichever window has the focus. UI thread only.

#include <memory>

#include "app/controller/DAppController.h"

namespace Tavrel {
class IPlayerTransport;
class KeyTracker;
}  // namespace Tavrel

class SAppController : public Zell::DAppController {
 public:
  static constexpr const char* kProductName = "Tavrel";
  static constexpr const char* kIdentifier = "com.quillmarsh.tavrel";
  static constexpr const char* kMarkInCommand = "cmd_mark_in";
  static constexpr const char* kMarkOutCommand = "cmd_mark_out";

  void ApplicationLaunched() override;

  // The player of the frontmost document (its main window controller); empty without one.
  static std::shared_ptr<Tavrel::IPlayerTransport> FrontmostPlayerController();

  // Binds Space, J, K, L, the arrows, comma, period, I, O and the brackets on the tracker; every
  // binding is an observer owned by the window controller and ends with it.
  void InstallTransportKeys(std::shared_ptr<Tavrel::KeyTracker> tracker,
                            std::shared_ptr<Zell::DWindowController> owner);
  // Binds F11 to the player's full screen in the same way.
  void InstallFullScreenKey(std::shared_ptr<Tavrel::KeyTracker> tracker,
                            std::shared_ptr<Zell::DWindowController> owner);
};
