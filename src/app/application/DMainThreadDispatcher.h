#pragma once
// The queue of functions handed to the user-interface thread, over the Qt event loop: posting from
// any thread, execution on the thread that created the dispatcher, in posting order, at most once,
// and never blocking the poster. Once closed, nothing posted earlier or later runs; functions that
// never ran are destroyed with their queue. Construct, close and destroy on the UI thread, after the
// Qt application object exists.

#include <functional>
#include <memory>

namespace Zell {

class DMainThreadDispatcher {
 public:
  DMainThreadDispatcher();
  ~DMainThreadDispatcher();
  DMainThreadDispatcher(const DMainThreadDispatcher&) = delete;
  DMainThreadDispatcher& operator=(const DMainThreadDispatcher&) = delete;

  // Queues the function for a later turn of the loop. An urgent function runs before every
  // ordinary one still waiting (the start-up callback uses it).
  void Post(std::function<void()> function, bool urgent = false);
  // Stops running functions: those waiting and those posted later are dropped.
  void Close();
  bool IsClosed() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace Zell
