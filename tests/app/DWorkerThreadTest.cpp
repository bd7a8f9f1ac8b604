/*
 * Drives a Zell::DWorkerThread through start, signal, stop, restart and destruction, and checks
 * how often the work handed to it ran. In most tests a WorkProbe supplies that work and holds each
 * run until the test releases it, so the test can act while a run is known to be in progress.
 * Tests wait on the probe's counters or poll IsRunning, both bounded by kTimeout. Where Stop or
 * the destructor must wait for a held run, it is called on a second thread, which leaves the test
 * thread free to release the run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "app/thread/DWorkerThread.h"
#include "support/WaitLimit.h"

namespace {

using namespace std::chrono_literals;
constexpr auto kTimeout = tavrel::test::kWaitLimit;

// Counts runs of a work function and lets a test hold a run until it releases it.
class WorkProbe {
 public:
  // The returned function points back to this probe, so the probe must outlive the last run.
  std::function<void()> Work() {
    return [this] {
      std::unique_lock lock(mutex_);
      ++started_;
      changed_.notify_all();
      // Run n passes once releasedRuns_ reaches n: with started_ at 2 and releasedRuns_ at 1, the
      // second run stays blocked. The wait has no time limit, but it gives up mutex_ so that other
      // threads can read the counters.
      changed_.wait(lock, [&] { return releasedRuns_ >= started_; });
      ++finished_;
      changed_.notify_all();
    };
  }
  // Lets every run up to the n-th return.
  void ReleaseRuns(int n) {
    std::lock_guard lock(mutex_);
    // A total counted from the first run, not an addition to earlier releases.
    releasedRuns_ = n;
    changed_.notify_all();
  }
  void ReleaseAll() { ReleaseRuns(1 << 30); }
  bool WaitStarted(int n) {
    std::unique_lock lock(mutex_);
    // True at once if the n-th run began earlier, false on timeout. It cannot show that no further
    // run follows, so exact counts are checked after Stop.
    return changed_.wait_for(lock, kTimeout, [&] { return started_ >= n; });
  }
  bool WaitFinished(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kTimeout, [&] { return finished_ >= n; });
  }
  int Started() {
    std::lock_guard lock(mutex_);
    return started_;
  }
  int Finished() {
    std::lock_guard lock(mutex_);
    return finished_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int started_ = 0;       // guarded by mutex_
  int finished_ = 0;      // guarded by mutex_
  int releasedRuns_ = 0;  // guarded by mutex_
};

bool WaitUntilStopped(const Zell::DWorkerThread& worker) {
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  // IsRunning turns false while Stop is still waiting for a held run, which tells a test that the
  // stop has taken effect.
  while (worker.IsRunning()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(DWorkerThreadTest, StopWithoutSignalNeverRunsTheWork) {
  WorkProbe probe;
  probe.ReleaseAll();
  Zell::DWorkerThread worker;
  ASSERT_TRUE(worker.Start(probe.Work()));
  EXPECT_TRUE(worker.IsRunning());
  worker.Stop();
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_EQ(probe.Started(), 0);
}

TEST(DWorkerThreadTest, ThreeSignalsGiveThreeRuns) {
  WorkProbe probe;
  Zell::DWorkerThread worker;
  ASSERT_TRUE(worker.Start(probe.Work()));
  worker.Signal();
  ASSERT_TRUE(probe.WaitStarted(1));
  // Two more while the first run is held: counted, not merged.
  worker.Signal();
  worker.Signal();
  probe.ReleaseAll();
  ASSERT_TRUE(probe.WaitFinished(3));
  worker.Stop();
  EXPECT_EQ(probe.Started(), 3);
  EXPECT_EQ(probe.Finished(), 3);
}

TEST(DWorkerThreadTest, StopDuringARunWaitsForItAndDropsPendingSignals) {
  WorkProbe probe;
  Zell::DWorkerThread worker;
  ASSERT_TRUE(worker.Start(probe.Work()));
  worker.Signal();
  ASSERT_TRUE(probe.WaitStarted(1));
  worker.Signal();
  worker.Signal();
  worker.Signal();

  std::atomic<bool> stopReturned{false};
  std::thread stopper([&] {
    worker.Stop();
    stopReturned = true;
  });
  // Releasing the run before this point could let a pending signal start a second one.
  ASSERT_TRUE(WaitUntilStopped(worker));
  EXPECT_FALSE(stopReturned.load());  // still waiting for the run in progress
  probe.ReleaseAll();
  stopper.join();
  EXPECT_TRUE(stopReturned.load());
  EXPECT_EQ(probe.Started(), 1);
  EXPECT_EQ(probe.Finished(), 1);
}

TEST(DWorkerThreadTest, DestructionStopsAndJoinsARunningWorker) {
  WorkProbe probe;
  auto worker = std::make_unique<Zell::DWorkerThread>();
  ASSERT_TRUE(worker->Start(probe.Work()));
  worker->Signal();
  ASSERT_TRUE(probe.WaitStarted(1));
  worker->Signal();

  std::atomic<int> finishedWhenDestroyed{-1};
  const Zell::DWorkerThread* raw = worker.get();  // alive while its destructor waits for the join
  std::thread destroyer([&] {
    worker.reset();
    finishedWhenDestroyed = probe.Finished();
  });
  // reset() empties the unique_ptr before the destructor runs, so the worker is reached through
  // raw here.
  ASSERT_TRUE(WaitUntilStopped(*raw));
  probe.ReleaseAll();
  destroyer.join();
  // The destructor returned only after the run it interrupted had returned, and ran nothing more.
  EXPECT_EQ(finishedWhenDestroyed.load(), 1);
  EXPECT_EQ(probe.Started(), 1);
}

TEST(DWorkerThreadTest, StopOnAStoppedOrNeverStartedWorkerDoesNothing) {
  Zell::DWorkerThread never;
  never.Stop();
  never.Signal();
  EXPECT_FALSE(never.IsRunning());

  WorkProbe probe;
  probe.ReleaseAll();
  Zell::DWorkerThread worker;
  ASSERT_TRUE(worker.Start(probe.Work()));
  worker.Stop();
  worker.Stop();
  EXPECT_EQ(probe.Started(), 0);
}

TEST(DWorkerThreadTest, SecondStartWhileRunningIsRefused) {
  WorkProbe first;
  first.ReleaseAll();
  std::atomic<int> secondRuns{0};
  Zell::DWorkerThread worker;
  ASSERT_TRUE(worker.Start(first.Work()));
  // The refused call must leave the first function in place, as the signal below then shows.
  EXPECT_FALSE(worker.Start([&] { ++secondRuns; }));
  worker.Signal();
  ASSERT_TRUE(first.WaitFinished(1));
  worker.Stop();
  EXPECT_EQ(secondRuns.load(), 0);
}

TEST(DWorkerThreadTest, RestartAfterStopIgnoresSignalsOfThePreviousRun) {
  WorkProbe first;
  Zell::DWorkerThread worker;
  ASSERT_TRUE(worker.Start(first.Work()));
  worker.Signal();
  ASSERT_TRUE(first.WaitStarted(1));
  worker.Signal();
  worker.Signal();
  std::thread stopper([&] { worker.Stop(); });
  ASSERT_TRUE(WaitUntilStopped(worker));
  first.ReleaseAll();
  stopper.join();

  WorkProbe second;
  second.ReleaseAll();
  ASSERT_TRUE(worker.Start(second.Work()));
  worker.Signal();
  ASSERT_TRUE(second.WaitFinished(1));
  worker.Stop();
  // Had the two signals left over from the first run survived, up to three runs could be counted.
  EXPECT_EQ(second.Started(), 1);
}

TEST(DWorkerThreadTest, WorkFunctionMayStopItsOwnWorker) {
  Zell::DWorkerThread worker;
  std::atomic<int> runs{0};
  ASSERT_TRUE(worker.Start([&] {
    ++runs;
    worker.Stop();  // must not try to join itself
  }));
  worker.Signal();
  worker.Signal();
  ASSERT_TRUE(WaitUntilStopped(worker));
  // It must also come before the end of the test because runs, declared after worker, is destroyed
  // first.
  worker.Stop();  // joins the finished thread
  EXPECT_EQ(runs.load(), 1);
}

}  // namespace
