#pragma once
// What the shell's tests share: the one application of the process, named as the product and with
// its settings in a folder of its own, so no test reads or writes the user's settings.

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DWindowController.h"
#include "app/document/DDocument.h"
#include "app/resources/DAppResources.h"
#include "shell/SAppController.h"
#include "views/view/DStandardViewTypes.h"
#include "support/TemporaryFolder.h"

namespace tavrel::test {

// The configuration folder every test of the process uses; made on first use.
inline const TemporaryFolder& ConfigurationRoot() {
  static TemporaryFolder* root = new TemporaryFolder("tavrel-shell");
  return *root;
}

// The application, named as the product, with XDG_CONFIG_HOME in the test's own folder and the
// product's resource folders, copied beside the test program, in its registry.
inline std::shared_ptr<Zell::DApplication> ProductApplication() {
  setenv("XDG_CONFIG_HOME", ConfigurationRoot().Path().c_str(), 1);
  // As the program's entry point does; the types are registered again in case an earlier test made
  // the application before.
  Zell::DStandardViewTypes::Install();
  Zell::DStandardViewTypes::Register();
  auto application = Zell::DApp();
  application->name_ = std::string(SAppController::kProductName);
  application->identifier_ = std::string(SAppController::kIdentifier);
  auto resources = application->Resources();
  if (resources && resources->Directories().empty()) {
    const std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    resources->AddDirectory(folder + "/xml");
    resources->AddDirectory(folder + "/images");
  }
  return application;
}

// Closes every document's player as the user does (a player's window stays registered with the
// application until then) and removes the documents from the application.
inline void CloseDocuments() {
  auto application = Zell::DApp();
  for (const auto& document : application->Documents())
    if (const auto player = document->mainWindowController_()) player->TryToClose();
  for (const auto& document : application->Documents()) application->RemoveDocument(document);
}

// Where the product's settings file lies in that folder.
inline std::string PreferencesRelativePath() {
  return std::string("Quillmarsh/") + SAppController::kProductName + "/" + SAppController::kIdentifier + ".xml";
}
inline std::string PreferencesFile() { return ConfigurationRoot().At(PreferencesRelativePath()); }

// An alert as the user saw it.
struct SeenAlert {
  std::string title, message, informative;
  std::vector<std::string> buttons;
};

// Reads the alert's texts and buttons, then presses the button titled `press`, or the first when
// none has that title; an alert without buttons is dismissed.
inline SeenAlert AnswerAlert(QDialog& dialog, const std::string& press = {}) {
  SeenAlert seen;
  seen.title = dialog.windowTitle().toStdString();
  if (auto* label = dialog.findChild<QLabel*>("Message1")) seen.message = label->text().toStdString();
  if (auto* label = dialog.findChild<QLabel*>("Message2")) seen.informative = label->text().toStdString();
  QPushButton* chosen = nullptr;
  for (int n = 1;; ++n) {
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("Button%1").arg(n));
    if (!button) break;
    seen.buttons.push_back(button->text().toStdString());
    if (!chosen || button->text().toStdString() == press) chosen = button;
  }
  if (chosen)
    chosen->click();
  else
    dialog.reject();
  return seen;
}

}  // namespace tavrel::test
