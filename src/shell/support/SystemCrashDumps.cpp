#include "SystemCrashDumps.h"

#include <QStandardPaths>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <utility>

#include "core/util/Localize.h"

namespace {

// One stored dump of the program: its file, crash time and size.
struct StoredDump {
  std::string path;
  std::uint64_t time = 0;
  std::uintmax_t bytes = 0;
};

// The note's sentences joined by a space.
void AddSentence(std::string& note, const std::string& sentence) {
  if (!note.empty()) note += ' ';
  note += sentence;
}

}  // namespace

std::optional<std::uint64_t> SystemCrashDumps::CrashTime(const std::string& filename) {
  // The name's fields are separated by dots; systemd-coredump escapes a dot of the command's name.
  std::vector<std::string> fields;
  std::istringstream parts(filename);
  for (std::string field; std::getline(parts, field, '.');) fields.push_back(field);
  if (fields.size() < 6 || fields[0] != "core") return std::nullopt;
  const std::string& time = fields[5];
  if (time.empty() || time.size() > 19 ||
      !std::all_of(time.begin(), time.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoull(time);
}

SystemCrashDumps::Found SystemCrashDumps::Collect(const std::string& root, const Runner& run,
                                                  const std::string& program, unsigned uid, const std::string& name) {
  Found found;
  if (QStandardPaths::findExecutable(QString::fromLatin1(kProgram)).isEmpty() || !run) {
    found.note = Zell::Localize("This system keeps no crash dumps: systemd-coredump is not installed.");
    return found;
  }
  // The stored file of each dump of this program and this user (an absolute path matches the
  // program's path; fields of different names must all match).
  const std::optional<std::string> listing =
      program.empty() ? std::nullopt
                      : run({kProgram, "--no-pager", "--quiet", "--no-legend", "--field=COREDUMP_FILENAME", "list",
                             program, "COREDUMP_UID=" + std::to_string(uid)});
  if (!listing) {
    found.note = Zell::Localize("The system's crash dumps could not be listed.");
    return found;
  }

  const std::filesystem::path folder = std::filesystem::path(root + kFolder).lexically_normal();
  std::vector<StoredDump> dumps;
  std::set<std::string> seen;
  int unreadable = 0;
  std::istringstream lines(*listing);
  for (std::string line; std::getline(lines, line);) {
    const std::filesystem::path path = std::filesystem::path(line).lexically_normal();
    const std::string filename = path.filename().string();
    const auto time = CrashTime(filename);
    if (!path.is_absolute() || path.parent_path() != folder || !time || !seen.insert(path.string()).second) continue;
    struct stat status {};
    // Gone (the system removes old dumps), a link or something other than a file: passed over.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    if (::access(path.c_str(), R_OK) != 0) {
      ++unreadable;
      continue;
    }
    dumps.push_back({path.string(), *time, static_cast<std::uintmax_t>(status.st_size)});
  }
  std::stable_sort(dumps.begin(), dumps.end(),
                   [](const StoredDump& a, const StoredDump& b) { return a.time > b.time; });

  std::uintmax_t bytes = 0;
  int leftOut = 0;
  for (const StoredDump& dump : dumps) {
    if (found.paths.size() >= kMostDumps || dump.bytes > kMostBytes - bytes) {
      ++leftOut;
      continue;
    }
    bytes += dump.bytes;
    found.paths.push_back(dump.path);
  }

  if (found.paths.empty() && unreadable == 0 && leftOut == 0)
    AddSentence(found.note, Zell::Localize("The system keeps no crash dumps of %1.", {name}));
  if (leftOut > 0)
    AddSentence(found.note,
                Zell::LocalizeFormat("%1$d more crash dumps left out: the newest %2$d are taken, up to %3$d MB.",
                                     leftOut, int(kMostDumps), int(kMostBytes >> 20)));
  if (unreadable > 0)
    AddSentence(found.note, Zell::LocalizeFormat("%1$d of the system's crash dumps cannot be read.", unreadable));
  return found;
}
