#pragma once
// Connects the program to the desktop: opens web addresses and local files with their default
// handlers, shows a file in the file manager and puts a file address on the clipboard. Addresses
// that came from outside (the network, a document) open only as http or https; local files open
// only as file addresses made from a path. Nothing is ever handed to a shell. UI thread only.

#include <functional>
#include <string>
#include <vector>

class QUrl;

namespace Zell {

class DWorkspace {
 public:
  // Opens an absolute local path ("/...") as a file, anything else as a remote address.
  static void OpenUrl(const std::string& text);
  // Opens an http or https address in the default browser; anything else is refused and logged.
  static bool OpenRemoteUrl(const std::string& address);
  // Opens a file or folder the program named with its default application.
  static bool OpenLocalFile(const std::string& path);
  // The browser is the desktop's default one; the address must be http or https.
  static void OpenWithBrowser(const std::string& address);
  // Asks the file manager to show the file selected, else opens its folder.
  static void ShowInFilesystem(const std::string& path) { TryToShowInFilesystem(path); }
  // The same; false when neither could be started (a relative path is refused).
  static bool TryToShowInFilesystem(const std::string& path);
  // Puts the path's file address ("file:///Movies/a%20b.mov") on the clipboard; a relative or
  // empty path copies nothing.
  static void CopyPathToClipboard(const std::string& path);

  // The address of a remote page when the text is a valid http or https address, else "".
  static std::string ValidRemoteAddress(const std::string& text);
  // The encoded file address of an absolute path, else "".
  static std::string FileAddress(const std::string& path);

  // What reaches the desktop; tests replace it to see the calls.
  struct Launcher {
    std::function<bool(const QUrl&)> openUrl;
    // The file manager's ShowItems: one file address per item.
    std::function<bool(const std::vector<std::string>&)> showItems;
  };
  // Returns the previous launcher; a launcher with empty members restores the desktop's.
  static Launcher SetLauncher(Launcher launcher);
};

}  // namespace Zell
