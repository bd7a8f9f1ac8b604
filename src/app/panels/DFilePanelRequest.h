#pragma once
// What a file panel asks of the modal dialog, and what the dialog answers. The Qt dialog and the
// scripted dialog of the tests both take this form. UI thread only.

#include <functional>
#include <string>
#include <vector>

namespace Zell {

struct DFilePanelRequest {
  enum class Kind { kOpenFile, kOpenFiles, kSaveFile };

  Kind kind = Kind::kOpenFile;
  std::string caption;                   // "" leaves the platform's caption
  std::vector<std::string> nameFilters;  // Qt name filters, in order
  std::string selectedNameFilter;        // "" leaves the first filter selected
  std::string startFolder;               // "" leaves the start folder to the platform
  std::string proposedName;              // save: the file name shown at first
  std::string defaultSuffix;             // save: added to a typed name without an extension
  bool confirmOverwrite = false;         // save: ask before replacing an existing file
  // Save: asked when the user confirms a path; false keeps the dialog open.
  std::function<bool(const std::string&)> acceptPath;
};

struct DFilePanelAnswer {
  bool confirmed = false;
  std::vector<std::string> paths;  // in the dialog's order; empty when cancelled
};

}  // namespace Zell
