/*
 * Runs the built program in a throwaway home folder. ApplicationEnvironment makes the folders and
 * the variables that point to them; the constructor keeps that environment for later launches and
 * hands it to a ChildProcess, which the destructor ends.
 */
#include "e2e/ProgramRun.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "e2e/SinkRecorder.h"
#include "e2e/XSession.h"

namespace tavrel::e2e {

Environment ApplicationEnvironment(const std::string& home, const XSession& session, const PulseServer& pulse) {
  Environment environment = session.DisplayEnvironment();
  environment["HOME"] = home;
  environment["XDG_CONFIG_HOME"] = home + "/.config";
  environment["XDG_CACHE_HOME"] = home + "/.cache";
  environment["XDG_DATA_HOME"] = home + "/.local/share";
  environment["XDG_RUNTIME_DIR"] = home + "/runtime";
  environment["QT_QPA_PLATFORM"] = "xcb";
  environment["PULSE_SERVER"] = pulse.Address();
  // No desktop's session bus or settings reach the program.
  environment["DBUS_SESSION_BUS_ADDRESS"] = std::nullopt;
  // nullopt makes MergedEnvironment drop the variable that this process would otherwise pass on.
  environment["WAYLAND_DISPLAY"] = std::nullopt;
  environment["XDG_CURRENT_DESKTOP"] = std::nullopt;
  environment["QT_QPA_PLATFORMTHEME"] = std::nullopt;
  std::error_code ignored;
  for (const char* folder : {"/.config", "/.cache", "/.local/share", "/runtime"})
    std::filesystem::create_directories(home + folder, ignored);
  // The runtime folder is meant for its owner alone, while create_directories leaves the mode to
  // the umask.
  chmod((home + "/runtime").c_str(), 0700);
  return environment;
}

ProgramRun::ProgramRun(const XSession& session, const PulseServer& pulse, const std::vector<std::string>& arguments) {
  char pattern[] = "/tmp/tavrel-e2e-home-XXXXXX";
  // Without a home nothing is started, and Pid() stays 0.
  if (!mkdtemp(pattern)) return;
  home_ = pattern;
  environment_ = ApplicationEnvironment(home_, session, pulse);
  logFile_ = session.ScreenshotFolder() + "/program.log";
  ChildProcess::Options options;
  options.environment = environment_;
  options.logFile = logFile_;
  std::vector<std::string> argv = {TAVREL_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  process_ = ChildProcess(argv, options);
}

ProgramRun::~ProgramRun() {
  // Comes first, since a program still running could write into the home while it is being
  // deleted.
  process_.Stop();
  std::error_code ignored;
  if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
}

}  // namespace tavrel::e2e
