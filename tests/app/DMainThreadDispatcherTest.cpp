/*
 * Drives the dispatcher with a real Qt event loop: tests post functions that record their order or
 * thread, and the last one calls Done to end RunLoopUntilDone. Tests about dropped functions watch
 * the use count of a shared token instead, which shows whether a queued copy is still alive. The
 * fixture owns the QCoreApplication, which has to exist before a loop runs.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <thread>
#include <vector>

#include "app/application/DMainThreadDispatcher.h"
#include "support/LogCapture.h"

namespace {

class DMainThreadDispatcherTest : public ::testing::Test {
 protected:
  // Runs the loop until `done` is called or a generous time-out passes; false on the time-out.
  bool RunLoopUntilDone() {
    QEventLoop loop;
    bool timedOut = false;
    done_ = [&] { loop.quit(); };
    // With the loop as context object, the timer's function is dropped together with the loop, so
    // it can't fire in a later run and touch locals that are gone.
    QTimer::singleShot(10000, &loop, [&] {
      timedOut = true;
      loop.quit();
    });
    loop.exec();
    done_ = nullptr;
    return !timedOut;
  }
  void Done() {
    if (done_) done_();
  }

  // QCoreApplication keeps using argc and argv for its whole life, so these members must be
  // declared before it and be destroyed after it.
  int argc_ = 1;
  char name_[8] = "tests";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication application_{argc_, argv_};
  std::function<void()> done_;
};

TEST_F(DMainThreadDispatcherTest, RunsPostedFunctionsInOrderInLaterTurns) {
  Zell::DMainThreadDispatcher dispatcher;
  std::vector<int> order;
  dispatcher.Post([&] { order.push_back(1); });
  dispatcher.Post([&] {
    order.push_back(2);
    // Function 3 is already waiting when this one is posted from inside 2, so 4 goes behind it.
    dispatcher.Post([&] {
      order.push_back(4);
      Done();
    });
  });
  dispatcher.Post([&] { order.push_back(3); });
  EXPECT_TRUE(order.empty());  // posting never runs anything at once
  ASSERT_TRUE(RunLoopUntilDone());
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(DMainThreadDispatcherTest, UrgentFunctionRunsBeforeWaitingOnes) {
  Zell::DMainThreadDispatcher dispatcher;
  std::vector<int> order;
  dispatcher.Post([&] { order.push_back(1); });
  dispatcher.Post([&] { order.push_back(2); });
  // The flag puts 0 ahead of 1 and 2, although it is posted third.
  dispatcher.Post([&] { order.push_back(0); }, true);
  dispatcher.Post([&] { Done(); });
  ASSERT_TRUE(RunLoopUntilDone());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(DMainThreadDispatcherTest, FunctionsFromAnotherThreadRunOnTheCreatingThread) {
  Zell::DMainThreadDispatcher dispatcher;
  const auto mainThread = std::this_thread::get_id();
  std::thread::id ranOn;
  std::thread poster([&] {
    dispatcher.Post([&] {
      ranOn = std::this_thread::get_id();
      Done();
    });
  });
  // After the join the posting thread no longer exists, so the function can only run once the loop
  // below turns.
  poster.join();
  ASSERT_TRUE(RunLoopUntilDone());
  EXPECT_EQ(ranOn, mainThread);
}

TEST_F(DMainThreadDispatcherTest, ClosedDispatcherDropsWaitingAndLaterFunctionsAndFreesThem) {
  auto dispatcher = std::make_unique<Zell::DMainThreadDispatcher>();
  auto token = std::make_shared<int>(0);
  bool ran = false;
  // Each posted function holds its own copy of token, one queued before Close and one posted after
  // it; the count falls back to 1 only if neither is kept.
  dispatcher->Post([&ran, token] { ran = true; });
  dispatcher->Close();
  dispatcher->Post([&ran, token] { ran = true; });
  EXPECT_TRUE(dispatcher->IsClosed());
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(ran);
  dispatcher.reset();
  EXPECT_EQ(token.use_count(), 1);  // every copy of the functions was freed
}

TEST_F(DMainThreadDispatcherTest, FunctionsStillQueuedAreFreedWithTheDispatcher) {
  auto token = std::make_shared<int>(0);
  {
    Zell::DMainThreadDispatcher dispatcher;
    dispatcher.Post([token] {});
    EXPECT_EQ(token.use_count(), 2);
  }
  EXPECT_EQ(token.use_count(), 1);
}

TEST_F(DMainThreadDispatcherTest, ExceptionInAPostedFunctionIsLoggedAndTheLoopGoesOn) {
  tavrel::test::LogCapture capture;
  Zell::DMainThreadDispatcher dispatcher;
  bool secondRan = false;
  dispatcher.Post([] { throw std::runtime_error("boom"); });
  dispatcher.Post([&] {
    secondRan = true;
    Done();
  });
  ASSERT_TRUE(RunLoopUntilDone());
  EXPECT_TRUE(secondRan);
  EXPECT_TRUE(capture.Contains("posted function failed: boom\n"));
}

}  // namespace
