#pragma once
// The preferences window's controller, in place of the framework's default one: it builds the
// window from the "PreferencesWindow" element, offers the time of the last update check as text
// ("LastUpdateTimeString", following every check while the window exists) and answers the window's
// "cmd_prefs_check_now" and "cmd_close". Made anew for each showing of the window by the
// framework's "cmd_preferences". UI thread only.

#include <memory>
#include <string>
#include <utility>

#include "app/controller/DWindowController.h"
#include "core/properties/DPropertyT.h"

class SAppController;
class SAppPreferences;

class SPreferencesController : public Zell::DWindowController {
 public:
  static constexpr const char* kLastUpdateTimeString = "LastUpdateTimeString";
  static constexpr const char* kWindowElement = "PreferencesWindow";
  static constexpr const char* kCheckNowCommand = "cmd_prefs_check_now";
  static constexpr const char* kCloseCommand = "cmd_close";

  // The drawing its panels use (registered again on every load), then the window from the
  // resources' "PreferencesWindow" element, titled "Preferences", with its commands and the text of
  // the last check. Without the element the controller stays without a window.
  void LoadWindow() override;
  // "cmd_prefs_check_now" (a check whose outcome is always shown), then "cmd_close".
  void RegisterCommands();
  // Recomputes "LastUpdateTimeString": "Never" for no check, else the time relative to now.
  void LastUpdateTimeString();

  // The application controller that checks for updates: the one given, else the application's.
  void SetAppController(std::weak_ptr<SAppController> controller) { appController_ = std::move(controller); }
  std::shared_ptr<SAppController> AppController() const;

  Zell::DPropertyT<std::string> lastUpdateTimeString_{this, kLastUpdateTimeString};

 private:
  // The application controller's product preferences (the application's, in the program).
  std::shared_ptr<SAppPreferences> Preferences() const;

  std::weak_ptr<SAppController> appController_;
};
