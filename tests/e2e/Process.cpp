/*
 * Starts programs with posix_spawnp and follows them to their end in two ways. RunCommand blocks:
 * it gathers both output streams through pipes until they close or the deadline passes, then
 * collects the exit status. ChildProcess leaves the program running with its output going to
 * files, and picks up the status later in Reap, which Running, Wait and Stop depend on. Both build
 * the child's variables with MergedEnvironment and decode the wait status with DecodeStatus, where
 * -1 stands for an end other than a normal exit.
 */
#include "e2e/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace tavrel::e2e {
namespace {

using ProcessClock = std::chrono::steady_clock;

// The child's environment: this process's, with the overrides applied.
std::vector<std::string> MergedEnvironment(const Environment& overrides) {
  std::map<std::string, std::string> merged;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string text(*entry);
    const auto equals = text.find('=');
    // Split at the first '=', so "A=b=c" gives the name "A" and the value "b=c". An entry without
    // '=' is dropped.
    if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : overrides) {
    // An empty string still sets the variable, as "NAME="; only nullopt removes it.
    if (value)
      merged[name] = *value;
    else
      merged.erase(name);
  }
  std::vector<std::string> result;
  for (const auto& [name, value] : merged) result.push_back(name + "=" + value);
  return result;
}

// The pointers lead into the strings' own buffers, so the vector must stay alive and unchanged
// until the spawn call returns. The closing nullptr marks the end of the list for exec.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // With "/bin:" the start after the colon equals the size, 5; the <= gives that last empty folder
  // its turn, tried as ".".
  while (start <= folders.size()) {
    const size_t end = folders.find(':', start);
    const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

std::string CommandText(const std::vector<std::string>& argv) {
  std::string text;
  for (const auto& word : argv) {
    if (!text.empty()) text += ' ';
    // An empty word is shown as '' so that it stays visible: {"echo", "", "a b"} becomes echo ''
    // 'a b'.
    const bool plain = !word.empty() && word.find_first_of(" \t'\"$\\") == std::string::npos;
    text += plain ? word : "'" + word + "'";
  }
  return text;
}

CommandResult RunCommand(const std::vector<std::string>& argv, const Environment& environment,
                         std::chrono::milliseconds timeout) {
  CommandResult result;
  if (argv.empty()) return result;
  int out[2], err[2];
  // Close-on-exec keeps the pipe ends out of programs that other threads start meanwhile; a stray
  // copy of a write end would hold back the end of file. The copies made by dup2 as 1 and 2 do not
  // carry the flag.
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Group 0 makes the child the leader of a new group whose id is its pid, which the kill(-pid)
  // below relies on.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<std::string> args = argv;
  std::vector<std::string> env = MergedEnvironment(environment);
  auto argp = Pointers(args);
  auto envp = Pointers(env);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0].c_str(), &actions, &attributes, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // Our own write ends have to go, or the reads would never see the end of file and each command
  // would last until its timeout.
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    close(out[0]);
    close(err[0]);
    // posix_spawnp returns the error number, so the message is made from that and not from errno.
    result.err = std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned);
    return result;
  }

  const auto deadline = ProcessClock::now() + timeout;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    // Worked out anew each round, so that a command that keeps writing cannot stretch its time.
    // Less than a whole millisecond left is cut to 0 and counts as timed out.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ProcessClock::now()).count();
    if (left <= 0) {
      result.timedOut = true;
      break;
    }
    if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (int n = 0; n < 2; ++n) {
      // A hang-up can arrive with data still in the pipe, so it leads to a read too; only a read
      // of 0 bytes or a real error closes the stream.
      if (fds[n].fd < 0 || !(fds[n].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t count = read(fds[n].fd, buffer, sizeof buffer);
      if (count > 0) {
        sinks[n]->append(buffer, static_cast<size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        close(fds[n].fd);
        // poll skips negative descriptors, and the clean-up after the loop sees that this one is
        // closed already.
        fds[n].fd = -1;
        --open;
      }
    }
  }
  for (auto& fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  // Reaches the command's children in its group too, and must come before waitpid, which would
  // otherwise block for as long as the hung command lives.
  if (result.timedOut) kill(-pid, SIGKILL);
  int status = 0;
  // The pipes closed: the command has ended or is ending; a hung one was killed above.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.code = result.timedOut ? -1 : DecodeStatus(status);
  return result;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Options& options) {
  if (argv.empty()) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const std::string log = options.logFile.empty() ? std::string("/dev/null") : options.logFile;
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // The file actions run in this order: descriptor 1 is already the log when 2 is copied from it,
  // and both then share one file offset.
  if (options.errorFile.empty())
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, options.errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // The copy is inherited even when the original descriptor is marked close-on-exec.
  if (options.passedFd >= 0 && options.passedFdNumber >= 0)
    posix_spawn_file_actions_adddup2(&actions, options.passedFd, options.passedFdNumber);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (options.ownProcessGroup) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  std::vector<std::string> args = argv;
  std::vector<std::string> env = MergedEnvironment(options.environment);
  auto argp = Pointers(args);
  auto envp = Pointers(env);
  pid_t pid = 0;
  // After a failed start pid_ stays 0, which the other methods take as having no child.
  if (posix_spawnp(&pid, argv[0].c_str(), &actions, &attributes, argp.data(), envp.data()) == 0) {
    pid_ = pid;
    group_ = options.ownProcessGroup;
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
}

ChildProcess::~ChildProcess() { Stop(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept { *this = std::move(other); }

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this == &other) return *this;
  // The program held so far is ended before its pid is overwritten, as nothing could stop or reap
  // it afterwards.
  Stop();
  pid_ = other.pid_;
  group_ = other.group_;
  status_ = other.status_;
  // Without this the source's destructor would stop the program that has just moved here.
  other.pid_ = 0;
  other.status_.reset();
  return *this;
}

void ChildProcess::Reap(bool block) {
  // A child can be reaped only once, and its pid may then be given to another process; a kept
  // status_ therefore rules out a second waitpid.
  if (pid_ <= 0 || status_) return;
  int status = 0;
  pid_t done;
  do {
    done = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  // With WNOHANG a child that still runs gives 0, which matches neither case and leaves status_
  // empty.
  if (done == pid_) status_ = DecodeStatus(status);
  if (done < 0) status_ = -1;  // not our child any more
}

bool ChildProcess::Running() {
  Reap(false);
  return pid_ > 0 && !status_;
}

// Polls every 10 ms, as waitpid has no timeout of its own. A timeout of 0 makes a single check,
// and an object without a child returns nullopt at once.
std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = ProcessClock::now() + timeout;
  while (Running()) {
    if (ProcessClock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

std::optional<int> ChildProcess::Stop() {
  if (pid_ <= 0) return status_;
  if (Running()) {
    // A negative pid addresses the whole process group. Running has just found the child not yet
    // reaped, so the number still belongs to it.
    kill(group_ ? -pid_ : pid_, SIGTERM);
    if (!Wait(std::chrono::seconds(1))) {
      kill(group_ ? -pid_ : pid_, SIGKILL);
      // This wait can block because SIGKILL cannot be caught or ignored; it also leaves no zombie
      // behind.
      Reap(true);
    }
  }
  return status_;
}

}  // namespace tavrel::e2e
