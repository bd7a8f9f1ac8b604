// The single-instance hand-over between real processes of the probe program, each test with its own
// runtime folder. The tests wait on the probe's task log and on process exits, never on the clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/singleinstance/DHandOverProtocol.h"
#include "app/singleinstance/DInstanceLock.h"
#include "support/HostileXml.h"
#include "support/TemporaryFolder.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kHandOverIdentifier = "org.tavrel.tests.handover";
// Far above what any step needs; only a broken build waits this long.
constexpr auto kGenerous = 20s;

std::string ReadFile(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

// One started process; killed and reaped when the handle goes.
class Child {
 public:
  Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
        const std::string& outputPath, const std::string& errorPath, const std::string& folder = std::string()) {
    std::vector<char*> argv;
    std::vector<std::string> args = arguments;
    for (auto& argument : args) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = environment;
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ > 0) pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  }
  ~Child() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (pidfd_ >= 0) close(pidfd_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }
  bool Started() const { return pid_ > 0 && pidfd_ >= 0; }
  void Signal(int signal) const { kill(pid_, signal); }

  // The exit code (or 128 + the signal) once the process has ended within `timeout`.
  std::optional<int> WaitForExit(Clock::duration timeout) {
    if (status_) return status_;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd entry{pidfd_, POLLIN, 0};
      const int rc = poll(&entry, 1, static_cast<int>(std::max<long long>(left, 0)));
      if (rc < 0 && errno == EINTR) continue;
      if (rc <= 0) return std::nullopt;
      int status = 0;
      if (waitpid(pid_, &status, 0) != pid_) return std::nullopt;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
  }

 private:
  pid_t pid_ = -1;
  int pidfd_ = -1;
  std::optional<int> status_;
};

// Wakes whenever a file in the folder is written.
class FolderWatch {
 public:
  explicit FolderWatch(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO);
  }
  ~FolderWatch() {
    if (fd_ >= 0) close(fd_);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // True once `condition` holds, checked at the start and after every write, until `timeout`.
  bool WaitUntil(const std::function<bool()>& condition, Clock::duration timeout = kGenerous) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
      if (condition()) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd entry{fd_, POLLIN, 0};
      if (poll(&entry, 1, static_cast<int>(left)) > 0) {
        char buffer[4096];
        while (read(fd_, buffer, sizeof(buffer)) > 0) {
        }
      }
    }
  }

 private:
  int fd_;
};

// Counts the openings of one file of a folder.
class OpenCounter {
 public:
  OpenCounter(const std::string& folder, std::string name)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(std::move(name)) {
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
  }
  ~OpenCounter() {
    if (fd_ >= 0) close(fd_);
  }
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;

  // True once the file has been opened `count` times since construction.
  bool WaitForOpens(int count, Clock::duration timeout = kGenerous) {
    const auto deadline = Clock::now() + timeout;
    while (opens_ < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd entry{fd_, POLLIN, 0};
      if (poll(&entry, 1, static_cast<int>(left)) <= 0) continue;
      alignas(inotify_event) char buffer[4096];
      ssize_t length;
      while ((length = read(fd_, buffer, sizeof(buffer))) > 0) {
        for (char* at = buffer; at < buffer + length;) {
          auto* event = reinterpret_cast<inotify_event*>(at);
          if (event->len > 0 && name_ == event->name) ++opens_;
          at += sizeof(inotify_event) + event->len;
        }
      }
    }
    return true;
  }

 private:
  int fd_;
  std::string name_;
  int opens_ = 0;
};

class HandOverProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(runtime_.empty());
    ASSERT_FALSE(files_.empty());
    log_ = files_ + "/tasks.log";
    a_ = files_ + "/a.mov";
    c_ = files_ + "/c d.mov";
    std::ofstream(a_) << "a";
    std::ofstream(c_) << "c";
    watch_ = std::make_unique<FolderWatch>(files_);
  }
  // The children go before their folders do.
  void TearDown() override { children_.clear(); }

  std::vector<std::string> Environment() const {
    std::vector<std::string> environment;
    const std::vector<std::string> replaced{
        "XDG_RUNTIME_DIR=", "TMPDIR=", "TAVREL_PROBE_LOG=", "TAVREL_PROBE_LOG_LEVEL=", "QT_QPA_PLATFORM="};
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      if (std::none_of(replaced.begin(), replaced.end(),
                       [&](const std::string& name) { return text.rfind(name, 0) == 0; }))
        environment.push_back(text);
    }
    if (!xdgRuntime_.empty()) environment.push_back("XDG_RUNTIME_DIR=" + xdgRuntime_);
    environment.push_back("TMPDIR=" + files_);
    environment.push_back("TAVREL_PROBE_LOG=" + log_);
    environment.push_back("TAVREL_PROBE_LOG_LEVEL=" + std::to_string(logLevel_));
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    return environment;
  }

  // Starts the probe with `arguments`; its standard error goes to "<files>/stderr-<n>".
  // Relative arguments name files in `folder` when one is given.
  Child& Launch(const std::vector<std::string>& arguments = {}, const std::string& folder = std::string()) {
    std::vector<std::string> argv{TAVREL_HANDOVER_PROBE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Spawn(argv, folder);
  }
  Child& Spawn(const std::vector<std::string>& argv, const std::string& folder = std::string()) {
    children_.push_back(std::make_unique<Child>(argv, Environment(), OutputPath(children_.size()),
                                                ErrorPath(children_.size()), folder));
    EXPECT_TRUE(children_.back()->Started());
    return *children_.back();
  }
  std::string OutputPath(std::size_t index) const { return files_ + "/stdout-" + std::to_string(index); }
  std::string ErrorPath(std::size_t index) const { return files_ + "/stderr-" + std::to_string(index); }
  std::string ErrorText(const Child& child) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
      if (children_[i].get() == &child) return ReadFile(ErrorPath(i));
    return std::string();
  }
  std::string OutputText(const Child& child) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
      if (children_[i].get() == &child) return ReadFile(OutputPath(i));
    return std::string();
  }

  // The events the process logged, in order, without its pid.
  std::vector<std::string> Events(const Child& child) const {
    std::vector<std::string> events;
    std::istringstream lines(ReadFile(log_));
    const std::string prefix = std::to_string(child.Pid()) + " ";
    for (std::string line; std::getline(lines, line);)
      if (line.rfind(prefix, 0) == 0) events.push_back(line.substr(prefix.size()));
    return events;
  }
  bool HasEvent(const Child& child, const std::string& event) const {
    const auto events = Events(child);
    return std::find(events.begin(), events.end(), event) != events.end();
  }

  // A first instance that has started its loop, so it serves the socket.
  Child& LaunchFirst(const std::vector<std::string>& arguments = {}) {
    Child& first = Launch(arguments);
    EXPECT_TRUE(watch_->WaitUntil([&] { return HasEvent(first, "first"); })) << ErrorText(first);
    return first;
  }

  std::string Folder() const { return xdgRuntime_.empty() ? runtime_ : xdgRuntime_; }
  std::string SocketPath() const {
    return Folder() + "/" + Zell::DHandOverProtocol::SocketFileName(kHandOverIdentifier);
  }
  std::string LockPath() const { return Folder() + "/" + Zell::DHandOverProtocol::LockFileName(kHandOverIdentifier); }

  tavrel::test::TemporaryFolder runtimeFolder_{"tavrel-runtime"};  // mkdtemp: mode 0700
  tavrel::test::TemporaryFolder filesFolder_{"tavrel-files"};
  std::string runtime_ = runtimeFolder_.Path();
  std::string xdgRuntime_;  // XDG_RUNTIME_DIR of the launches; none when empty
  std::string files_ = filesFolder_.Path();
  std::string log_;
  std::string a_;
  std::string c_;
  int logLevel_ = 0;
  std::unique_ptr<FolderWatch> watch_;
  std::vector<std::unique_ptr<Child>> children_;
};

// Most tests run in the private folder named by XDG_RUNTIME_DIR.
class HandOverProcessXdgTest : public HandOverProcessTest {
 protected:
  void SetUp() override {
    HandOverProcessTest::SetUp();
    xdgRuntime_ = runtime_;
  }
};

