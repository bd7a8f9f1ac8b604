#pragma once
// The in-process kind of end-to-end test: the test program itself makes the real application as the
// program does (the product's controller through CreateAppController, the files as its command line,
// the xcb platform on the test's X server), runs its Qt loop on the main thread, and runs the test's
// body on a thread of its own, which drives the windows through XTest and reads the application's
// state with OnMain. The application ends when the body returns. A process holds one application:
// run each in-process test in a process of its own, as ctest does.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace tavrel::e2e {

class PulseServer;
class XSession;

class InProcessApplication {
 public:
  // Runs the application until `body` has returned (and then at most 10 s more for it to end).
  // False (with a test failure) when the process already ran one.
  static bool Run(const XSession& session, const PulseServer& pulse, const std::vector<std::string>& files,
                  const std::function<void()>& body);

  // Runs `function` on the application's thread and waits at most 10 s for its result: the
  // result, or a value-made one (and a test failure) when the loop did not run it in time. Only
  // from the body's thread while Run runs.
  template <typename Function>
  static auto OnMain(Function function) -> std::invoke_result_t<Function> {
    using Result = std::invoke_result_t<Function>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(function));
    std::future<Result> result = task->get_future();
    if (!Post([task] { (*task)(); }) || result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      NotRunInTime();
      if constexpr (!std::is_void_v<Result>)
        return Result{};
      else
        return;
    }
    return result.get();
  }

 private:
  static bool Post(std::function<void()> function);
  static void NotRunInTime();
};

}  // namespace tavrel::e2e
