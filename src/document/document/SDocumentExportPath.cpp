// Where the save panels of the exports start.

#include "document/document/SDocument.h"

#include "app/preferences/DPreferences.h"
#include "core/util/DPath.h"
#include "media/asset/MoxAsset.h"

// Builds the starting path of a save panel from a folder and a suggested name. The folder of the
// last export is used only if its source matches the current one; failing that, the asset's folder
// and then the user's documents. An empty extension leaves the name's own in place.
std::string SDocument::DefaultExportPath(const std::string& name, const std::string& extension) const {
  auto asset = CurrentAsset();
  const std::string source = asset ? asset->path() : std::string();
  std::string folder;
  if (auto preferences = Zell::DPrefs();
      preferences && !source.empty() && preferences->AsStringForKeyPath("PreviousExportSource") == source) {
    folder = Zell::DPath::Folder(preferences->AsStringForKeyPath("PreviousExportDestination"));
  }
  if (folder.empty() || !Zell::DPath::IsFolder(folder)) folder = asset ? asset->directory() : std::string();
  if (folder.empty() || !Zell::DPath::IsFolder(folder)) folder = Zell::DPath::UserDocumentsFolder();
  std::string path = name.empty() ? folder : Zell::DPath::Combine(folder, name);
  if (!extension.empty()) path = Zell::DPath::ChangeExtension(path, extension);
  return path;
}
