#pragma once
// The support-documents window's controller, portable half: the texts that describe the program and
// the computer for a support case (collected once, when the window opens), the files to put beside
// them, the case number, and the archive command that writes everything into one folder, copies it
// to the desktop and reveals it there. The collectors that read the system and the writer of the
// archive belong to SSupportDocumentsController. Nothing is sent anywhere. UI thread only,
// synchronously.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/controller/DAppController.h"
#include "app/controller/DWindowController.h"
#include "app/workspace/DFile.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVectorT.h"
#include "core/util/DDataController.h"
#include "views/images/DImageXp.h"

class SSupportDocumentsControllerXp : public Zell::DWindowController {
 public:
  static constexpr const char* kTemplateName = "SupportDocumentsWindow";
  static constexpr const char* kArchiveCommand = "cmd_archive_support_documents";
  // The window's own commands on the other files: the open panel that adds some, and the removal of
  // those selected in the list.
  static constexpr const char* kAddFilesCommand = "cmd_add_support_files";
  static constexpr const char* kRemoveFilesCommand = "cmd_remove_support_files";
  // The template's view that takes dropped files: the whole content of the window.
  static constexpr const char* kDropViewName = "Content";
  static constexpr const char* kOtherFilesToCollect = "OtherFilesToCollect";
  static constexpr const char* kOtherFilesController = "OtherFilesController";
  static constexpr const char* kApplicationProfile = "ApplicationProfile";
  static constexpr const char* kSystemProfile = "SystemProfile";
  static constexpr const char* kSystemLog = "SystemLog";
  static constexpr const char* kConsoleLog = "ConsoleLog";
  static constexpr const char* kScreenshot = "Screenshot";
  static constexpr const char* kPreferences = "Preferences";
  static constexpr const char* kSelectedCrashReport = "SelectedCrashReport";
  static constexpr const char* kSelectedOtherFile = "SelectedOtherFile";
  static constexpr const char* kCaseNumber = "CaseNumber";
  static constexpr const char* kBusy = "Busy";
  static constexpr const char* kCrashReportsController = "CrashReportsController";
  static constexpr const char* kCrashReports = "CrashReports";
  static constexpr const char* kCollectingSystemLog = "CollectingSystemLog";
  static constexpr const char* kCollectingSystemProfile = "CollectingSystemProfile";
  static constexpr const char* kCollectingConsoleLog = "CollectingConsoleLog";
  static constexpr const char* kCollectingFiles = "CollectingFiles";
  static constexpr const char* kArchivePath = "ArchivePath";

  SSupportDocumentsControllerXp();
  ~SSupportDocumentsControllerXp() override;

  // The collecting flags false, and a list controller for each of the two file lists.
  void Init() override;
  // The "SupportDocumentsWindow" template, centred once loaded, files dropped on it added to the
  // other files, and the commands: the archive, then the copy to the desktop (also when the archive
  // could not be made, whose copy then fails with an alert of its own); adding files through the
  // open panel; removing the selected ones.
  void LoadWindow() override;
  // The base, then the window's views bound ("^") to this controller.
  void SetWindow(std::shared_ptr<Zell::DWindowBase> window) override;
  // A new list controller for each new file list; "Busy" follows the collecting flags.
  void DidChangeProperty(const Zell::DProperty& property) override;

  // Shows the window (when there is one), then runs every collector in turn, with "Busy" true
  // until the last has ended.
  virtual void CollectAll();
  // Writes the archive folder and sets "ArchivePath"; true when the folder was made and filled (a
  // failed copy of one of the files is reported by its alert only). Nothing here.
  virtual bool CreateFileArchive();
  // Copies the archive folder of "ArchivePath" to the desktop, entry by entry, then reveals the copy
  // and closes the window; true then. A failure is shown, naming the archive folder when there is
  // one, and the window stays. Never follows a link planted at a name it writes.
  virtual bool ArchiveAndReveal();
  // "Name: ", "Identifier: " and, with an application controller, "Version: " lines.
  virtual void CollectApplicationProfile();
  virtual void CollectSystemProfile() = 0;
  virtual void CollectSystemLog() = 0;
  virtual void CollectConsoleLog() = 0;
  virtual void CollectScreenshot() = 0;
  // The preferences object as XML text; left as it was without one.
  virtual void CollectPreferences();
  virtual void CollectCrashReports() = 0;
  // The line ending of every collected text.
  virtual std::string LineEnding() const { return "\n"; }

