#include "app/application/DApplication.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <set>
#include <optional>
#include <string>
#include <vector>

#include "app/application/DMainThreadDispatcher.h"
#include "app/application/QStringConversion.h"
#include "app/controller/DAppController.h"
#include "app/controller/DWindowController.h"
#include "app/document/DDocument.h"
#include "app/preferences/DPreferences.h"
#include "app/resources/DAppResources.h"
#include "app/singleinstance/DHandOverTasks.h"
#include "app/singleinstance/DSingleInstance.h"
#include "core/object/DAssert.h"
#include "core/util/Log.h"
#include "core/xml/DXml.h"

namespace Zell {
namespace {

// The process's arguments as the entry point received them, bytes unchanged. Qt is given the
// program name alone: it would take user arguments such as a file named "-reverse" or "-session"
// for its own options and remove them (its settings come from its environment variables instead).
// QApplication keeps references to argc and argv for its whole life.
struct ProcessArguments {
  std::vector<std::string> values{"tavrel"};
  std::string program;
  char* pointers[2] = {nullptr, nullptr};
  int count = 1;

  char** QtArgv() {
    program = values.front();
    pointers[0] = program.data();
    count = 1;
    return pointers;
  }
};

ProcessArguments& Arguments() {
  static ProcessArguments arguments;
  return arguments;
}

// The recent list as stored: the preferences keep object settings as the XML text of the object
// (a list element whose children carry one "Path" each). The paths are read verbatim rather than
// through the object factory, which would take a path beginning with "{", "!" or "=" for a binding.
std::shared_ptr<DObject> StoredRecentList(DPreferences& preferences) {
  const std::string text = preferences.AsStringForKeyPath(DApplication::kRecentList);
  if (text.empty()) return nullptr;
  auto document = DXml::Create(text);
  std::shared_ptr<DXml> root;
  for (int i = 0; document && !root; ++i) {
    auto node = document->ChildByIndex(i);
    if (!node) break;
    if (node->IsElement()) root = node;
  }
  if (!root) return nullptr;
  auto list = DCreate<DObject>();
  for (int i = 0;; ++i) {
    auto node = root->ChildByIndex(i);
    if (!node) break;
    if (!node->IsElement()) continue;
    auto entry = DCreate<DObject>();
    entry->SetStringForKeyPath("Path", node->Attribute("Path"));
    list->AddChild(entry, -1);
  }
  return list;
}

}  // namespace

struct DApplication::Platform {
  // The Qt application this object made; empty when it took up one made before it.
  std::unique_ptr<QApplication> ownApplication;
  // The Qt application whose loop runs: the own one, or the one its maker made and keeps (gone when
  // the maker destroys it).
  QPointer<QCoreApplication> application;
  // The context of the connections to the application's signals, so that they end with this object
  // also when the application outlives it.
  std::unique_ptr<QObject> signalContext;
  std::unique_ptr<DMainThreadDispatcher> dispatcher;
  // Inside Run's turn of the loop.
  bool running = false;
  // The first instance's lock and hand-over listener, from Init until the loop has ended.
  std::unique_ptr<DSingleInstance> singleInstance;
  // What Run returns when start-up ended the program before the loop.
  int startUpExitCode = 0;
  bool shutdownRequested = false;
  ShutdownMode mode = ShutdownMode::kExplicitShutdown;
  int openWindows = 0;
  std::set<QScreen*> watchedScreens;
  bool cursorOverridden = false;
};

void DApplication::SetProcessArguments(int argc, char** argv) {
  auto& arguments = Arguments();
  if (argc <= 0 || argv == nullptr) return;
  arguments.values.clear();
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) arguments.values.emplace_back(argv[i]);
  if (arguments.values.empty()) arguments.values.emplace_back("tavrel");
}

DApplication::DApplication() : platform_(std::make_unique<Platform>()) {
  if (QCoreApplication* existing = QCoreApplication::instance()) {
    // Made before this object (a test program's, a host's): its loop is taken up as it is, and it
    // stays its maker's to destroy.
    platform_->application = existing;
  } else {
    auto& arguments = Arguments();
    char** argv = arguments.QtArgv();
    platform_->ownApplication = std::make_unique<QApplication>(arguments.count, argv);
    platform_->application = platform_->ownApplication.get();
  }
  platform_->signalContext = std::make_unique<QObject>();
  platform_->dispatcher = std::make_unique<DMainThreadDispatcher>();
  auto* gui = qobject_cast<QGuiApplication*>(platform_->application.data());
  if (gui == nullptr) return;
  // Qt would end the loop when the last visible window closes; the application applies its own rule.
  gui->setQuitOnLastWindowClosed(false);

  // Any change of the displays' arrangement or settings. The handlers reach the application through
  // its weak pointer, since they may fire while it is being torn down.
  QObject* context = platform_->signalContext.get();
  auto notify = [this] {
    if (auto self = As<DApplication>()) self->screenParametersChanged_.NotifyObservers();
  };
  // Each screen is watched once, however often it is reported as added.
  auto watchScreen = [this, context, notify](QScreen* screen) {
    if (screen == nullptr || !platform_->watchedScreens.insert(screen).second) return;
    QObject::connect(screen, &QScreen::geometryChanged, context, notify);
    QObject::connect(screen, &QScreen::availableGeometryChanged, context, notify);
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, context, notify);
    QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, context, notify);
    QObject::connect(screen, &QScreen::orientationChanged, context, notify);
  };
  for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
  QObject::connect(gui, &QGuiApplication::screenAdded, context, [watchScreen, notify](QScreen* screen) {
    watchScreen(screen);
    notify();
  });
  QObject::connect(gui, &QGuiApplication::screenRemoved, context, [this, notify](QScreen* screen) {
    platform_->watchedScreens.erase(screen);
    notify();
  });
  QObject::connect(gui, &QGuiApplication::primaryScreenChanged, context, [notify](QScreen*) { notify(); });
}

