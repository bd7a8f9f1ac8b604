/*
 * Checks how the smart pointer counts references, gives out its address, queries interfaces and
 * lets go. Two small classes supply the objects. One adjusts an int owned by the test in its
 * constructor and destructor, so that int is the number of living objects, not of references, and
 * must outlive each holder. The other serves as a type that the first cannot be queried from.
 */
#include "animation/hub/ComPtr.h"

#include <gtest/gtest.h>

#include "animation/hub/ComObject.h"

namespace {

// Counts its references where the test can see them after the object is gone.
class Counted final : public ComObject<Counted> {
 public:
  static constexpr IID kIid{0x01020304, 0x0506, 0x0708, {1, 2, 3, 4, 5, 6, 7, 8}};
  // Adopt takes over the reference a new object starts with; one more would keep the object alive
  // after the last Unset.
  static ComPtr<Counted> Make(int* alive) { return ComPtr<Counted>::Adopt(new Counted(alive)); }

 private:
  explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
  ~Counted() override { --*alive_; }
  int* alive_;
};

class Unrelated final : public ComObject<Unrelated> {
 public:
  static constexpr IID kIid{0x0A0B0C0D, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  static ComPtr<Unrelated> Make() { return ComPtr<Unrelated>::Adopt(new Unrelated); }

 private:
  Unrelated() = default;
  ~Unrelated() override = default;
};

TEST(ComPtrTest, HoldersShareOneObjectUntilTheLastLetsGo) {
  int alive = 0;
  ComPtr<Counted> first = Counted::Make(&alive);
  {
    ComPtr<Counted> copy = first;
    ComPtr<Counted> assigned;
    // Assigning a raw pointer has to take a reference of its own, because copy keeps the one it
    // holds.
    assigned = copy.Get();
    EXPECT_EQ(assigned.Get(), first.Get());
    ComPtr<Counted> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_TRUE(moved);
  }
  EXPECT_EQ(alive, 1);
  first = first;  // self-assignment keeps the object
  EXPECT_EQ(alive, 1);
  first.Unset();
  EXPECT_EQ(alive, 0);
}

TEST(ComPtrTest, TakingTheAddressReleasesWhatWasHeld) {
  int alive = 0;
  ComPtr<Counted> holder = Counted::Make(&alive);
  // The address operator empties the holder first, so an out parameter can overwrite the slot
  // without leaking.
  Counted** slot = &holder;
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(*slot, nullptr);
}

TEST(ComPtrTest, QIAsksTheOtherObjectAndEmptiesOnRefusal) {
  int alive = 0;
  ComPtr<Counted> object = Counted::Make(&alive);
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(unknown.QI(object.Get()), S_OK);
  EXPECT_EQ(unknown.Get(), object.Punk());
  ComPtr<Counted> back;
  EXPECT_EQ(back.QI(unknown.Get()), S_OK);
  EXPECT_EQ(back.Get(), object.Get());

  ComPtr<Unrelated> unrelated = Unrelated::Make();
  // back still holds object here, so the refusal must drop that reference too.
  EXPECT_EQ(back.QI(unrelated.Get()), E_NOINTERFACE);
  EXPECT_FALSE(back);
  EXPECT_EQ(back.QI(static_cast<IUnknown*>(nullptr)), E_INVALIDARG);
  EXPECT_EQ(ComPtr<Counted>::IID(), Counted::kIid);
  object.Unset();
  unknown.Unset();
  EXPECT_EQ(alive, 0);
}

TEST(ComPtrTest, SafeReleaseReleasesAndClears) {
  int alive = 0;
  // Detach passes the reference to the raw pointer, which the temporary holder then no longer
  // releases.
  Counted* raw = Counted::Make(&alive).Detach();
  EXPECT_EQ(alive, 1);
  SafeRelease(raw);
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(alive, 0);
  SafeRelease(raw);  // null: nothing happens
}

}  // namespace
