// A small single-instance program for the hand-over tests. Its controller appends each task it
// performs, and its start as the first instance, to the file named by TAVREL_PROBE_LOG, one line
// per event written in one call ("<pid> first", "<pid> Open <path>", "<pid> Activate"), so that
// several processes can share the file. TAVREL_PROBE_LOG_LEVEL is its preferences' "LogLevel".
// SIGTERM ends it through the application's Shutdown.
//
// "--raw-send <socket path>" makes it a bare client instead: it connects, sends one framed
// "Activate" hand-over without checking who listens, and prints "answer=<byte>", "closed" or
// "connect failed" to standard output.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/application/CreateAppController.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DAppController.h"
#include "app/preferences/DPreferences.h"
#include "app/singleinstance/DHandOverProtocol.h"
#include "app/singleinstance/DHandOverTasks.h"
#include "core/object/DCreate.h"

namespace {

void Append(const std::string& event) {
  const char* path = std::getenv("TAVREL_PROBE_LOG");
  if (path == nullptr || path[0] == '\0') return;
  const std::string line = std::to_string(getpid()) + " " + event + "\n";
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  (void)!write(fd, line.data(), line.size());
  close(fd);
}

class ProbeController : public Zell::DAppController {
 public:
  std::shared_ptr<Zell::DPreferences> CreatePreferences() override {
    auto preferences = Zell::DAppController::CreatePreferences();
    if (const char* level = std::getenv("TAVREL_PROBE_LOG_LEVEL")) preferences->logLevel_ = std::atoi(level);
    return preferences;
  }

  bool ProcessCommandLine(const std::vector<std::string>& arguments) override {
    // The first instance opens its own files, as the product does.
    auto tasks = Zell::DHandOverTasks::CreateTaskList();
    Zell::DHandOverTasks::AddOpenTasks(*tasks, arguments);
    PerformTasks(tasks->Parent());
    return Zell::DAppController::ProcessCommandLine(arguments);
  }

  bool InterpretCommandLine(const std::vector<std::string>& arguments,
                            const std::shared_ptr<Zell::DXml>& tasks) override {
    Zell::DHandOverTasks::AddOpenTasks(*tasks, arguments);
    return Zell::DAppController::InterpretCommandLine(arguments, tasks);
  }

  void PerformTask(const std::shared_ptr<Zell::DXml>& task) override {
    const std::string tag = task->Tag();
    if (tag == Zell::DHandOverTasks::kOpen) {
      const std::string path = task->Value();
      PostTask([path] { Append("Open " + path); });
      return;
    }
    Zell::DAppController::PerformTask(task);
    if (tag == Zell::DAppController::kActivateTag) PostTask([] { Append("Activate"); });
  }

  void ApplicationLaunched() override {
    Zell::DAppController::ApplicationLaunched();
    WatchTermination();
    Append("first");
  }

 private:
  void WatchTermination() {
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    const int fd = signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd < 0) return;
    // The Qt application's: it goes with it, also when the signal never came.
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [notifier] {
      notifier->setEnabled(false);
      Zell::DApp()->Shutdown();
    });
  }
};

int RawSend(const std::string& socketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof(address.sun_path)) return 2;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    std::printf("connect failed\n");
    return 0;
  }
  const std::string framed = Zell::DHandOverProtocol::Frame("<Tasks><Activate/></Tasks>");
  (void)!send(fd, framed.data(), framed.size(), MSG_NOSIGNAL);
  pollfd entry{fd, POLLIN, 0};
  unsigned char answer = 0;
  if (poll(&entry, 1, 10000) == 1 && recv(fd, &answer, 1, 0) == 1)
    std::printf("answer=%d\n", answer);
  else
    std::printf("closed\n");
  close(fd);
  return 0;
}

}  // namespace

std::shared_ptr<Zell::DAppController> CreateAppController(std::shared_ptr<Zell::DApplication> application) {
  application->name_ = std::string("Tavrel Hand-over Probe");
  application->identifier_ = std::string("org.tavrel.tests.handover");
  application->isSingleInstanceApp_ = true;
  return Zell::DCreate<ProbeController>();
}

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--raw-send") == 0) return RawSend(argv[2]);
  // Blocked before Qt starts threads of its own, so that SIGTERM reaches the signalfd only.
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &mask, nullptr);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Zell::DApplication::SetProcessArguments(argc, argv);
  return Zell::DApp()->Run();
}
