#include "DesktopAlerts.h"

#include "app/workspace/DWorkspace.h"
#include "core/util/Localize.h"
#include "views/alert/DAlertXp.h"

bool DesktopAlerts::OpenPage(const std::string& address) {
  if (address.empty()) return false;
  // An address that is not http or https is refused, and logged, without troubling the user.
  if (Zell::DWorkspace::ValidRemoteAddress(address).empty()) return Zell::DWorkspace::OpenRemoteUrl(address);
  if (Zell::DWorkspace::OpenRemoteUrl(address)) return true;
  Zell::DAlertXp::ThrowErrorAlert(
      Zell::Localize("Error"), Zell::Localize("The page could not be opened."),
      Zell::Localize("No web browser could be started for %1. Open the address in a browser yourself.", {address}));
  return false;
}

bool DesktopAlerts::RevealFolder(const std::string& folder, const std::string& what) {
  if (folder.empty()) return false;
  if (Zell::DWorkspace::TryToShowInFilesystem(folder)) return true;
  Zell::DAlertXp::ThrowErrorAlert(Zell::Localize("Error"),
                                  Zell::Localize("No file manager could be started to show %1.", {what}),
                                  Zell::Localize("They are in %1.", {folder}));
  return false;
}
