#pragma once
// Child processes of the end-to-end tests: commands run to their end with their output read back,
// and background programs (the X server, the window manager, the player, the sound recorder) that
// end with the object. Every wait is bounded. Any thread may use its own objects.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavrel::e2e {

// Variables set (or, with a value of nullopt, removed) on top of this process's environment.
using Environment = std::map<std::string, std::optional<std::string>>;

struct CommandResult {
  // The exit status; -1 when the command could not start, was killed or ran past its time.
  int code = -1;
  bool timedOut = false;
  std::string out;
  std::string err;
  bool Ok() const { return code == 0; }
};

// Runs argv[0] (looked up in PATH) to its end, at most `timeout`, reading its standard output and
// error; standard input is /dev/null.
CommandResult RunCommand(const std::vector<std::string>& argv, const Environment& environment = {},
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A program running in the background; stopped (SIGTERM, then SIGKILL after a second) when the
// object goes. Its output goes to a file (or /dev/null).
class ChildProcess {
 public:
  struct Options {
    Environment environment;
    // Standard output and error, appended; /dev/null when empty.
    std::string logFile;
    // Standard error apart from the output, appended, when set.
    std::string errorFile;
    // A descriptor of this process handed to the child under the number `passedFdNumber`.
    int passedFd = -1;
    int passedFdNumber = -1;
    // Its own process group, so that stopping it reaches its children too.
    bool ownProcessGroup = true;
  };

  ChildProcess() = default;
  ChildProcess(const std::vector<std::string>& argv, const Options& options);
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // 0 when it could not start.
  pid_t Pid() const { return pid_; }
  bool Started() const { return pid_ > 0; }
  // False once it has ended (its status is then kept).
  bool Running();
  // Waits at most `timeout` for its end; its exit status, or nullopt while it still runs.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  // Asks it to end, then kills it; its exit status.
  std::optional<int> Stop();
  // The exit status once it has ended.
  std::optional<int> ExitStatus() const { return status_; }

 private:
  void Reap(bool block);

  pid_t pid_ = 0;
  bool group_ = false;
  std::optional<int> status_;
};

// Looks a program up in PATH; empty when missing.
std::string FindProgram(const std::string& name);

// A shell-safe rendering of a command line, for messages.
std::string CommandText(const std::vector<std::string>& argv);

}  // namespace tavrel::e2e