DApplication::~DApplication() {
  platform_->singleInstance.reset();
  platform_->dispatcher.reset();
  platform_->signalContext.reset();
  platform_->ownApplication.reset();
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
  // The bytes of each argument as the file system takes them back: a name that is not UTF-8 still
  // opens. The first entry is the program.
  const auto& values = Arguments().values;
  return std::vector<std::string>(values.begin() + 1, values.end());
}

int DApplication::Run() {
  if (!platform_->application) return 0;
  int exitCode = platform_->startUpExitCode;
  // Qt ignores a quit requested before exec(); a start-up failure must not enter the loop at all.
  if (!platform_->shutdownRequested) {
    std::weak_ptr<DApplication> weak = As<DApplication>();
    // Runs before the work queued during start-up (the tasks from the command line).
    platform_->dispatcher->Post(
        [weak] {
          if (auto self = weak.lock()) self->ApplicationLaunched();
        },
        true);
    platform_->running = true;
    exitCode = QCoreApplication::exec();
    platform_->running = false;
  }
  // Work still queued, or posted from now on, never runs.
  platform_->dispatcher->Close();
  // A launch from now on becomes the first instance instead of handing over to a closing one.
  platform_->singleInstance.reset();
  ReleaseSingletons();
  // Widgets must go before the Qt application does: the controller holds the windows.
  ReleaseMembers();
  // The closed dispatcher stays until destruction: other threads may still try to post to it. A Qt
  // application made before this object stays with its maker.
  platform_->ownApplication.reset();
  return exitCode;
}

