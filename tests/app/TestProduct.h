#pragma once
// A small product for the application's start-up tests: its CreateAppController hook and controller
// record every start-up call, and a scenario decides what the product does at each step. Each test
// runs its scenario in a child process of its own, since a process starts its application once.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zell {
class DAppController;
class DApplication;
class DXml;
}  // namespace Zell

namespace tavrel::test {

struct ProductScenario {
  bool noController = false;        // the hook returns no controller
  bool shutdownInInit = false;      // ApplicationInitialized requests shutdown
  bool singleInstance = false;      // the hook sets "IsSingleInstanceApp"
  int logLevel = 0;                 // the preferences' "LogLevel"
  std::function<void()> firstTask;  // queued during start-up; ends the loop when empty
  // Runs in ApplicationInitialized before the first task is queued.
  std::function<void(Zell::DAppController&)> initialized;
  // Sees every task element first; true when it handled the task (else the base does).
  std::function<bool(Zell::DAppController&, const Zell::DXml&)> performTask;
};

ProductScenario& Scenario();
// The product's calls in order: "CreateAppController", "ProcessCommandLine" (single instance only),
// "preferences created", "ApplicationInitialized", "ApplicationLaunched", "first task". The product
// also logs one line in each of CreateAppController, CreatePreferences and ApplicationInitialized.
std::vector<std::string>& CallLog();
void Record(const std::string& entry);
// Whether DApp() returned the hook's own application object inside the hook.
bool HookSawSameApplication();
int HookCalls();

// Sets the scenario's process up (offscreen platform, the given arguments), runs the application,
// writes "rc=<exit code>" and `report()` to standard error and exits with status 0.
[[noreturn]] void RunProduct(const std::vector<std::string>& arguments, const std::function<std::string()>& report);
// The call log joined with commas.
std::string JoinedCallLog();

}  // namespace tavrel::test
