/*
 * Sets, clears, reads and compares the vector and object properties of one Holder, and checks the
 * returned flag, the contents and often the number of notifications. The fixture builds a fresh
 * Holder and two tracks for each test and hooks a counter to one of the vectors, so a test can
 * tell an accepted change from a refused one. A setter is expected to return true and notify when
 * it changed the property, and to return false without notifying when it did not. The last tests
 * turn to single-object properties, which can hold an object of another class or outlast the
 * object they point to.
 */
#include "core/properties/DPropertyVectorT.h"

#include <gtest/gtest.h>

#include "core/object/DObject.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyVariant.h"
#include "support/LogCapture.h"

namespace {

using namespace Zell;

class VectorTrack : public DObject {};
class Other : public DObject {};

class Holder : public DObject {
 public:
  DPropertyVectorT<DObject> items{this, "Items"};
  DPropertyVectorT<VectorTrack> tracks{this, "Tracks"};
  DPropertyVectorT<VectorTrack> fixed{this, DProperty::kReadOnly, "Fixed"};
  DPropertyObjectT<VectorTrack> track{this, "Track"};
  DPropertyObjectT_Weak<VectorTrack> weakTrack{this, "WeakTrack"};
};

struct VectorTest : ::testing::Test {
  std::shared_ptr<Holder> holder = DCreate<Holder>();
  std::shared_ptr<DObject> observer = DCreate<DObject>();
  std::shared_ptr<VectorTrack> a = DCreate<VectorTrack>();
  std::shared_ptr<VectorTrack> b = DCreate<VectorTrack>();
  int heard = 0;
  void SetUp() override {
    // Only tracks is observed, so changes to items, fixed or the single-object properties leave
    // heard alone.
    holder->tracks.AddObserver(observer, [this] { ++heard; });
  }
};

TEST_F(VectorTest, EqualListIsRefusedSilentlyAndAnotherOrderIsAChange) {
  EXPECT_TRUE(holder->tracks.Set({a, b}));
  EXPECT_FALSE(holder->tracks.Set({a, b}));
  EXPECT_EQ(heard, 1);
  EXPECT_TRUE(holder->tracks.Set({b, a}));
  // A repeated element counts as a change of its own: {b, a} and {b, a, a} differ. The accepted
  // lists are {a, b}, {b, a} and {b, a, a}, which makes heard 3; the refused repeat added nothing.
  EXPECT_TRUE(holder->tracks.Set({b, a, a}));
  EXPECT_EQ(heard, 3);
}

TEST_F(VectorTest, UnpopulatedEmptyVectorAcceptsAnEmptyListOnce) {
  // A vector that was never set differs from one set to an empty list, so the first call is a
  // change although the contents stay empty. The second finds an equal, populated list and is
  // refused.
  EXPECT_TRUE(holder->tracks.Set({}));
  EXPECT_FALSE(holder->tracks.Set({}));
  EXPECT_EQ(heard, 1);
}

TEST_F(VectorTest, MixedListKeepsOnlyElementsOfTheClassInOrder) {
  auto other = DCreate<Other>();
  EXPECT_TRUE(holder->tracks.SetVector({other, b, nullptr, a}));
  EXPECT_EQ(holder->tracks(), (std::vector<std::shared_ptr<VectorTrack>>{b, a}));
  holder->items.Set({a, other, nullptr});
  // The cast picks the overload that takes another property. items holds a, an Other and a null,
  // of which only a passes the class test.
  EXPECT_TRUE(holder->tracks.Set(static_cast<const DProperty&>(holder->items)));
  EXPECT_EQ(holder->tracks(), std::vector<std::shared_ptr<VectorTrack>>{a});
  std::weak_ptr<DObject> gone;
  {
    auto temporary = DCreate<VectorTrack>();
    gone = temporary;
  }
  // An expired weak pointer is dropped like a null one, so of {gone, b} only b stays.
  EXPECT_TRUE(holder->tracks.SetVector(std::vector<std::weak_ptr<DObject>>{gone, b}));
  EXPECT_EQ(holder->tracks(), std::vector<std::shared_ptr<VectorTrack>>{b});
}

TEST_F(VectorTest, ReadOnlyVectorRefusesSilently) {
  tavrel::test::LogCapture log;
  EXPECT_FALSE(holder->fixed.Set({a}));
  EXPECT_FALSE(holder->fixed.SetString("x"));
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(holder->fixed.Count(), 0);
}

TEST_F(VectorTest, ClearEmptiesAndReleasesTheElementsForEveryReader) {
  std::weak_ptr<VectorTrack> released;
  {
    auto c = DCreate<VectorTrack>();
    // Once the block ends the vector holds the last strong reference to c, so the expiry checked
    // at the end shows that Clear let go of the element itself.
    released = c;
    holder->tracks.Set({a, b, c});
  }
  EXPECT_TRUE(holder->tracks.Clear());
  EXPECT_FALSE(holder->tracks.Clear());
  // One notification from Set and one from the first Clear; the second Clear had nothing to
  // change.
  EXPECT_EQ(heard, 2);
  EXPECT_FALSE(holder->tracks.Populated());
  EXPECT_EQ(holder->tracks.Count(), 0);
  EXPECT_TRUE(holder->tracks.AsVector().empty());
  EXPECT_TRUE(holder->tracks.Get().empty());
  EXPECT_TRUE(holder->tracks.Equals(holder->fixed));
  EXPECT_TRUE(released.expired());
}

TEST_F(VectorTest, ScalarSetterEmptiesThroughTheGuardedSetterAndNotifies) {
  holder->tracks.Set({a});
  // The text is not parsed into elements: a scalar setter leaves the vector empty whatever value
  // it is given.
  EXPECT_TRUE(holder->tracks.SetString("anything"));
  EXPECT_EQ(holder->tracks.Count(), 0);
  EXPECT_EQ(heard, 2);
  EXPECT_FALSE(holder->tracks.SetInt32(3));  // already empty
  holder->tracks.Set({a});
  EXPECT_TRUE(holder->tracks.SetSubValue("w", "1"));
  EXPECT_EQ(holder->tracks.Count(), 0);
}

TEST_F(VectorTest, ComparisonsCountElementsAndScalarReadsAreInitial) {
  holder->tracks.Set({a, b, a});
  holder->items.Set({a, b});
  // Only the counts decide: three elements against two, although both vectors hold the same two
  // objects.
  EXPECT_TRUE(holder->tracks.GreaterThan(holder->items));
  EXPECT_FALSE(holder->items.GreaterThan(holder->tracks));
  EXPECT_TRUE(holder->tracks.Equals(holder->tracks));
  EXPECT_EQ(holder->tracks.AsString(), "");
  EXPECT_EQ(holder->tracks.AsObject(), nullptr);
  EXPECT_TRUE(holder->tracks.IsVector());
}

TEST_F(VectorTest, ObjectPropertyHoldsAnyObjectAndReportsTheClassTest) {
  auto other = DCreate<Other>();
  EXPECT_TRUE(holder->track.IsCorrectType());
  EXPECT_TRUE(holder->track.SetObject(other));
  EXPECT_FALSE(holder->track.IsCorrectType());
  // Get applies the class test and gives null for the Other, while AsObject returns the held
  // object whatever its class.
  EXPECT_EQ(holder->track.Get(), nullptr);
  EXPECT_EQ(holder->track.AsObject(), other);
  EXPECT_TRUE(holder->track.IsStrongObject());
}

TEST_F(VectorTest, WeakPropertyWhoseObjectIsGoneReadsEmpty) {
  int weakHeard = 0;
  holder->weakTrack.AddObserver(observer, [&] { ++weakHeard; });
  {
    auto temporary = DCreate<VectorTrack>();
    holder->weakTrack = temporary;
    EXPECT_EQ(holder->weakTrack.Get(), temporary);
  }
  EXPECT_EQ(holder->weakTrack.AsObject(), nullptr);
  EXPECT_EQ(holder->weakTrack.Get(), nullptr);
  EXPECT_TRUE(holder->weakTrack.IsCorrectType());
  // The target has already expired, so setting an empty pointer is no change; weakHeard stays at
  // the 1 from the assignment above.
  EXPECT_FALSE(holder->weakTrack.Set(std::weak_ptr<DObject>()));
  EXPECT_EQ(weakHeard, 1);
  std::weak_ptr<DObject> into;
  holder->weakTrack.Get(into);
  EXPECT_TRUE(into.expired());
}

}  // namespace
