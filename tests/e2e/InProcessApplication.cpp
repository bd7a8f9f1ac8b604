/*
 * Runs the real application once in the test process, its loop on the calling thread and the
 * test's body on a second one. The environment and the arguments are set before the application is
 * first asked for. When the body returns it posts a Shutdown to the loop; Run then joins the
 * thread and deletes the temporary home.
 */
#include "e2e/InProcessApplication.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "e2e/ProgramRun.h"
#include "views/view/DStandardViewTypes.h"

namespace tavrel::e2e {
namespace {

std::atomic<bool> gRan{false};

}  // namespace

bool InProcessApplication::Post(std::function<void()> function) {
  auto application = Zell::DAppIfCreated();
  if (!application) return false;
  application->AsyncInvokeFunction(std::move(function));
  return true;
}

void InProcessApplication::NotRunInTime() { ADD_FAILURE() << "the application's loop did not run a task within 10 s"; }

bool InProcessApplication::Run(const XSession& session, const PulseServer& pulse, const std::vector<std::string>& files,
                               const std::function<void()>& body) {
  // The flag is never cleared, so a second call is refused even when the first failed early.
  if (gRan.exchange(true)) {
    ADD_FAILURE() << "a process runs one application: run each in-process test alone (--gtest_filter)";
    return false;
  }
  char pattern[] = "/tmp/tavrel-e2e-home-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  const std::string home = pattern;
  for (const auto& [name, value] : ApplicationEnvironment(home, session, pulse)) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  // As the program's entry point does; the arguments live as long as the process.
  static std::vector<std::string> arguments;
  arguments = {"tavrel"};
  arguments.insert(arguments.end(), files.begin(), files.end());
  static std::vector<char*> argv;
  argv.clear();
  // Taken only once `arguments` is complete: adding a string could move the others and leave these
  // pointers dangling. The closing null is not counted in the size passed on.
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  Zell::DApplication::SetProcessArguments(int(arguments.size()), argv.data());
  Zell::DStandardViewTypes::Install();
  auto application = Zell::DApp();

  std::atomic<bool> done{false};
  std::thread driver([&] {
    body();
    done = true;
    if (auto running = Zell::DAppIfCreated())
      running->AsyncInvokeFunction([] {
        // Looked up again, since this runs later, on the application's thread.
        if (auto self = Zell::DAppIfCreated()) self->Shutdown();
      });
  });
  application->Run();
  // The loop ended by itself (the last window closed) before the body: it goes on to its end.
  driver.join();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return done;
}

}  // namespace tavrel::e2e
