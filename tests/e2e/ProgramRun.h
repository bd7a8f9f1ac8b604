#pragma once
// The real program under test: the built `tavrel` executable started with file arguments on a test's
// X server, with a fresh HOME (and XDG folders inside it), no session bus, QT_QPA_PLATFORM=xcb and the
// run's sound server. Its output goes to program.log in the screenshot folder. Stopped with the
// object. One thread at a time.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "e2e/Process.h"

namespace tavrel::e2e {

class PulseServer;
class XSession;

class ProgramRun {
 public:
  ProgramRun(const XSession& session, const PulseServer& pulse, const std::vector<std::string>& arguments);
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  pid_t Pid() const { return process_.Pid(); }
  bool Running() { return process_.Running(); }
  // Its exit status once it has ended within the time.
  std::optional<int> Wait(std::chrono::milliseconds timeout) { return process_.Wait(timeout); }
  // Ends it (SIGTERM, then SIGKILL).
  void Stop() { process_.Stop(); }
  const std::string& LogFile() const { return logFile_; }
  // The fresh home folder it runs with.
  const std::string& Home() const { return home_; }
  // The environment it was started with, for a second launch into the same session (the hand-over).
  const Environment& ProgramEnvironment() const { return environment_; }

 private:
  std::string home_;
  std::string logFile_;
  Environment environment_;
  ChildProcess process_;
};

// The fresh, private environment of one run of the application: HOME, the XDG folders, DISPLAY, the
// xcb platform, the sound server; no session bus. The folders are made under `home`.
Environment ApplicationEnvironment(const std::string& home, const XSession& session, const PulseServer& pulse);

}  // namespace tavrel::e2e
