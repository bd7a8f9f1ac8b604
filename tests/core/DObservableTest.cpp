/*
 * Pins down how DObservable delivers notifications. Observers register under one key or for all
 * keys, either with a callback or without one, in which case ChangeNotification is called on the
 * observer itself. Observers are held weakly, and entries of destroyed ones are erased when their
 * list is next walked. Notify has to stay correct while callbacks add or remove entries, destroy
 * observers, release the subject or throw.
 */
#include "core/object/DObservable.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/object/DChangeBatch.h"
#include "support/LogCapture.h"

namespace {

using Zell::DObservable;
using Zell::DSharable;

class ObservableSubject : public DObservable {};

// Records what reaches it through ChangeNotification.
class Listener : public DSharable {
 public:
  // Raw pointers suffice, as entries are compared only by address, and recording a call must not
  // extend the life of the objects.
  struct Heard {
    DSharable* sender;
    DSharable* observed;
    std::string key;
  };
  void ChangeNotification(std::shared_ptr<DSharable> sender, std::shared_ptr<DSharable> observed,
                          const std::string& key) override {
    heard.push_back({sender.get(), observed.get(), key});
  }
  std::vector<Heard> heard;
};

struct ObservableTest : ::testing::Test {
  std::shared_ptr<ObservableSubject> subject = std::make_shared<ObservableSubject>();
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

// One listener stands in two lists and so hears twice. The all-key entry also receives the real
// key, "Name".
TEST_F(ObservableTest, ObserverOfKeyAndOfAllKeysHearsTwiceWithTheKey) {
  subject->AddChangeNotificationObserver(listener, "Name");
  subject->AddChangeNotificationObserver(listener);
  subject->Notify(subject, "Name");
  ASSERT_EQ(listener->heard.size(), 2u);
  for (const auto& heard : listener->heard) {
    EXPECT_EQ(heard.key, "Name");
    EXPECT_EQ(heard.sender, subject.get());
    EXPECT_EQ(heard.observed, subject.get());
  }
}

// Without a callback, two equal registrations in one list would only repeat the same call on the
// same object, so they collapse into one delivery. The next test shows that callbacks do not
// collapse.
TEST_F(ObservableTest, CallbackLessRegistrationsAreDeliveredOncePerList) {
  subject->AddChangeNotificationObserver(listener, "Name");
  subject->AddChangeNotificationObserver(listener, "Name");
  subject->Notify(subject, "Name");
  EXPECT_EQ(listener->heard.size(), 1u);
}

TEST_F(ObservableTest, CallbacksRunForEveryRegistrationIncludingDuplicates) {
  int calls = 0;
  subject->AddObserver(listener, "Name", [&] { ++calls; });
  subject->AddObserver(listener, "Name", [&] { ++calls; });
  subject->Notify(subject, "Name");
  EXPECT_EQ(calls, 2);
}

TEST_F(ObservableTest, DestroyedObserverIsNotDeliveredAndItsEntriesAreErasedOnTheNextWalk) {
  int calls = 0;
  subject->AddObserver(listener, "Name", [&] { ++calls; });
  subject->AddChangeNotificationObserver(listener, "Name");
  // The count covers entries with and without a callback under the same key.
  EXPECT_EQ(subject->ObserverCount("Name"), 2u);
  listener.reset();
  subject->Notify(subject, "Name");
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(subject->ObserverCount("Name"), 0u);
  // The walk erases the dead entries but leaves the now empty list in place.
  EXPECT_TRUE(subject->HasObserverList("Name"));
}

TEST_F(ObservableTest, NotifyingAKeyWithoutAListCreatesNoneAndReachesOnlyAllKeyObservers) {
  std::vector<std::string> keys;
  subject->AddKeyObserver(listener, [&](const std::string& key) { keys.push_back(key); });
  subject->Notify(subject, "Other");
  // Notifying only looks a key up. Creating a list here would leave an empty one behind for a key
  // nobody observes.
  EXPECT_FALSE(subject->HasObserverList("Other"));
  EXPECT_EQ(keys, std::vector<std::string>{"Other"});
  subject->Notify(subject, "");
  EXPECT_EQ(keys.size(), 2u);
}

TEST_F(ObservableTest, RemoveObserverRemovesEveryEntryUnderThatKeyOnly) {
  int name = 0, other = 0;
  auto second = std::make_shared<Listener>();
  subject->AddObserver(listener, "Name", [&] { ++name; });
  subject->AddChangeNotificationObserver(listener, "Name");
  subject->AddObserver(second, "Name", [&] { ++name; });
  subject->AddObserver(listener, "Other", [&] { ++other; });
  // Removes the listener's callback entry and its callback-less one under "Name". The second
  // observer's entry there and the listener's own under "Other" stay.
  subject->RemoveObserver(listener, "Name");
  subject->Notify(subject, "Name");
  subject->Notify(subject, "Other");
  EXPECT_EQ(name, 1);
  EXPECT_EQ(other, 1);
  EXPECT_TRUE(listener->heard.empty());
  subject->RemoveObserverFromAllKeys(listener);
  subject->Notify(subject, "Other");
  EXPECT_EQ(other, 1);
}

TEST_F(ObservableTest, EmptyObserverPointerGivesAnEntryThatIsNeverLive) {
  int calls = 0;
  // A null observer is accepted, but its entry counts as one whose observer is gone, so the next
  // walk skips and erases it.
  subject->AddObserver(nullptr, "Name", [&] { ++calls; });
  subject->Notify(subject, "Name");
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(subject->ObserverCount("Name"), 0u);
}

// Callbacks that edit the list being dispatched must neither crash nor skip unrelated entries.
TEST_F(ObservableTest, CallbackRemovingOtherObserversDoesNotSkipUnrelatedEntries) {
  auto victim = std::make_shared<Listener>();
  auto later = std::make_shared<Listener>();
  std::vector<std::string> order;
  subject->AddObserver(listener, "Name", [&] {
    order.push_back("first");
    // The callback removes its own entry while it is still running and then goes on using its
    // captures on the next line. The dispatch must therefore keep the callback alive until it
    // returns.
    subject->RemoveObserver(listener, "Name");
    subject->RemoveObserver(victim, "Name");
  });
  subject->AddObserver(victim, "Name", [&] { order.push_back("victim"); });
  subject->AddObserver(later, "Name", [&] { order.push_back("later"); });
  subject->Notify(subject, "Name");
  // Two entries vanish during the walk, and "later" must still be reached; a walk by plain
  // position would step past it.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "later"}));
}

TEST_F(ObservableTest, CallbackAddingObserversAndDestroyingALaterObserverStaysValid) {
  auto doomed = std::make_shared<Listener>();
  auto last = std::make_shared<Listener>();
  int added = 0, doomedCalls = 0, lastCalls = 0;
  subject->AddObserver(listener, "Name", [&] {
    // Enough additions to make growing storage move while the list is being walked, so a pointer
    // held into it would go stale.
    for (int i = 0; i < 50; ++i) subject->AddObserver(listener, "Name", [&] { ++added; });
    // Drops the only owner of an observer whose turn has not come yet; its entry must be found
    // dead when the walk reaches it.
    doomed.reset();
  });
  subject->AddObserver(doomed, "Name", [&] { ++doomedCalls; });
  subject->AddObserver(last, "Name", [&] { ++lastCalls; });
  subject->Notify(subject, "Name");
  EXPECT_EQ(doomedCalls, 0);
  EXPECT_EQ(lastCalls, 1);
  EXPECT_EQ(added, 0);  // entries added during a dispatch wait for the next one
  subject->Notify(subject, "Name");
  // This second dispatch runs the first fifty and adds another fifty that wait in turn, so the
  // count is 50 and not 100.
  EXPECT_EQ(added, 50);
}

TEST_F(ObservableTest, ObserverDroppingTheLastOwnerOfTheSubjectDuringDispatchIsSafe) {
  int after = 0;
  // Releases the fixture's pointer, the only owner held outside the dispatch, while the subject is
  // still walking its list.
  subject->AddObserver(listener, "Name", [&] { subject.reset(); });
  subject->AddObserver(listener, "Name", [&] { ++after; });
  auto* raw = subject.get();
  // Called through the raw pointer with a null sender, because passing subject would itself hold
  // the object alive and hide the case. The second callback still runs, so the walk survives the
  // release.
  raw->Notify(nullptr, "Name");
  EXPECT_EQ(after, 1);
}

TEST_F(ObservableTest, ThrowingObserverIsLoggedAndDispatchGoesOn) {
  tavrel::test::LogCapture log;
  int after = 0;
  subject->AddObserver(listener, "Name", [] { throw std::runtime_error("boom"); });
  subject->AddObserver(listener, "Name", [&] { ++after; });
  subject->Notify(subject, "Name");
  EXPECT_EQ(after, 1);
  // The change depth has to return to zero even when an observer throws.
  EXPECT_EQ(Zell::DChangeDepth(), 0);
  EXPECT_TRUE(log.Contains("boom"));
}

TEST(SharableTest, SharableIsEmptyWhenNoSharedPointerOwnsTheObject) {
  ObservableSubject onStack;
  // Gives an empty pointer for an object on the stack, where the standard shared_from_this would
  // throw.
  EXPECT_EQ(onStack.Sharable(), nullptr);
  auto owned = std::make_shared<ObservableSubject>();
  EXPECT_EQ(owned->Sharable().get(), owned.get());
}

}  // namespace
