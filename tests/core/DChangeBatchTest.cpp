/*
 * Checks when deferred callbacks run relative to a nesting depth of changes. DPerformAfterChanges
 * queues a callback under a key, and the queue runs when the depth returns to zero, either through
 * DAddChangeDepth or when the outermost DChangeBatch ends. Depth and queue outlive a single test,
 * so each test has to bring the depth back to zero and let its callbacks run while the locals they
 * refer to are still alive.
 */
#include "core/object/DChangeBatch.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/object/DObservable.h"
#include "support/LogCapture.h"

namespace {

using Zell::DAddChangeDepth;
using Zell::DPerformAfterChanges;

class Subject : public Zell::DObservable {};

// The observer runs on each of the three notifications, but they all queue under "refresh", so one
// callback is left. Raising and lowering the depth by hand has to balance exactly.
TEST(ChangeBatchTest, ThreeQueuedWritesInOneBatchRunTheCallbackOnceAfterTheBatch) {
  auto subject = std::make_shared<Subject>();
  auto observer = std::make_shared<Subject>();
  int runs = 0;
  subject->AddObserver(observer, "Volume", [&] { DPerformAfterChanges("refresh", [&] { ++runs; }); });
  DAddChangeDepth(1);
  for (int i = 0; i < 3; ++i) subject->Notify(subject, "Volume");
  EXPECT_EQ(runs, 0);
  DAddChangeDepth(-1);
  EXPECT_EQ(runs, 1);
}

// Keys are sorted, so "a" runs before "b" although it was queued later. A second request for a
// waiting key is dropped, not put in place of the first.
TEST(ChangeBatchTest, CallbacksRunInKeyOrderAndTheFirstRequestForAKeyWins) {
  std::string order;
  {
    Zell::DChangeBatch batch;
    DPerformAfterChanges("b", [&] { order += "b"; });
    DPerformAfterChanges("a", [&] { order += "a"; });
    DPerformAfterChanges("a", [&] { order += "second a"; });
  }
  EXPECT_EQ(order, "ab");
}

// Queuing never runs anything by itself, even outside a batch. Something has to raise the depth
// and lower it again.
TEST(ChangeBatchTest, CallbackQueuedAtDepthZeroWaitsForTheNextReturnToZero) {
  int runs = 0;
  DPerformAfterChanges("later", [&] { ++runs; });
  EXPECT_EQ(runs, 0);
  DAddChangeDepth(1);
  EXPECT_EQ(runs, 0);
  DAddChangeDepth(-1);
  EXPECT_EQ(runs, 1);
}

// Work queued by a running callback is not picked up by the same pass; the empty batch below
// triggers it.
TEST(ChangeBatchTest, CallbackQueuedWhileCallbacksRunWaitsForTheNextReturnToZero) {
  int inner = 0;
  {
    Zell::DChangeBatch batch;
    DPerformAfterChanges("outer", [&] { DPerformAfterChanges("inner", [&] { ++inner; }); });
  }
  EXPECT_EQ(inner, 0);
  { Zell::DChangeBatch batch; }
  EXPECT_EQ(inner, 1);
}

// Key "a" has already left the queue when its callback runs, so it can be queued again. The nested
// batch ends at depth zero and runs that new entry at once, before the outer pass reaches "b",
// hence "aAb".
TEST(ChangeBatchTest, ChangeInsideACallbackRunsNewlyQueuedWorkNestedBeforeTheOuterWalkGoesOn) {
  std::string order;
  {
    Zell::DChangeBatch batch;
    DPerformAfterChanges("a", [&] {
      order += "a";
      DPerformAfterChanges("a", [&] { order += "A"; });
      Zell::DChangeBatch nested;  // a property change inside the callback
    });
    DPerformAfterChanges("b", [&] { order += "b"; });
  }
  EXPECT_EQ(order, "aAb");
}

// Notify opens its own batch around the key observers, and that batch ends before the observers of
// all keys are told. Deferred work is therefore finished by the time they hear of the change.
TEST(ChangeBatchTest, ActionOutsideABatchRunsKeyObserversWorkBeforeAllKeyObserversHear) {
  auto subject = std::make_shared<Subject>();
  auto observer = std::make_shared<Subject>();
  std::string order;
  subject->AddObserver(observer, "MouseDown", [&] { DPerformAfterChanges("k1", [&] { order += "deferred "; }); });
  subject->AddKeyObserver(observer, [&](const std::string& key) { order += "all:" + key + " "; });
  subject->Notify(subject, "MouseDown");
  EXPECT_EQ(order, "deferred all:MouseDown ");
}

TEST(ChangeBatchTest, ASuspensionRunsTheQueuedWorkLetsItsOwnBatchesEndAndRestoresTheDepth) {
  std::string order;
  {
    Zell::DChangeBatch outer;
    Zell::DChangeBatch nested;
    DPerformAfterChanges("queued", [&] { order += "queued "; });
    {
      // Creating the suspension runs what is queued and sets the depth from 2 to 0. A batch opened
      // inside can then reach zero by itself and run "tick"; with the outer depth still counted,
      // it would wait for both outer batches.
      Zell::DChangeBatchSuspension loop;
      EXPECT_EQ(order, "queued ");
      EXPECT_EQ(Zell::DChangeDepth(), 0);
      {
        Zell::DChangeBatch tick;
        DPerformAfterChanges("tick", [&] { order += "tick "; });
      }
      EXPECT_EQ(order, "queued tick ");
    }
    // The old depth is back, so "after" waits for the outer batches again.
    EXPECT_EQ(Zell::DChangeDepth(), 2);
    DPerformAfterChanges("after", [&] { order += "after "; });
  }
  EXPECT_EQ(order, "queued tick after ");
  EXPECT_EQ(Zell::DChangeDepth(), 0);
  // Outside any batch it changes nothing.
  { Zell::DChangeBatchSuspension idle; }
  EXPECT_EQ(Zell::DChangeDepth(), 0);
}

// The batch ends while the logic_error is already unwinding the stack, and its destructor runs the
// callbacks. An exception leaving a destructor at that point would end the program, so theirs has
// to be caught and logged inside.
TEST(ChangeBatchTest, ThrowingCallbacksAreLoggedOthersRunAndTheDepthReturnsToZero) {
  tavrel::test::LogCapture log;
  int runs = 0;
  auto subject = std::make_shared<Subject>();
  auto observer = std::make_shared<Subject>();
  subject->AddObserver(observer, "Key", [] { throw std::runtime_error("observer failed"); });
  try {
    Zell::DChangeBatch batch;
    DPerformAfterChanges("a", [] { throw std::runtime_error("callback failed"); });
    DPerformAfterChanges("b", [&] { ++runs; });
    subject->Notify(subject, "Key");
    throw std::logic_error("escapes the batch");
  } catch (const std::logic_error&) {
  }
  EXPECT_EQ(Zell::DChangeDepth(), 0);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(log.Contains("callback failed"));
  EXPECT_TRUE(log.Contains("observer failed"));
}

}  // namespace