void DApplication::Shutdown() {
  if (!platform_->application) return;
  platform_->shutdownRequested = true;
  // Before Run, a Qt application made by someone else runs its maker's loop: nothing is asked of
  // it, and Run will not enter the loop.
  if (!platform_->ownApplication && !platform_->running) return;
  // Qt goes on delivering the events already posted in the turn that asks the loop to exit; work
  // queued behind the request must not run, so the dispatcher closes with it.
  DMainThreadDispatcher* dispatcher = platform_->dispatcher.get();
  QMetaObject::invokeMethod(
      platform_->application.data(),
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

bool DApplication::PerformSingleInstanceLaunch() {
  auto controller = Controller();
  if (!controller) {
    Log("abandoning single instance launch. app controller not set");
    return false;
  }
  auto instance = std::make_unique<DSingleInstance>(identifier_());
  // The first instance serves later ones: their task documents arrive on the loop's thread and go to
  // the controller. Then it processes its own command line.
  auto goOnAsFirst = [this, &instance, &controller] {
    std::weak_ptr<DApplication> weak = As<DApplication>();
    instance->SetTaskHandler([weak](const std::shared_ptr<DXml>& document) {
      auto self = weak.lock();
      if (!self) return;
      if (auto current = self->Controller()) current->PerformTasks(document);
    });
    platform_->singleInstance = std::move(instance);
    return controller->ProcessCommandLine(CommandLineArgs());
  };
  if (instance->Claim() == DSingleInstance::Role::First) return goOnAsFirst();

  Log("application is not the only instance. exiting.");
  auto tasks = DHandOverTasks::CreateTaskList();
  if (!tasks || !controller->InterpretCommandLine(CommandLineArgs(), tasks)) {
    Log("failed to interpret command line arguments");
    return false;
  }
  // An empty list is logged and not sent; a failure is written out whatever the log level.
  switch (instance->HandOver(*tasks)) {
    case DSingleInstance::HandOverResult::Sent:
    case DSingleInstance::HandOverResult::Nothing: break;
    case DSingleInstance::HandOverResult::TookOver: return goOnAsFirst();
    case DSingleInstance::HandOverResult::Failed: platform_->startUpExitCode = 1; break;
  }
  return false;
}

DApplication::ShutdownMode DApplication::GetShutdownMode() const { return platform_->mode; }

void DApplication::SetShutdownMode(ShutdownMode mode) { platform_->mode = mode; }

void DApplication::WindowOpened() { ++platform_->openWindows; }

int DApplication::OpenWindowCount() const { return platform_->openWindows; }

void DApplication::WindowClosed() {
  if (platform_->openWindows > 0) --platform_->openWindows;
  if (platform_->openWindows == 0 && platform_->mode == ShutdownMode::kLastWindowClose) Shutdown();
}

void DApplication::AddWindowController(std::shared_ptr<DWindowController> controller) {
  DApplicationXp::AddWindowController(std::move(controller));
  if (platform_->application) SetShutdownMode(ShutdownMode::kLastWindowClose);
}

void DApplication::AddDocument(std::shared_ptr<DDocument> document) {
  if (!document) return;
  const std::string path = document->path_();
  auto preferences = Preferences();
  // A document without a path has nothing to reopen.
  if (preferences && !path.empty() && maximumRecentListLength_ > 0) {
    auto list = DCreate<DObject>();
    auto entry = DCreate<DObject>();
    entry->SetStringForKeyPath("Path", path);
    list->AddChild(entry, -1);
    auto old = StoredRecentList(*preferences);
    if (old && maximumRecentListLength_ > 1) {
      int count = 1;
      for (const auto& child : old->ChildObjects()) {
        if (count >= maximumRecentListLength_) break;
        if (!child || child->AsStringForKeyPath("Path") == path) continue;
        list->AddChild(child, -1);
        ++count;
      }
    }
    preferences->SetObjectForKeyPath(kRecentList, list);
  }
  DApplicationXp::AddDocument(std::move(document));
}

std::vector<std::string> DApplication::RecentList() {
  std::vector<std::string> paths;
  auto preferences = Preferences();
  auto list = preferences ? StoredRecentList(*preferences) : nullptr;
  if (!list) return paths;
  for (const auto& child : list->ChildObjects()) {
    if (static_cast<int>(paths.size()) >= maximumRecentListLength_) break;
    if (child) paths.push_back(child->AsStringForKeyPath("Path"));
  }
  return paths;
}

void DApplication::ClearRecentList() {
  if (auto preferences = Preferences()) preferences->SetObjectForKeyPath(kRecentList, DCreate<DObject>());
  recentListCleared_.NotifyObservers();
}

void DApplication::RemoveFromRecentList(const std::string& path) {
  auto preferences = Preferences();
  auto old = preferences ? StoredRecentList(*preferences) : nullptr;
  if (!old) return;
  auto list = DCreate<DObject>();
  bool removed = false;
  for (const auto& child : old->ChildObjects()) {
    if (!child) continue;
    if (child->AsStringForKeyPath("Path") == path) {
      removed = true;
      continue;
    }
    list->AddChild(child, -1);
  }
  if (!removed) return;
  preferences->SetObjectForKeyPath(kRecentList, list);
  recentListChanged_.NotifyObservers();
}

void DApplication::Activate() {
  if (!qobject_cast<QApplication*>(platform_->application.data())) return;
  auto document = frontmostDocument_();
  auto controller = document ? document->mainWindowController_() : nullptr;
  if (auto window = controller ? controller->Window() : nullptr) {
    window->Activate();
    return;
  }
  // Qt has no main window: the window that was last active, else the last visible top-level one.
  QWidget* fallback = QApplication::activeWindow();
  if (fallback == nullptr) {
    for (QWidget* candidate : QApplication::topLevelWidgets())
      if (candidate->isVisible()) fallback = candidate;
  }
  if (fallback == nullptr) return;
  if (fallback->isMinimized()) fallback->showNormal();
  fallback->raise();
  fallback->activateWindow();
}

void DApplication::SetCursorOverride(const std::string& name) {
  if (!qobject_cast<QGuiApplication*>(platform_->application.data())) return;
  // The names of the view toolkit's cursors; any other name means no cursor.
  std::optional<Qt::CursorShape> shape;
  if (name == "Arrow")
    shape = Qt::ArrowCursor;
  else if (name == "PointingHand")
    shape = Qt::PointingHandCursor;
  else if (name == "None")
    shape = Qt::BlankCursor;
  else if (!name.empty())
    DBreak();
  if (!shape) {
    if (platform_->cursorOverridden) QGuiApplication::restoreOverrideCursor();
    platform_->cursorOverridden = false;
    return;
  }
  if (platform_->cursorOverridden)
    QGuiApplication::changeOverrideCursor(QCursor(*shape));
  else
    QGuiApplication::setOverrideCursor(QCursor(*shape));
  platform_->cursorOverridden = true;
}

bool DApplication::IsShutdownRequested() const { return platform_->shutdownRequested; }

std::string DApplication::DictionaryValue(const std::string& key) const {
  auto found = dictionary_.find(key);
  return found == dictionary_.end() ? std::string() : found->second;
}

}  // namespace Zell
