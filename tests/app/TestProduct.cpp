/*
 * Plays the product's part in an application start and records the calls it receives. RunProduct
 * passes the arguments on and runs the application; the CreateAppController hook names the
 * application and returns a TestAppController, whose overrides write to the call log and follow
 * the scenario. The scenario must be filled in before RunProduct, which never returns: its report
 * goes to standard error for the parent process to read.
 */
#include "TestProduct.h"

#include <cstdio>
#include <cstdlib>

#include "app/application/CreateAppController.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DAppController.h"
#include "app/preferences/DPreferences.h"
#include "core/util/Log.h"

namespace tavrel::test {
namespace {

bool gHookSawSameApplication = false;
int gHookCalls = 0;

class TestAppController : public Zell::DAppController {
 public:
  std::shared_ptr<Zell::DPreferences> CreatePreferences() override {
    Record("preferences created");
    auto preferences = Zell::DAppController::CreatePreferences();
    preferences->logLevel_ = Scenario().logLevel;
    // Still before the level is set.
    Zell::Log("logged while creating the preferences");
    return preferences;
  }
  bool ProcessCommandLine(const std::vector<std::string>& arguments) override {
    Record("ProcessCommandLine");
    return Zell::DAppController::ProcessCommandLine(arguments);
  }
  void ApplicationInitialized() override {
    Record("ApplicationInitialized");
    Zell::Log("logged in ApplicationInitialized");
    if (Scenario().initialized) Scenario().initialized(*this);
    // Posted after the scenario's own initialized step, so tasks which that step posts are queued
    // ahead of it. Without a firstTask it shuts the application down, so the run ends by itself.
    PostTask([] {
      Record("first task");
      if (Scenario().firstTask)
        Scenario().firstTask();
      else
        Zell::DApp()->Shutdown();
    });
    if (Scenario().shutdownInInit) Zell::DApp()->Shutdown();
  }
  void PerformTask(const std::shared_ptr<Zell::DXml>& task) override {
    // A null task skips the scenario, whose callback takes a reference, and goes straight to the
    // base.
    if (Scenario().performTask && task && Scenario().performTask(*this, *task)) return;
    Zell::DAppController::PerformTask(task);
  }
  void ApplicationLaunched() override {
    Zell::DAppController::ApplicationLaunched();
    Record("ApplicationLaunched");
  }
};

}  // namespace

ProductScenario& Scenario() {
  static ProductScenario scenario;
  return scenario;
}

std::vector<std::string>& CallLog() {
  static std::vector<std::string> log;
  return log;
}

void Record(const std::string& entry) { CallLog().push_back(entry); }
bool HookSawSameApplication() { return gHookSawSameApplication; }
int HookCalls() { return gHookCalls; }

std::string JoinedCallLog() {
  std::string text;
  // The comma goes in only once text has content: entries "a" and "b" give "a,b", and an empty log
  // gives "".
  for (const auto& entry : CallLog()) text += (text.empty() ? "" : ",") + entry;
  return text;
}

void RunProduct(const std::vector<std::string>& arguments, const std::function<std::string()>& report) {
  // The final 0 keeps a platform already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // argv points into these strings, so they must stay alive and unresized while the application
  // runs. std::exit does not unwind this frame, so they also outlast Run.
  std::vector<std::string> storage = arguments;
  std::vector<char*> argv;
  for (auto& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  Zell::DApplication::SetProcessArguments(static_cast<int>(storage.size()), argv.data());
  const int rc = Zell::DApp()->Run();
  std::fprintf(stderr, "rc=%d %s\n", rc, report ? report().c_str() : "");
  std::fflush(stderr);
  // The status is 0 whatever rc was; the application's own result is only in the printed text.
  std::exit(0);
}

}  // namespace tavrel::test

std::shared_ptr<Zell::DAppController> CreateAppController(std::shared_ptr<Zell::DApplication> application) {
  using namespace tavrel::test;
  ++gHookCalls;
  Record("CreateAppController");
  gHookSawSameApplication = Zell::DApp() == application;
  application->name_ = std::string("Tavrel Test");
  application->identifier_ = std::string("org.tavrel.tests");
  application->isSingleInstanceApp_ = Scenario().singleInstance;
  // Written before the preferences set the level, so it must never appear.
  Zell::Log("logged before the preferences");
  // Checked last, so the hook is counted, recorded and logged even when it returns no controller.
  if (Scenario().noController) return nullptr;
  return Zell::DCreate<TestAppController>();
}
