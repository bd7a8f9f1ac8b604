#include "app/preferences/DPreferences.h"

#include <cstdio>
#include <cstdlib>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/preferences/PreferencesText.h"
#include "app/resources/ReadRegularFile.h"
#include "core/properties/DProperty.h"
#include "core/util/DPath.h"
#include "core/util/DTemporaryFile.h"
#include "core/util/Log.h"
#include "core/xml/DXml.h"

namespace Zell {

void DPreferences::Init() {
  DPreferencesXp::Init();
  Read();
}

void DPreferences::Clear() {
  DPreferencesXp::Clear();
  if (auto application = DAppIfCreated()) application->ClearDictionary();
}

void DPreferences::DidChangeProperty(const DProperty& property) {
  DPreferencesXp::DidChangeProperty(property);
  // The mirror goes to the application's own dictionary, never to the Qt application object.
  if (auto application = DAppIfCreated())
    application->SetDictionaryValue(property.Key(), const_cast<DProperty&>(property).AsString());
  if (reading_) {
    changedWhileReading_ = true;
    return;
  }
  Write();
}

std::string DPreferences::ConfigurationFolder() {
  // Relative values are to be ignored, as the XDG base-directory rules say.
  const char* configured = std::getenv("XDG_CONFIG_HOME");
  if (configured != nullptr && configured[0] == '/') return configured;
  const std::string home = DPath::UserHomeFolder();
  return home.empty() ? std::string() : DPath::Combine(home, ".config");
}

std::string DPreferences::Path() {
  auto application = DAppIfCreated();
  if (!application) return std::string();
  std::string folder = DPath::Combine(ConfigurationFolder(), "Quillmarsh");
  const std::string pathName = application->pathName_();
  const std::string name = application->name_();
  if (!pathName.empty())
    folder = DPath::Combine(folder, pathName);
  else if (!name.empty())
    folder = DPath::Combine(folder, name);
  if (!DPath::Exists(folder)) DPath::CreateFolder(folder);
  return DPath::Combine(folder, application->identifier_() + ".xml");
}

std::string DPreferences::Identifier() {
  // Without an application there is no identifier, so nothing is read or written.
  auto application = DAppIfCreated();
  return application ? application->identifier_() : std::string();
}

void DPreferences::Read() {
  if (Identifier().empty()) return;
  const std::string path = Path();
  // A write cut short by a kill or crash leaves its temporary beside the file.
  DTemporaryFile::RemoveLeftovers(path);
  std::string text;
  // A missing file is the first start: the defaults stay and the first change creates the file.
  if (!ReadRegularFile(path, text)) return;
  auto document = DXml::Create(text);
  if (!document) {
    // The parser has said why. The damaged file is kept aside before a change overwrites it, so
    // that its settings can still be recovered by hand.
    const std::string kept = path + ".bad";
    if (std::rename(path.c_str(), kept.c_str()) == 0)
      Log("Unreadable preferences kept as %s", kept.c_str());
    else
      Log("Cannot keep the unreadable preferences as %s", kept.c_str());
    return;
  }
  auto element = document->ChildByTag("Preferences");
  if (!element || element->GetNode() == nullptr) return;

  // Every attribute is applied with writing held back; the file is written once afterwards, and
  // only when it does not already say what the settings now are.
  reading_ = true;
  changedWhileReading_ = false;
  for (auto* attribute = element->GetNode()->first_attribute(); attribute; attribute = attribute->next_attribute()) {
    SetStringForKeyPath(std::string(attribute->name(), attribute->name_size()),
                        std::string(attribute->value(), attribute->value_size()));
  }
  reading_ = false;
  if (changedWhileReading_ && PreferencesFileText(*this) != text) Write();
}

void DPreferences::Write() {
  // Without an identifier there is no file name: nothing is written.
  if (Identifier().empty()) return;
  const std::string path = Path();
  // Written beside the file and renamed over it, so that a crash, a kill or a full disk leaves
  // either the old file or the new one, never a part of one.
  if (DPath::WriteFileAtomically(path, PreferencesFileText(*this))) {
    writeFailureLogged_ = false;
    return;
  }
  if (!writeFailureLogged_) Log("Cannot write the preferences file %s", path.c_str());
  writeFailureLogged_ = true;
}

std::shared_ptr<DPreferences> DPrefs() {
  auto application = DAppIfCreated();
  return application ? application->Preferences() : nullptr;
}

}  // namespace Zell
