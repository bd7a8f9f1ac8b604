#pragma once
// The support-documents controller on Linux: the system profile from /etc/os-release, /proc, /sys
// and lspci; the newest entries of the system and the user journal; the program's crash dumps in
// the "CrashDumps" folder of the XDG state folder; the primary screen as a BMP; and the archive
// writer, which puts everything into a fresh folder of ours (mode 0700) in the temporary folder.
// Programs run with fixed argument vectors, never through a shell. UI thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SSupportDocumentsControllerXp.h"

class SupportFolder;

class SSupportDocumentsController : public SSupportDocumentsControllerXp {
 public:
  // The newest journal entries each log holds.
  static constexpr int kLogEntries = 500;
  static constexpr const char* kCrashDumpsFolder = "CrashDumps";

  // Where the collectors read and the archive is written; tests replace them.
  struct Sources {
    using Runner = std::function<std::optional<std::string>(const std::vector<std::string>&)>;
    // Put before /etc, /proc and /sys ("" reads the system's own).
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
  // The files of the "CrashDumps" folder whose names begin with the application's name and are
  // longer than it.
  void CollectCrashReports() override;
  // The folder B + " Support Files" in a fresh folder of ours: the five texts, the screenshot, the
  // crash dumps and the other files. False (after the "Try again." alert) when the folder could not
  // be made; a failed copy is counted in its alert and the archive still counts as made.
  bool CreateFileArchive() override;
  // The base's copy to the desktop, then the staging copy made by CreateFileArchive is removed: it
  // holds the same private texts and is of no further use.
  void ArchiveAndReveal() override;

  // The local time in the C library's fixed form ("Wed Jan  2 02:03:55 1980"), "" when it cannot
  // be made.
  static std::string DateAndTimeString();
  // The XDG state folder ($XDG_STATE_HOME, else ~/.local/state); "" when unknown.
  static std::string StateFolder();
  // The whole system profile text.
  std::string SystemProfileText() const;

 private:
  // The journal's newest entries as text; "" when journalctl fails.
  std::string JournalText(const char* which) const;
  // The primary screen as BMP bytes; empty when it cannot be grabbed.
  static std::string ScreenshotBytes();

  // The fresh folder of ours that holds the last archive; "" once removed.
  std::string stagingFolder_;
};
