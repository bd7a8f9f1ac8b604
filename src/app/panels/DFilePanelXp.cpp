/*
 * Holds the settings of a file panel and turns them into the forms a dialog takes. Filters are
 * kept as a description with a comma-separated extension list, which is split afresh for each
 * output form. The start folder goes through a preferences object: it is stored after a confirmed
 * open and read back when the next open request is built.
 */
#include "app/panels/DFilePanelXp.h"

#include "app/preferences/DPreferences.h"
#include "core/util/DPath.h"

namespace Zell {
namespace {

// The non-empty pieces of a comma-separated extension list, in order.
std::vector<std::string> ExtensionPieces(const std::string& extensions) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // With "scc,,itt" start goes 0, 4, 5, 9: the empty piece at 4 is skipped, and 9 is past the size
  // of 8, which ends the loop.
  while (start <= extensions.size()) {
    size_t comma = extensions.find(',', start);
    if (comma == std::string::npos) comma = extensions.size();
    if (comma > start) pieces.push_back(extensions.substr(start, comma - start));
    start = comma + 1;
  }
  return pieces;
}

}  // namespace

void DFilePanelXp::AddFilter(const std::string& description, const std::string& extensions) {
  filters_.emplace_back(description, extensions);
}

bool DFilePanelXp::ValidatePath(const std::string& path) const { return !validator_ || validator_(path); }

std::string DFilePanelXp::CreateFilter() const {
  std::string text;
  for (const auto& [description, extensions] : filters_) {
    if (!text.empty()) text += "|";
    text += description;
    text += "|";
    bool first = true;
    for (const std::string& piece : ExtensionPieces(extensions)) {
      if (!first) text += ";";
      // Here "*" becomes "*.*", unlike in QtNameFilters.
      text += "*." + piece;
      first = false;
    }
  }
  return text;
}

std::vector<std::string> DFilePanelXp::QtNameFilters() const {
  std::vector<std::string> result;
  for (const auto& [description, extensions] : filters_) {
    std::string patterns;
    for (const std::string& piece : ExtensionPieces(extensions)) {
      if (!patterns.empty()) patterns += " ";
      // "*.*" would hide files without a dot; Qt's "*" matches every name.
      patterns += piece == "*" ? std::string("*") : "*." + piece;
    }
    // A filter without patterns would make Qt match nothing; it offers everything instead.
    result.push_back(description + " (" + (patterns.empty() ? std::string("*") : patterns) + ")");
  }
  // There is one entry per filter, even for one without extensions, because SaveRequest picks an
  // entry by the index of its filter.
  return result;
}

std::shared_ptr<DObject> DFilePanelXp::Preferences() const {
  if (preferences_) return preferences_;
  return DPrefs();
}

std::string DFilePanelXp::RememberedFolder() const {
  if (initialName_.empty()) return {};
  const std::shared_ptr<DObject> preferences = Preferences();
  if (!preferences) return {};
  const std::string folder = preferences->AsStringForKeyPath(initialName_);
  // The stored folder may have been removed since; an empty result leaves the start folder to the
  // dialog.
  return !folder.empty() && DPath::IsFolder(folder) ? folder : std::string();
}

void DFilePanelXp::RememberFolderOf(const std::string& path) {
  if (initialName_.empty() || path.empty()) return;
  if (const std::shared_ptr<DObject> preferences = Preferences())
    preferences->SetStringForKeyPath(initialName_, DPath::Folder(path));
}

}  // namespace Zell
