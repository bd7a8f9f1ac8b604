#pragma once
// Runs one work function on a background thread, once per signal. Signals are counted, not merged:
// three signals given while a run is under way cause three more runs. Start, Stop and destruction
// belong to the owner's thread; Signal may come from any thread. The worker never outlives its handle:
// the destructor stops and joins it.

#include <functional>
#include <memory>

namespace Zell {

class DWorkerThread {
 public:
  DWorkerThread();
  ~DWorkerThread();
  DWorkerThread(const DWorkerThread&) = delete;
  DWorkerThread& operator=(const DWorkerThread&) = delete;

  // Starts the thread with a copy of the work function. Refused (logged) while a thread is running;
  // a stopped worker may be started again, without the signals left over from its previous run.
  bool Start(std::function<void()> work);
  // Asks for one more run of the work function.
  void Signal();
  // Ends the loop and waits until a run under way has returned; later pending signals never run.
  // Does nothing on a worker that is not running. Called from the work function itself, it ends the
  // loop after the current run without waiting for itself.
  void Stop();
  bool IsRunning() const;

 private:
  struct State;
  std::shared_ptr<State> state_;  // shared with the thread, so a detached thread never dangles
};

// Blocks the calling thread for the given number of milliseconds (work functions pace themselves).
void SleepMilliseconds(int milliseconds);

}  // namespace Zell
