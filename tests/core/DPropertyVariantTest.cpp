/*
 * Checks the property whose value type can change at run time: how it converts, compares, copies
 * from other properties and holds objects strongly or weakly. The fixture counts notifications of
 * one variant, while a second variant and two typed properties of the same owner serve as sources
 * and comparison partners. The ownership tests create an object in an inner block and test a weak
 * pointer after it, so that only the reference held by the variant decides whether the object is
 * still alive.
 */
#include "core/properties/DPropertyVariant.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/object/DObject.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyVectorT.h"

namespace {

using namespace Zell;

class Owner : public DObject {
 public:
  DPropertyVariant value{this, "Value"};
  DPropertyVariant other{this, "Other"};
  DPropertyObjectT<DObject> item{this, "Item"};
  DPropertyT<int> number{this, "Number"};
};

struct VariantTest : ::testing::Test {
  std::shared_ptr<Owner> owner = DCreate<Owner>();
  std::shared_ptr<DObject> observer = DCreate<DObject>();
  int heard = 0;
  // Attached before the test body runs, so heard includes every announced write to value, also
  // preparatory ones. Writes to other are not counted.
  void SetUp() override {
    owner->value.AddObserver(observer, [this] { ++heard; });
  }
};

TEST_F(VariantTest, NewVariantReadsAsInitialValues) {
  EXPECT_FALSE(owner->value.Populated());
  // An unset colour is opaque black: alpha reads as 1, not 0.
  EXPECT_EQ(owner->value.AsColor(), DColor(0, 0, 0, 1));
  EXPECT_EQ(owner->value.AsString(), "");
  EXPECT_EQ(owner->value.AsObject(), nullptr);
}

TEST_F(VariantTest, SameValueOfAnotherTypeIsAChange) {
  EXPECT_TRUE(owner->value.SetInt32(5));
  EXPECT_EQ(owner->value.AsString(), "5");
  // The stored type is part of the comparison, so text "5" replaces the integer 5 and notifies.
  // Repeating the text is then equal, which leaves heard at 2.
  EXPECT_TRUE(owner->value.SetString("5"));
  EXPECT_EQ(owner->value.AsInt32(), 5);
  EXPECT_FALSE(owner->value.SetString("5"));
  EXPECT_EQ(heard, 2);
}

TEST_F(VariantTest, NaNTwiceNotifiesTwice) {
  EXPECT_TRUE(owner->value.SetDouble(std::nan("")));
  EXPECT_TRUE(owner->value.SetDouble(std::nan("")));
  EXPECT_EQ(heard, 2);
}

TEST_F(VariantTest, SetOtherFromAnObjectPropertyStoresAWeakValue) {
  std::weak_ptr<DObject> weak;
  {
    auto object = DCreate<DObject>();
    weak = object;
    owner->item = object;
    // The object property owns its object strongly, but the variant takes only a weak reference
    // from it.
    EXPECT_TRUE(owner->value.Set(static_cast<const DProperty&>(owner->item)));
    EXPECT_EQ(owner->value.Type(), DPropertyVariant::kWeakObject);
    EXPECT_EQ(owner->value.AsObject(), object);
    // Drops the reference held by item, leaving the local variable as the owner until the block
    // ends.
    owner->item.Clear();
    owner->item.Set(std::shared_ptr<DObject>());
  }
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(owner->value.AsObject(), nullptr);
}

TEST_F(VariantTest, StrongAndWeakObjectStoresSwitchTheReference) {
  std::weak_ptr<DObject> weak;
  {
    auto object = DCreate<DObject>();
    weak = object;
    EXPECT_TRUE(owner->value.SetWeakObject(object));
    // The object is the same, but going from weak to strong counts as a change.
    EXPECT_TRUE(owner->value.SetObject(object));
    EXPECT_TRUE(owner->value.IsStrongObject());
  }
  EXPECT_FALSE(weak.expired());
  // Replacing the strong reference with a weak one releases the last owner, so the object is
  // destroyed here.
  EXPECT_TRUE(owner->value.SetWeakObject(weak));
  EXPECT_TRUE(weak.expired());
}

TEST_F(VariantTest, ClearForgetsTheTypeAndReleasesTheObject) {
  std::weak_ptr<DObject> weak;
  {
    auto object = DCreate<DObject>();
    weak = object;
    owner->value.SetObject(object);
  }
  EXPECT_TRUE(owner->value.Clear());
  // The type is forgotten along with the value, so the variant no longer counts as holding an
  // object.
  EXPECT_FALSE(owner->value.IsObject());
  EXPECT_EQ(owner->value.AsObject(), nullptr);
  EXPECT_TRUE(weak.expired());
}

TEST_F(VariantTest, CopyingAVectorVariantKeepsTheType) {
  auto a = DCreate<DObject>();
  // The same object is listed twice, and the copied size of 2 shows that duplicates are kept.
  owner->other.SetVector({a, a});
  EXPECT_TRUE(owner->value.Set(static_cast<const DProperty&>(owner->other)));
  EXPECT_TRUE(owner->value.IsVector());
  EXPECT_EQ(owner->value.AsVector().size(), 2u);
}

TEST_F(VariantTest, ComparisonsAnyGreaterComponentCountsAndEmptyVariantsAreNeverEqual) {
  owner->value.SetString("abc");
  owner->other.SetString("abb");
  EXPECT_TRUE(owner->value.GreaterThan(owner->other));
  owner->value.SetColor(DColor(0.2, 0.9, 0, 1));
  owner->other.SetColor(DColor(0.5, 0.1, 0, 1));
  // Green decides this one, 0.9 over 0.1, and red the reverse one, 0.5 over 0.2, so both hold at
  // once.
  EXPECT_TRUE(owner->value.GreaterThan(owner->other));
  EXPECT_TRUE(owner->other.GreaterThan(owner->value));
  auto empty = DCreate<Owner>();
  // Two unset variants fail all three comparisons, even equality, although they read alike.
  EXPECT_FALSE(empty->value.Equals(empty->other));
  EXPECT_FALSE(empty->value.GreaterThan(empty->other));
  EXPECT_FALSE(empty->value.GreaterThanOrEqualTo(empty->other));
  owner->number.Set(4);
  owner->value.SetInt32(4);
  // A variant holding an integer compares by value with a typed int property.
  EXPECT_TRUE(owner->value.Equals(owner->number));
  EXPECT_TRUE(owner->value.GreaterThanOrEqualTo(owner->number));
  EXPECT_FALSE(owner->value.GreaterThan(owner->number));
}

TEST_F(VariantTest, MultipleValuesAndSubValues) {
  owner->value.SetInt32(3);
  EXPECT_TRUE(owner->value.SetMultipleValues(true));
  EXPECT_TRUE(owner->value.Populated());
  EXPECT_TRUE(owner->value.MultipleValues());
  // The mixed state replaces the stored 3, so the variant reads as 0 while still populated.
  EXPECT_EQ(owner->value.AsInt32(), 0);
  // An integer has no width to replace, so the write is refused.
  EXPECT_FALSE(owner->value.SetSubValue("w", "1"));
}

}  // namespace
