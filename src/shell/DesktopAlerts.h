#pragma once
// Pages and folders handed to the desktop, told to the user when the desktop cannot take them: a
// desktop without a browser or a file manager would otherwise drop the request with a log line
// only. UI thread only.

#include <string>

class DesktopAlerts {
 public:
  // Opens the http or https page in the browser; when none could be started, an alert names the
  // page. False then, and for an address of another kind, which is refused and logged only.
  static bool OpenPage(const std::string& address);
  // Shows the folder in the file manager; when none could be started, an alert says what `what`
  // is and where the folder lies. False then.
  static bool RevealFolder(const std::string& folder, const std::string& what);
};
