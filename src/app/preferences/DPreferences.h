#pragma once
// The application's settings object with its file: it reads
// "$XDG_CONFIG_HOME/Quillmarsh/<PathName or Name>/<Identifier>.xml" when initialised and rewrites
// the whole file after every change, so nothing is saved at exit. Created by the application
// controller at start-up and held by the application and the controller. UI thread only.

#include <memory>
#include <string>

#include "app/preferences/DPreferencesXp.h"

namespace Zell {

class DPreferences : public DPreferencesXp {
 public:
  // The object model's initialisation, then the file is read.
  void Init() override;
  // Every setting back to not set (each set one rewrites the file), then the application's
  // dictionary, the mirror, is emptied.
  void Clear() override;
  // The object model's notification, the mirror entry, then the file is rewritten.
  void DidChangeProperty(const DProperty& property) override;

  // The configuration folder of the user: $XDG_CONFIG_HOME when it is an absolute path, else
  // ~/.config.
  static std::string ConfigurationFolder();

 private:
  // The application's "Identifier"; empty without an application.
  static std::string Identifier();
  // The full path of the file; its folder is created when missing.
  std::string Path();
  void Read();
  void Write();

  bool reading_ = false;  // writes are held back while the file is applied
  bool changedWhileReading_ = false;
  bool writeFailureLogged_ = false;
};

// The application's preferences object; empty until the application controller has created it
// (and without an application).
std::shared_ptr<DPreferences> DPrefs();

}  // namespace Zell
