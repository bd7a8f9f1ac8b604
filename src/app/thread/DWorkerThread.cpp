#include "app/thread/DWorkerThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "core/util/Log.h"

namespace Zell {
namespace {
// The state whose loop runs on this thread, so that Stop can tell a call from its own work function.
thread_local const void* tCurrentWorker = nullptr;
}  // namespace

struct DWorkerThread::State {
  std::thread thread;  // touched only by the owner's thread
  std::mutex mutex;
  std::condition_variable wake;
  std::atomic<bool> running{false};
  int pending = 0;  // signals no run has consumed yet; guarded by mutex

  void Signal() {
    {
      std::lock_guard lock(mutex);
      ++pending;
    }
    wake.notify_one();
  }

  bool OnWorkerThread() const { return tCurrentWorker == this; }

  static void Loop(const std::shared_ptr<State>& state, const std::function<void()>& work) {
    tCurrentWorker = state.get();
    while (state->running.load()) {
      {
        std::unique_lock lock(state->mutex);
        state->wake.wait(lock, [&] { return state->pending > 0; });
      }
      if (!state->running.load()) break;
      // Nothing on this thread could handle an exception, and it must not end the process.
      try {
        work();
      } catch (const std::exception& error) {
        Log("worker thread: work function failed: %s", error.what());
      } catch (...) {
        Log("worker thread: work function failed");
      }
      std::lock_guard lock(state->mutex);
      --state->pending;
    }
  }
};

DWorkerThread::DWorkerThread() : state_(std::make_shared<State>()) {}

DWorkerThread::~DWorkerThread() {
  Stop();
  // A worker destroyed by its own work function cannot join itself; the thread keeps the state alive.
  if (state_->OnWorkerThread() && state_->thread.joinable()) state_->thread.detach();
}

bool DWorkerThread::Start(std::function<void()> work) {
  if (state_->running.load() || state_->OnWorkerThread()) {
    Log("attempt to start a worker thread that is already running");
    return false;
  }
  if (!work) {
    Log("attempt to start a worker thread without a work function");
    return false;
  }
  if (state_->thread.joinable()) state_->thread.join();  // it stopped itself and is ending
  {
    std::lock_guard lock(state_->mutex);
    state_->pending = 0;
  }
  state_->running.store(true);
  state_->thread = std::thread([state = state_, work = std::move(work)] { State::Loop(state, work); });
  return true;
}

void DWorkerThread::Signal() { state_->Signal(); }

void DWorkerThread::Stop() {
  const bool wasRunning = state_->running.exchange(false);
  if (state_->OnWorkerThread()) {
    if (wasRunning) state_->Signal();
    return;  // the loop ends after this run; the owner joins it
  }
  if (wasRunning) state_->Signal();  // wakes a waiting loop so that it sees the cleared flag
  // Also joins a loop that stopped itself from its own run.
  if (state_->thread.joinable()) state_->thread.join();
}

bool DWorkerThread::IsRunning() const { return state_->running.load(); }

void SleepMilliseconds(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace Zell