// A bare client of the first instance's socket: sends `bytes` and returns its one-byte answer, or -1
// when the connection ended without one.
int SendRawBytes(const std::string& socketPath, const std::string& bytes) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -2;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -2;
  }
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // a refusing receiver may close early
    sent += static_cast<std::size_t>(n);
  }
  unsigned char answer = 0;
  pollfd entry{fd, POLLIN, 0};
  const int result = (poll(&entry, 1, 20000) == 1 && recv(fd, &answer, 1, 0) == 1) ? answer : -1;
  close(fd);
  return result;
}

std::string Header(std::uint32_t size) {
  const auto header = Zell::DHandOverProtocol::EncodeHeader(Zell::DHandOverProtocol::kXmlTag, size);
  return std::string(header.begin(), header.end());
}

// A valid task list of exactly `size` bytes: one Open of `path`, padded by an element nobody handles.
std::string TasksOfSize(std::size_t size, const std::string& path) {
  const std::string head = "<Tasks><Open>" + path + "</Open><Pad>";
  const std::string tail = "</Pad></Tasks>";
  return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

TEST_F(HandOverProcessXdgTest, SecondLaunchHandsOverExistingPathsInOrderThenActivate) {
  Child& first = LaunchFirst();
  Child& second = Launch({a_, files_ + "/missing.mov", c_});
  // Exit code 0 says it handed over within its own 5 s budget; the wait allows for a loaded machine.
  EXPECT_EQ(second.WaitForExit(kGenerous), 0) << ErrorText(second);
  ASSERT_TRUE(watch_->WaitUntil([&] { return HasEvent(first, "Activate"); })) << ErrorText(first);
  EXPECT_EQ(Events(first), (std::vector<std::string>{"first", "Open " + a_, "Open " + c_, "Activate"}));
  EXPECT_TRUE(Events(second).empty());
  EXPECT_EQ(first.WaitForExit(0s), std::nullopt);  // still running
}

// Files named like Qt's options, and a name that is not UTF-8, open in the first instance: from its
// own command line and through the hand-over.
TEST_F(HandOverProcessXdgTest, EveryFileNameOpensByteForByteLocallyAndThroughTheHandOver) {
  const std::string latin = files_ + "/caf\xe9.mov";
  for (const std::string& path : {latin, files_ + "/-reverse", files_ + "/-session"}) std::ofstream(path) << "x";
  Child& first = LaunchFirst({latin});
  ASSERT_TRUE(watch_->WaitUntil([&] { return HasEvent(first, "Open " + latin); })) << ErrorText(first);
  Child& second = Launch({"-reverse", "-session", "a.mov", "caf\xe9.mov"}, files_);
  EXPECT_EQ(second.WaitForExit(kGenerous), 0) << ErrorText(second);
  ASSERT_TRUE(watch_->WaitUntil([&] { return HasEvent(first, "Activate"); })) << ErrorText(first);
  EXPECT_EQ(Events(first),
            (std::vector<std::string>{"first", "Open " + latin, "Open " + files_ + "/-reverse",
                                      "Open " + files_ + "/-session", "Open " + a_, "Open " + latin, "Activate"}));
}

TEST_F(HandOverProcessXdgTest, SecondLaunchWithoutArgumentsOnlyActivates) {
  Child& first = LaunchFirst({a_});
  ASSERT_TRUE(watch_->WaitUntil([&] { return HasEvent(first, "Open " + a_); }));
  Child& second = Launch();
  EXPECT_EQ(second.WaitForExit(kGenerous), 0) << ErrorText(second);
  ASSERT_TRUE(watch_->WaitUntil([&] { return HasEvent(first, "Activate"); }));
  // The launch comes before the tasks of its own command line.
  EXPECT_EQ(Events(first), (std::vector<std::string>{"first", "Open " + a_, "Activate"}));
}

TEST_F(HandOverProcessXdgTest, FramingLimitsAndBadPayloadsLeaveTheFirstInstanceRunning) {
  logLevel_ = 1;
  Child& first = LaunchFirst();
  const std::string largest = TasksOfSize(Zell::DHandOverProtocol::kMaxPayloadSize, "/exactly/the/limit");
  ASSERT_EQ(largest.size(), 524288u);
  EXPECT_EQ(SendRawBytes(SocketPath(), Header(524288) + largest), 1);
  // Refused from the header alone, before any of the payload is read.
  EXPECT_EQ(SendRawBytes(SocketPath(), Header(524289)), 0);
  EXPECT_EQ(SendRawBytes(SocketPath(), Header(0)), 0);
  const std::string notXml = "this is <not xml";
  EXPECT_EQ(SendRawBytes(SocketPath(), Header(static_cast<std::uint32_t>(notXml.size())) + notXml), 0);
  // Nested far beyond the parser's stack, behind a document type: refused, not a crash.
  EXPECT_EQ(SendRawBytes(SocketPath(), Zell::DHandOverProtocol::Frame(tavrel::test::DoctypeHiddenNesting())), 0);
  // Still serving: a last hand-over is performed, and nothing else was.
  EXPECT_EQ(SendRawBytes(SocketPath(), Zell::DHandOverProtocol::Frame("<Tasks><Activate/></Tasks>")), 1);
  ASSERT_TRUE(watch_->WaitUntil([&] { return HasEvent(first, "Activate"); }));
  EXPECT_EQ(Events(first), (std::vector<std::string>{"first", "Open /exactly/the/limit", "Activate"}));
  const std::string errors = ErrorText(first);
  EXPECT_NE(errors.find("xml message packet too large\n"), std::string::npos) << errors;
  EXPECT_NE(errors.find("invalid xml message packet data size\n"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Parse Xml Error"), std::string::npos) << errors;
  EXPECT_EQ(first.WaitForExit(0s), std::nullopt);
}

TEST_F(HandOverProcessTest, OwnFolderIsPrivateAndAnotherUserIsRefused) {
  // XDG_RUNTIME_DIR open to others is not used; the program makes its own folder under TMPDIR.
  const std::string loose = files_ + "/loose";
  ASSERT_EQ(mkdir(loose.c_str(), 0755), 0);
  ASSERT_EQ(chmod(loose.c_str(), 0755), 0);
  xdgRuntime_ = loose;
  logLevel_ = 1;
  Child& first = Launch();
  ASSERT_TRUE(watch_->WaitUntil([&] { return HasEvent(first, "first"); })) << ErrorText(first);
  EXPECT_TRUE(std::filesystem::is_empty(loose));
  const std::string folder = files_ + "/tavrel-" + std::to_string(geteuid());
  const std::string socketPath = folder + "/" + Zell::DHandOverProtocol::SocketFileName(kHandOverIdentifier);
  struct stat info {};
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(lstat(socketPath.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  if (geteuid() != 0) GTEST_SKIP() << "another user's peer needs root to start (setpriv)";
  // The peer's output file is opened for it before it drops to the other user.
  auto asNobody = [&](const std::string& path) -> Child& {
    return Spawn({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", TAVREL_HANDOVER_PROBE,
                  "--raw-send", path});
  };
  // The folder's mode keeps the other user from the socket.
  Child& blocked = asNobody(socketPath);
  ASSERT_EQ(blocked.WaitForExit(kGenerous), 0) << ErrorText(blocked);
  EXPECT_EQ(OutputText(blocked), "connect failed\n");
  // With the folder and socket opened up, the listener itself refuses the other user's peer.
  ASSERT_EQ(chmod(files_.c_str(), 0711), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0711), 0);
  ASSERT_EQ(chmod(socketPath.c_str(), 0666), 0);
  Child& refused = asNobody(socketPath);
  ASSERT_EQ(refused.WaitForExit(kGenerous), 0) << ErrorText(refused);
  EXPECT_EQ(OutputText(refused), "closed\n");
  ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
  // Our own user is still served; the refused peer performed nothing.
  EXPECT_EQ(SendRawBytes(socketPath, Zell::DHandOverProtocol::Frame("<Tasks><Activate/></Tasks>")), 1);
  ASSERT_TRUE(watch_->WaitUntil([&] { return HasEvent(first, "Activate"); }));
  EXPECT_EQ(Events(first), (std::vector<std::string>{"first", "Activate"}));
  EXPECT_NE(ErrorText(first).find("refused hand-over connection from another user\n"), std::string::npos);
}

TEST_F(HandOverProcessXdgTest, AfterTheFirstIsKilledTheNextLaunchBecomesFirstAtOnce) {
  Child& killed = LaunchFirst();
  killed.Signal(SIGKILL);
  ASSERT_EQ(killed.WaitForExit(kGenerous), 128 + SIGKILL);
  // Its lock file and socket file are left behind.
  ASSERT_TRUE(std::filesystem::exists(LockPath()));
  const auto started = Clock::now();
  Child& next = Launch({a_});
  ASSERT_TRUE(watch_->WaitUntil([&] { return HasEvent(next, "first"); })) << ErrorText(next);
  // Well inside the 5 s a launch spends waiting for a live first instance, even on a loaded machine.
  EXPECT_LT(Clock::now() - started, 3s);
  // And it serves later launches.
  Child& later = Launch({c_});
  EXPECT_EQ(later.WaitForExit(kGenerous), 0) << ErrorText(later);
  ASSERT_TRUE(watch_->WaitUntil([&] { return HasEvent(next, "Activate"); }));
  EXPECT_EQ(Events(next), (std::vector<std::string>{"first", "Open " + a_, "Open " + c_, "Activate"}));
}

TEST_F(HandOverProcessXdgTest, TwoLaunchesTenMillisecondsApartEndWithOneInstanceOpeningBoth) {
  Child& one = Launch({a_});
  std::this_thread::sleep_for(10ms);  // the scenario's spacing, not a wait for a result
  Child& two = Launch({c_});
  // Whichever took the lock stays; the other hands over and ends.
  ASSERT_TRUE(watch_->WaitUntil([&] { return HasEvent(one, "Activate") || HasEvent(two, "Activate"); }))
      << ErrorText(one) << ErrorText(two);
  Child& first = HasEvent(one, "Activate") ? one : two;
  Child& second = &first == &one ? two : one;
  EXPECT_EQ(second.WaitForExit(kGenerous), 0) << ErrorText(second);
  EXPECT_EQ(first.WaitForExit(0s), std::nullopt);
  auto events = Events(first);
  EXPECT_EQ(std::count(events.begin(), events.end(), "first"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "Open " + a_), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "Open " + c_), 1);
  EXPECT_TRUE(Events(second).empty());
}

TEST_F(HandOverProcessXdgTest, FailedHandOverIsWrittenToStandardErrorAndExitsNonZero) {
  // The lock is held, but nobody ever listens.
  Zell::DInstanceLock lock;
  ASSERT_EQ(lock.Acquire(LockPath()), Zell::DInstanceLock::Result::Acquired);
  Child& second = Launch({a_});
  EXPECT_EQ(second.WaitForExit(kGenerous), 1);
  EXPECT_NE(ErrorText(second).find("failed to communicate with primary instance of app\n"), std::string::npos)
      << ErrorText(second);
  EXPECT_TRUE(Events(second).empty());
}

TEST_F(HandOverProcessXdgTest, LaunchWaitingOnAnEndingFirstInstanceTakesOverAndOpensItsFiles) {
  // A first instance that no longer listens and has yet to drop its lock.
  auto ending = std::make_unique<Zell::DInstanceLock>();
  ASSERT_EQ(ending->Acquire(LockPath()), Zell::DInstanceLock::Result::Acquired);
  OpenCounter lockOpens(runtime_, Zell::DHandOverProtocol::LockFileName(kHandOverIdentifier));
  Child& next = Launch({a_});
  // Its first try at start-up and one more while it waits for a listener.
  ASSERT_TRUE(lockOpens.WaitForOpens(2)) << ErrorText(next);
  ending.reset();
  ASSERT_TRUE(watch_->WaitUntil([&] { return HasEvent(next, "Open " + a_); })) << ErrorText(next);
  EXPECT_EQ(Events(next), (std::vector<std::string>{"first", "Open " + a_}));
  // And it serves later launches.
  Child& later = Launch();
  EXPECT_EQ(later.WaitForExit(kGenerous), 0) << ErrorText(later);
  ASSERT_TRUE(watch_->WaitUntil([&] { return HasEvent(next, "Activate"); }));
  EXPECT_EQ(next.WaitForExit(0s), std::nullopt);
}

TEST_F(HandOverProcessXdgTest, SigtermEndsTheFirstInstanceAndRemovesItsSocket) {
  Child& first = LaunchFirst();
  ASSERT_TRUE(std::filesystem::exists(SocketPath()));
  first.Signal(SIGTERM);
  EXPECT_EQ(first.WaitForExit(kGenerous), 0) << ErrorText(first);
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));
}

}  // namespace
