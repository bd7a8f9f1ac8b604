#pragma once
// The support-documents controller on Linux: the system profile from /etc/os-release, /proc, /sys
// and lspci; the newest entries of the system and the user journal; the program's crash dumps that
// systemd-coredump keeps and those put by hand in the "CrashDumps" folder of the XDG state folder;
// the primary screen as a BMP; and the archive writer, which puts everything into a fresh folder of
// ours (mode 0700) in the temporary folder. Programs run with fixed argument vectors, never through
// a shell. UI thread only.

#include <optional>
#include <string>
#include <vector>

#include "SSupportDocumentsControllerXp.h"
#include "SystemCrashDumps.h"

class SupportFolder;

class SSupportDocumentsController : public SSupportDocumentsControllerXp {
 public:
  // The newest journal entries each log holds, at most.
  static constexpr int kLogEntries = 499;
  static constexpr const char* kCrashDumpsFolder = "CrashDumps";
  // What the window says of the system's crash dumps when it keeps none of this program, or some
  // were left out; "" otherwise.
  static constexpr const char* kCrashReportsNote = "CrashReportsNote";

  // Where the collectors read and the archive is written; tests replace them.
  struct Sources {
    using Runner = SystemCrashDumps::Runner;
    // Put before /etc, /proc, /sys and the system's crash dump folder ("" reads the system's own).
    std::string root;
    // Runs the program (the first element, looked up in PATH) with the rest as its arguments and
    // gives its standard output; none when it could not run, failed or took too long.
    Runner run;
    // The folder the archive's own folder is made in ("": the user's temporary folder).
    std::string temporaryFolder;
  };
  // Returns the sources in force before.
  static Sources SetSources(Sources sources);
  static Sources CurrentSources();
  // The program run as the sources' default: at most 10 s, standard error discarded.
  static std::optional<std::string> RunProgram(const std::vector<std::string>& arguments);

  // The base's lines, then "Path: " and the program file.
  void CollectApplicationProfile() override;
  // The report of the system's files and lspci, in groups and sections.
  void CollectSystemProfile() override;
  // The newest entries of the system journal, newest first; empty without one.
  void CollectSystemLog() override;
  // The same of the user's journal.
  void CollectConsoleLog() override;
  // Nothing: the screen is grabbed when the archive is written.
  void CollectScreenshot() override {}
  // The newest few of this program's dumps that systemd-coredump keeps (within a size in all), then
  // the files of the "CrashDumps" folder whose names begin with the application's name and are
  // longer than it; "CrashReportsNote" says when the system keeps none or some were left out.
  void CollectCrashReports() override;
  // The folder B + " Support Files" in a fresh folder of ours: the five texts, the screenshot, the
  // crash dumps and the other files. False (after the "Try again." alert) when the folder could not
  // be made; a failed copy is counted in its alert and the archive still counts as made.
  bool CreateFileArchive() override;
  // The base's copy to the desktop, then the staging copy made by CreateFileArchive is removed: it
  // holds the same private texts and is of no further use. When the copy failed it is kept, and the
  // alert names it.
  bool ArchiveAndReveal() override;

  // The local time in the C library's fixed form ("Wed Jan  2 02:03:55 1980"), "" when it cannot
  // be made.
  static std::string DateAndTimeString();
  // The XDG state folder ($XDG_STATE_HOME, else ~/.local/state); "" when unknown.
  static std::string StateFolder();
  // The running program's file; "" when unknown.
  static std::string ProgramPath();
  // The whole system profile text.
  std::string SystemProfileText() const;

  Zell::DPropertyT<std::string> crashReportsNote_{this, kCrashReportsNote};

 private:
  // The journal's newest entries as text; "" when journalctl fails.
  std::string JournalText(const char* which) const;
  // The primary screen as BMP bytes; empty when it cannot be grabbed.
  static std::string ScreenshotBytes();

  // The fresh folder of ours that holds the last archive; "" once removed.
  std::string stagingFolder_;
};
