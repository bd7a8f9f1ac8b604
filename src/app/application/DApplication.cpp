#include "app/application/DApplication.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>

#include <string>
#include <vector>

#include "app/application/DMainThreadDispatcher.h"
#include "app/application/QStringConversion.h"
#include "app/resources/DAppResources.h"
#include "core/util/Log.h"

namespace Zell {
namespace {

// QApplication keeps references to argc and argv for its whole life.
struct ProcessArguments {
  std::vector<std::string> values{"tavrel"};
  std::vector<char*> pointers;
  int count = 0;

  char** Argv() {
    pointers.clear();
    for (auto& value : values) pointers.push_back(value.data());
    pointers.push_back(nullptr);
    count = static_cast<int>(values.size());
    return pointers.data();
  }
};

ProcessArguments& Arguments() {
  static ProcessArguments arguments;
  return arguments;
}

}  // namespace

struct DApplication::Platform {
  std::unique_ptr<QApplication> application;
  std::unique_ptr<DMainThreadDispatcher> dispatcher;
  bool shutdownRequested = false;
  ShutdownMode mode = ShutdownMode::kExplicitShutdown;
  int openWindows = 0;
};

void DApplication::SetProcessArguments(int argc, char** argv) {
  auto& arguments = Arguments();
  if (argc <= 0 || argv == nullptr) return;
  arguments.values.clear();
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) arguments.values.emplace_back(argv[i]);
  if (arguments.values.empty()) arguments.values.emplace_back("tavrel");
}

DApplication::DApplication() : platform_(std::make_unique<Platform>()) {
  if (QCoreApplication::instance() != nullptr) {
    Log("attempt to create a second Qt application");
    return;
  }
  auto& arguments = Arguments();
  char** argv = arguments.Argv();
  platform_->application = std::make_unique<QApplication>(arguments.count, argv);
  // Qt would end the loop when the last visible window closes; the application applies its own rule.
  platform_->application->setQuitOnLastWindowClosed(false);
  platform_->dispatcher = std::make_unique<DMainThreadDispatcher>();

  // Any change of the displays' arrangement or settings. The handlers reach the application through
  // its weak pointer, since they may fire while it is being torn down.
  auto notify = [this] {
    if (auto self = As<DApplication>()) self->screenParametersChanged_.NotifyObservers();
  };
  auto watchScreen = [this, notify](QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, platform_->application.get(), notify);
    QObject::connect(screen, &QScreen::availableGeometryChanged, platform_->application.get(), notify);
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, platform_->application.get(), notify);
  };
  for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
  QObject::connect(platform_->application.get(), &QGuiApplication::screenAdded, platform_->application.get(),
                   [watchScreen, notify](QScreen* screen) {
                     watchScreen(screen);
                     notify();
                   });
  QObject::connect(platform_->application.get(), &QGuiApplication::screenRemoved, platform_->application.get(),
                   [notify](QScreen*) { notify(); });
  QObject::connect(platform_->application.get(), &QGuiApplication::primaryScreenChanged,
                   platform_->application.get(), [notify](QScreen*) { notify(); });
}

DApplication::~DApplication() {
  platform_->dispatcher.reset();
  platform_->application.reset();
}

void DApplication::Init() {
  // Resource folders beside the program; the earlier folder wins when both hold a name.
  const std::string folder = ProgramDirectory();
  if (!folder.empty()) {
    Resources()->AddDirectory(folder + "/xml");
    Resources()->AddDirectory(folder + "/images");
  }
  DApplicationXp::Init();
}

std::string DApplication::ProgramDirectory() const {
  if (!platform_->application) return std::string();
  return FromQString(QCoreApplication::applicationDirPath());
}

std::vector<std::string> DApplication::CommandLineArgs() {
  std::vector<std::string> result;
  if (!platform_->application) return result;
  // Qt has taken its own options out already; the first entry is the program.
  const QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) result.push_back(FromQString(arguments[i]));
  return result;
}

int DApplication::Run() {
  if (!platform_->application) return 0;
  int exitCode = 0;
  // Qt ignores a quit requested before exec(); a start-up failure must not enter the loop at all.
  if (!platform_->shutdownRequested) {
    std::weak_ptr<DApplication> weak = As<DApplication>();
    // Runs before the work queued during start-up (the tasks from the command line).
    platform_->dispatcher->Post(
        [weak] {
          if (auto self = weak.lock()) self->ApplicationLaunched();
        },
        true);
    exitCode = platform_->application->exec();
  }
  // Work still queued, or posted from now on, never runs.
  platform_->dispatcher->Close();
  ReleaseSingletons();
  // Widgets must go before the Qt application does: the controller holds the windows.
  ReleaseMembers();
  // The closed dispatcher stays until destruction: other threads may still try to post to it.
  platform_->application.reset();
  return exitCode;
}

void DApplication::Shutdown() {
  if (!platform_->application) return;
  platform_->shutdownRequested = true;
  // Qt goes on delivering the events already posted in the turn that asks the loop to exit; work
  // queued behind the request must not run, so the dispatcher closes with it.
  DMainThreadDispatcher* dispatcher = platform_->dispatcher.get();
  QMetaObject::invokeMethod(
      platform_->application.get(),
      [dispatcher] {
        dispatcher->Close();
        QCoreApplication::exit(0);
      },
      Qt::QueuedConnection);
}

void DApplication::AsyncInvokeFunction(std::function<void()> function) {
  // The dispatcher lives as long as the application; once closed it drops what it is given.
  if (platform_->dispatcher) platform_->dispatcher->Post(std::move(function));
}

DApplication::ShutdownMode DApplication::GetShutdownMode() const { return platform_->mode; }

void DApplication::SetShutdownMode(ShutdownMode mode) { platform_->mode = mode; }

void DApplication::WindowOpened() { ++platform_->openWindows; }

void DApplication::WindowClosed() {
  if (platform_->openWindows > 0) --platform_->openWindows;
  if (platform_->openWindows == 0 && platform_->mode == ShutdownMode::kLastWindowClose) Shutdown();
}

bool DApplication::IsShutdownRequested() const { return platform_->shutdownRequested; }

}  // namespace Zell