  // Appends to "OtherFilesToCollect", in one change of the whole list, every path that names a
  // regular file (a link to one counts) and is not on the list yet; folders, other special files,
  // missing paths and repeats are passed over. The number of files added.
  int AddOtherFiles(const std::vector<std::string>& paths);
  // Takes the files selected in the list of "OtherFilesController" off "OtherFilesToCollect".
  void RemoveSelectedOtherFiles();
  // The several-files open panel; the files chosen are added.
  void ChooseOtherFiles();

  // The base name B of an archive: the application's name, the case number and the date and time,
  // with every character but ASCII letters, digits, ".", " " and "-" removed.
  static std::string ArchiveBaseName(const std::string& name, const std::string& caseNumber,
                                     const std::string& dateAndTime);
  static bool IsUnsafeCharacter(char character);

  // The application controller described (its version) and whose preferences are collected: the
  // one given, else the application's.
  void SetAppController(std::weak_ptr<Zell::DAppController> controller) { appController_ = std::move(controller); }
  std::shared_ptr<Zell::DAppController> AppController() const;

  Zell::DPropertyVectorT<Zell::DFile> otherFilesToCollect_{this, kOtherFilesToCollect};
  Zell::DPropertyObjectT<Zell::DDataController> otherFilesController_{this, kOtherFilesController};
  Zell::DPropertyT<std::string> applicationProfile_{this, kApplicationProfile};
  Zell::DPropertyT<std::string> systemProfile_{this, kSystemProfile};
  Zell::DPropertyT<std::string> systemLog_{this, kSystemLog};
  Zell::DPropertyT<std::string> consoleLog_{this, kConsoleLog};
  // For the window; the screenshot goes straight into the archive.
  Zell::DPropertyObjectT<Zell::DImageXp> screenshot_{this, kScreenshot};
  Zell::DPropertyT<std::string> preferences_{this, kPreferences};
  // The window's list selections; not read here.
  Zell::DPropertyT<std::string> selectedCrashReport_{this, kSelectedCrashReport};
  Zell::DPropertyT<std::string> selectedOtherFile_{this, kSelectedOtherFile};
  Zell::DPropertyT<std::string> caseNumber_{this, kCaseNumber};
  Zell::DPropertyT<bool> busy_{this, kBusy, false};
  Zell::DPropertyObjectT<Zell::DDataController> crashReportsController_{this, kCrashReportsController};
  Zell::DPropertyVectorT<Zell::DFile> crashReports_{this, kCrashReports};
  Zell::DPropertyT<bool> collectingSystemLog_{this, kCollectingSystemLog};
  Zell::DPropertyT<bool> collectingSystemProfile_{this, kCollectingSystemProfile};
  Zell::DPropertyT<bool> collectingConsoleLog_{this, kCollectingConsoleLog};
  // Counted in "Busy"; nothing sets it yet.
  Zell::DPropertyT<bool> collectingFiles_{this, kCollectingFiles};
  // The archive folder last written.
  Zell::DPropertyT<std::string> archivePath_{this, kArchivePath};

 private:
  std::weak_ptr<Zell::DAppController> appController_;
  // A list controller holding the files in order.
  static std::shared_ptr<Zell::DDataController> ListOf(const std::vector<std::shared_ptr<Zell::DFile>>& files);
  // Adds the files of the drop the view is receiving, accepting the drop when one was added.
  void TakeDrop(const std::shared_ptr<Zell::DObject>& view);
};
