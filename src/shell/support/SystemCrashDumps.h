#pragma once
// The crash dumps of this program that the system keeps (systemd-coredump): coredumpctl names the
// stored dump files of the program's own path and of this user, and the newest few of those that are
// regular files of the system's dump folder are taken, up to a size in all. Listed paths elsewhere,
// links and other special files are passed over, so nothing a journal entry names leads outside
// that folder. When none is taken, or some are left out, a note for the window says why. The
// program is run with a fixed argument vector, never through a shell. UI thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class SystemCrashDumps {
 public:
  // Where systemd-coredump stores the dump files.
  static constexpr const char* kFolder = "/var/lib/systemd/coredump";
  static constexpr const char* kProgram = "coredumpctl";
  // The newest dumps taken, and their size in all: a dump of a media player may hold hundreds of
  // megabytes of decoded pictures.
  static constexpr size_t kMostDumps = 3;
  static constexpr std::uintmax_t kMostBytes = std::uintmax_t(256) << 20;

  // Runs the program (the first element, looked up in PATH) with the rest as its arguments and gives
  // its standard output; none when it could not run or failed.
  using Runner = std::function<std::optional<std::string>(const std::vector<std::string>&)>;

  struct Found {
    // The dump files taken, newest first.
    std::vector<std::string> paths;
    // What the window says of them; "" when every dump of the program is taken.
    std::string note;
  };

  // The dumps of the program at `program` run by the user `uid`; `root` is put before the system's
  // folder ("" for the system's own) and `name` is the program's name as the note gives it.
  static Found Collect(const std::string& root, const Runner& run, const std::string& program, unsigned uid,
                       const std::string& name);
  // The crash time systemd-coredump puts in a dump file's name (core.COMM.UID.BOOT.PID.MICROSECONDS
  // and a compression suffix), in microseconds since 1970; none for another name.
  static std::optional<std::uint64_t> CrashTime(const std::string& filename);
};
