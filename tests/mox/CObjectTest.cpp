/*
 * Exercises the reference-counted base object, its type tags, the RObject holder and the monitor
 * built into each object. A probe sets a flag in its destructor, which lets the tests see the
 * moment the last reference goes even though the object can no longer be read. The holder tests
 * follow the count through adopting, copying, moving and casting. The monitor tests use a second
 * thread wherever ownership matters, since the same thread may enter again without blocking.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "mox/base/CObject.h"
#include "mox/base/RObject.h"

using namespace Quillmarsh::Mox;

namespace {

// The protected destructor keeps tests from deleting a probe or placing it on the stack, so its
// life ends through Release. The flag it sets belongs to the test and must outlive the probe.
class Probe : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("prob");
  explicit Probe(bool* destroyed, uint32_t type = kType) : CObject(type), destroyed_(destroyed) {}
  // Compares with this class's own constant, not the tag given to the constructor, then asks the
  // base. That is how a ProgramProbe, which stores a different tag, still answers to Probe::kType
  // and CObject::kType.
  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }
  alignas(16) unsigned char payload[100] = {};

 protected:
  ~Probe() override {
    // A null pointer means that no test is watching this probe.
    if (destroyed_) *destroyed_ = true;
  }

 private:
  bool* destroyed_;
};

// A subclass a program might derive, passing its own tag to the base.
class ProgramProbe : public Probe {
 public:
  static constexpr uint32_t kType = FourCC("~RGC");
  ProgramProbe() : Probe(nullptr, kType) {}
  bool IsType(uint32_t type) const noexcept override { return type == kType || Probe::IsType(type); }
};

class Other : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("othr");
  Other() : CObject(kType) {}
};

TEST(CObjectTest, FourCCPutsFirstCharacterInTheHighByte) {
  // 'm' is 0x6D and lands in bits 24 to 31; the trailing space, 0x20, fills the lowest byte.
  EXPECT_EQ(FourCC("mov "), 0x6D6F7620u);
  EXPECT_EQ(FourCCToString(FourCC("apch")), "apch");
}

TEST(CObjectTest, AllocatorAlignsTo64Bytes) {
  // All sixteen probes stay alive together, so they have different addresses and one lucky aligned
  // block cannot satisfy the test.
  std::vector<Probe*> probes;
  for (int i = 0; i < 16; ++i) {
    probes.push_back(new Probe(nullptr));
    ASSERT_NE(probes.back(), nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(probes.back()) % CObject::kAlignment, 0u);
  }
  for (Probe* p : probes) p->Release();
}

TEST(CObjectTest, StartsWithOneReferenceAndLastReleaseDestroys) {
  bool destroyed = false;
  Probe* p = new Probe(&destroyed);
  EXPECT_EQ(p->GetReferenceCount(), 1);
  // Acquire and Release both return the count after the change.
  EXPECT_EQ(p->Acquire(), 2);
  EXPECT_EQ(p->Release(), 1);
  EXPECT_FALSE(destroyed);
  // From here p dangles; only the flag, which lives in the test, may still be read.
  EXPECT_EQ(p->Release(), 0);
  EXPECT_TRUE(destroyed);
}

TEST(CObjectTest, ReferenceCountsBalanceAcrossThreads) {
  bool destroyed = false;
  Probe* p = new Probe(&destroyed);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([p] {
      // Each Acquire is paired with a Release, and the test's own reference keeps the count above
      // zero throughout. A lost update among the 80,000 changes would leave something other than 1
      // or destroy the probe early.
      for (int i = 0; i < 10000; ++i) {
        p->Acquire();
        p->Release();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(p->GetReferenceCount(), 1);
  p->Release();
  EXPECT_TRUE(destroyed);
}

TEST(CObjectTest, TypeTagsOfObjectAndBases) {
  ProgramProbe* p = new ProgramProbe;
  EXPECT_EQ(p->GetType(), FourCC("~RGC"));
  EXPECT_TRUE(p->IsType(FourCC("~RGC")));
  EXPECT_TRUE(p->IsType(Probe::kType));
  EXPECT_TRUE(p->IsType(CObject::kType));
  EXPECT_FALSE(p->IsType(Other::kType));
  p->Release();
}

TEST(RObjectTest, AdoptsCopiesAndReleases) {
  bool destroyed = false;
  {
    RObject<Probe> a(new Probe(&destroyed));
    // Construction from a raw pointer takes over the reference that new gave, so the count stays
    // at 1.
    EXPECT_EQ(a->GetReferenceCount(), 1);
    {
      RObject<Probe> b = a;
      EXPECT_EQ(a->GetReferenceCount(), 2);
      RObject<Probe> c;
      c = b;
      EXPECT_EQ(a->GetReferenceCount(), 3);
      // A move hands the reference over: a, b and d now hold the three, and c is empty.
      RObject<Probe> d = std::move(c);
      EXPECT_FALSE(c);
      EXPECT_EQ(a->GetReferenceCount(), 3);
    }
    // Leaving the scope released b and d, so 3 falls to 1; the emptied c had nothing to give back.
    EXPECT_EQ(a->GetReferenceCount(), 1);
    // With a single reference left, releasing the old object before acquiring the new one would
    // destroy it here.
    a = a;  // self-assignment keeps the reference
    EXPECT_EQ(a->GetReferenceCount(), 1);
  }
  EXPECT_TRUE(destroyed);
}

// Gives the caller the new object's only reference and overwrites the slot without releasing what
// it held, so the holder itself must deal with its old object.
Status MakeProbe(Probe** out, bool* destroyed) {
  *out = new Probe(destroyed);
  return kOK;
}

TEST(RObjectTest, OutParameterSlotReleasesTheOldObjectAndTakesTheNewReference) {
  bool firstGone = false, secondGone = false;
  RObject<Probe> holder(new Probe(&firstGone));
  ASSERT_EQ(MakeProbe(&holder, &secondGone), kOK);
  EXPECT_TRUE(firstGone);
  // A count of 1 shows that the holder adopted the returned reference without adding another.
  EXPECT_EQ(holder->GetReferenceCount(), 1);
  holder.SafeRelease();
  EXPECT_TRUE(secondGone);
  EXPECT_FALSE(holder);
}

TEST(RObjectTest, SafeAcquireAddsAReferenceOfItsOwn) {
  bool destroyed = false;
  Probe* p = new Probe(&destroyed);
  {
    RObject<Probe> holder;
    holder.SafeAcquire(p);
    // One reference belongs to the test and one to the holder. The holder gives back just its own,
    // so the probe survives the scope until the explicit Release.
    EXPECT_EQ(p->GetReferenceCount(), 2);
  }
  EXPECT_FALSE(destroyed);
  p->Release();
  EXPECT_TRUE(destroyed);
}

TEST(RObjectTest, TypeCastToTheWrongTypeIsEmpty) {
  RObject<CObject> object(new ProgramProbe);
  RObject<Other> wrong = object.TypeCast<Other>();
  EXPECT_FALSE(wrong);
  // A failed cast must not leave a reference behind, while each successful cast below adds one: 2
  // with base, 3 with exact.
  EXPECT_EQ(object->GetReferenceCount(), 1);

  RObject<Probe> base = object.TypeCast<Probe>();
  ASSERT_TRUE(base);
  EXPECT_EQ(object->GetReferenceCount(), 2);
  RObject<ProgramProbe> exact = object.TypeCast<ProgramProbe>();
  ASSERT_TRUE(exact);
  EXPECT_EQ(static_cast<CObject*>(exact.get()), object.get());
  EXPECT_EQ(object->GetReferenceCount(), 3);

  RObject<CObject> empty;
  EXPECT_FALSE(empty.TypeCast<Probe>());
}

TEST(CObjectMonitorTest, IsRecursiveAndRefusesCallsFromOutside) {
  RObject<Probe> p(new Probe(nullptr));
  // Exit and Notify demand that the calling thread owns the monitor; nobody has entered yet, so
  // both report the wrong state.
  EXPECT_EQ(p->Exit(), kErrWrongState);
  EXPECT_EQ(p->Notify(), kErrWrongState);
  ASSERT_EQ(p->Enter(), kOK);
  ASSERT_EQ(p->Enter(), kOK);
  EXPECT_EQ(p->NotifyAll(), kOK);
  // Ownership belongs to a thread, so the other thread is refused even though the monitor is held,
  // and its failed Exit must not lower the depth of 2.
  std::thread other([&] {
    EXPECT_EQ(p->Exit(), kErrWrongState);
    EXPECT_EQ(p->NotifyAll(), kErrWrongState);
  });
  other.join();
  EXPECT_EQ(p->Exit(), kOK);
  EXPECT_EQ(p->Exit(), kOK);
  EXPECT_EQ(p->Exit(), kErrWrongState);
}

TEST(CObjectMonitorTest, WaitTimesOutAndKeepsTheDepth) {
  RObject<Probe> p(new Probe(nullptr));
  ASSERT_EQ(p->Enter(), kOK);
  ASSERT_EQ(p->Enter(), kOK);
  // Wait has to restore both levels before it returns, on a timeout as well. That is why exactly
  // two Exits succeed afterwards and the third fails.
  EXPECT_EQ(p->Wait(1), kErrTimedOut);
  EXPECT_EQ(p->Exit(), kOK);
  EXPECT_EQ(p->Exit(), kOK);
  EXPECT_EQ(p->Exit(), kErrWrongState);
}

TEST(CObjectMonitorTest, WaitLeavesTheMonitorToANotifier) {
  RObject<Probe> p(new Probe(nullptr));
  std::atomic<bool> ready{false};
  bool seen = false;
  ASSERT_EQ(p->Enter(), kOK);
  ASSERT_EQ(p->Enter(), kOK);  // Wait must leave both levels, or the producer could never enter
  std::thread producer([&] {
    // Blocks until the main thread gives up the monitor inside Wait, so the notification cannot
    // come before anyone is waiting unless the main thread has yet to enter or has timed out.
    ASSERT_EQ(p->Enter(), kOK);
    ready = true;
    EXPECT_EQ(p->NotifyAll(), kOK);
    EXPECT_EQ(p->Exit(), kOK);
  });
  // The flag decides, not the status of Wait: a wait may end without the producer having run, and
  // then the loop waits again.
  while (!ready) {
    const Status s = p->Wait(10000);
    ASSERT_NE(s, kErrWrongState);
  }
  seen = ready;
  EXPECT_EQ(p->Exit(), kOK);
  EXPECT_EQ(p->Exit(), kOK);
  producer.join();
  EXPECT_TRUE(seen);
}

TEST(CObjectMonitorTest, EnterExcludesOtherThreads) {
  RObject<Probe> p(new Probe(nullptr));
  int counter = 0;  // guarded by p's monitor
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        p->Enter();
        // A plain int, so overlapping increments could be lost; 4 threads times 2000 rounds must
        // give exactly 8000.
        ++counter;
        p->Exit();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 8000);
}

}  // namespace
