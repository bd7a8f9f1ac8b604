/*
 * Tests the queue itself: which descriptors and devices it accepts, its limit of one producer and
 * one consumer, its timeouts, cloning, and how long it lives. A queue made by CreateSurfaceQueue
 * starts full of surfaces, while a clone starts empty and shares them, so the two form a ring. A
 * queue needs both its producer and its consumer before surfaces can move. The last test drives
 * the ring from two threads at once, for which the queues must be made without the single-threaded
 * flag.
 */
#include "animation/queue/CSurfaceQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SurfaceRing.h"

namespace {

using namespace tavrel::test;
using namespace Quillmarsh::DXTools;

struct DescCase {
  const char* name;
  SURFACE_QUEUE_DESC desc;
};

class CreateSurfaceQueueTest : public testing::TestWithParam<DescCase> {};

TEST_P(CreateSurfaceQueueTest, RefusesTheDescriptorAndGivesNoQueue) {
  ComPtr<IRenderDevice> render;
  ASSERT_TRUE(DXCentral::CreateDevice10(render));
  ISurfaceQueue* queue = reinterpret_cast<ISurfaceQueue*>(0x1);  // must be overwritten with null
  // A raw pointer is used so that the starting value can be something other than null. A caller
  // that ignores the result must not be left with an address that looks valid.
  EXPECT_EQ(CreateSurfaceQueue(&GetParam().desc, render.Get(), &queue), E_INVALIDARG);
  EXPECT_EQ(queue, nullptr);
}

// Each row spoils one field of a descriptor that is otherwise good: 64 by 32 pixels, 3 surfaces,
// no flags. A refusal can therefore be traced to that field.
INSTANTIATE_TEST_SUITE_P(
    BadDescriptors, CreateSurfaceQueueTest,
    testing::Values(DescCase{"NoSurfaces", {64, 32, kBgra, 0, 0, 0}}, DescCase{"NoWidth", {0, 32, kBgra, 3, 0, 0}},
                    DescCase{"NoHeight", {64, 0, kBgra, 3, 0, 0}},
                    DescCase{"DoNotWaitFlag", {64, 32, kBgra, 3, 0, SURFACE_QUEUE_FLAG_DO_NOT_WAIT}},
                    DescCase{"UnknownFlag", {64, 32, kBgra, 3, 0, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CSurfaceQueueTest, CreationRefusesMissingArgumentsAndDevicesOfNoRole) {
  ComPtr<IRenderDevice> render;
  ASSERT_TRUE(DXCentral::CreateDevice10(render));
  const SURFACE_QUEUE_DESC desc{64, 32, kBgra, 3, 0, 0};
  ComPtr<ISurfaceQueue> queue;
  EXPECT_EQ(CreateSurfaceQueue(&desc, render.Get(), nullptr), E_INVALIDARG);
  EXPECT_EQ(CreateSurfaceQueue(nullptr, render.Get(), &queue), E_INVALIDARG);
  EXPECT_EQ(CreateSurfaceQueue(&desc, nullptr, &queue), E_INVALIDARG);
  // A real COM object that plays none of the three device roles. The queue must find that out by
  // asking the object, since the parameter accepts it.
  ComPtr<GeometryFactory> notADevice;
  ASSERT_TRUE(DXCentral::GetD2DFactory(notADevice));
  EXPECT_EQ(CreateSurfaceQueue(&desc, notADevice.Punk(), &queue), E_INVALIDARG);
  EXPECT_FALSE(queue);

  // The display adapter refuses formats it cannot show, on the queue and on its sides.
  ComPtr<IDisplayDevice> display;
  ASSERT_TRUE(DXCentral::CreateDevice9(true, display));
  // The display device refuses this format and the render device accepts it. The queue can thus be
  // made on the render device, and the check must come again when the display device asks for a
  // side of it.
  const SURFACE_QUEUE_DESC unshown{64, 32, 2, 3, 0, 0};
  EXPECT_EQ(CreateSurfaceQueue(&unshown, display.Get(), &queue), E_INVALIDARG);
  ASSERT_EQ(CreateSurfaceQueue(&unshown, render.Get(), &queue), S_OK);
  ComPtr<ISurfaceConsumer> consumer;
  EXPECT_EQ(queue->CreateConsumer(display.Get(), &consumer), E_INVALIDARG);
  EXPECT_FALSE(consumer);
}

TEST(CSurfaceQueueTest, EveryRoleCanMakeTheSurfaces) {
  ComPtr<IRenderDevice> render;
  ComPtr<IDisplayDevice> display;
  ComPtr<ISharedDevice> shared;
  ASSERT_TRUE(DXCentral::CreateDevice10(render) && DXCentral::CreateDevice9(true, display) &&
              DXCentral::GetDevice11(shared));
  // The device that creates the queue makes its surfaces, while both sides belong to the render
  // device. A surface made by any of the three roles must open there with the size from the
  // descriptor.
  for (IUnknown* device : {render.Punk(), display.Punk(), shared.Punk()}) {
    const SURFACE_QUEUE_DESC desc{20, 10, kBgra, 2, 0, 0};
    ComPtr<ISurfaceQueue> queue;
    ASSERT_EQ(CreateSurfaceQueue(&desc, device, &queue), S_OK);
    ComPtr<ISurfaceConsumer> consumer;
    ASSERT_EQ(queue->CreateConsumer(render.Get(), &consumer), S_OK);
    // The producer is never called, but it has to exist: a queue without one refuses to give out
    // surfaces.
    ComPtr<ISurfaceProducer> producer;
    ASSERT_EQ(queue->CreateProducer(render.Get(), &producer), S_OK);
    auto surface = Take<IRenderTexture>(consumer.Get());
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->Desc().width, 20u);
    EXPECT_EQ(surface->Desc().height, 10u);
  }
}

TEST(CSurfaceQueueTest, EachObjectAnswersItsOwnIdentifierAndIUnknownOnly) {
  SurfaceRing ring;
  ASSERT_EQ(ring.Make(0), S_OK);
  const struct {
    IUnknown* object;
    IID own;
  } rows[] = {{ring.a.Get(), ISurfaceQueue::kIid},
              {ring.producerA.Get(), ISurfaceProducer::kIid},
              {ring.consumerA.Get(), ISurfaceConsumer::kIid}};
  for (const auto& row : rows) {
    // The object must answer both identifiers with the same address, because COM callers compare
    // IUnknown pointers to tell whether two interfaces belong to one object.
    for (const IID& iid : {row.own, IUnknown::kIid}) {
      void* answer = nullptr;
      ASSERT_EQ(row.object->QueryInterface(iid, &answer), S_OK);
      EXPECT_EQ(static_cast<IUnknown*>(answer), row.object);
      // Gives back the reference that the successful query added; without it the object would
      // never be freed.
      row.object->Release();
    }
    for (const IID& other : {ISurfaceQueue::kIid, ISurfaceProducer::kIid, ISurfaceConsumer::kIid}) {
      if (other == row.own) continue;
      // Not null at the start, so the check shows that a refused query clears the caller's
      // pointer, as COM demands.
      void* answer = reinterpret_cast<void*>(0x1);
      EXPECT_EQ(row.object->QueryInterface(other, &answer), E_NOINTERFACE);
      EXPECT_EQ(answer, nullptr);
    }
  }
}

TEST(CSurfaceQueueTest, SecondProducerOrConsumerIsRefusedUntilTheFirstIsReleased) {
  SurfaceRing ring;
  ASSERT_EQ(ring.Make(0), S_OK);
  ComPtr<ISurfaceProducer> producer;
  ComPtr<ISurfaceConsumer> consumer;
  EXPECT_EQ(ring.a->CreateProducer(ring.display.Get(), &producer), E_INVALIDARG);
  EXPECT_EQ(ring.a->CreateConsumer(ring.render.Get(), &consumer), E_INVALIDARG);
  EXPECT_FALSE(producer);
  // Releasing a side frees its place in the queue. The very calls that were refused above then
  // succeed.
  ring.producerA.Unset();
  ring.consumerA.Unset();
  EXPECT_EQ(ring.a->CreateProducer(ring.display.Get(), &producer), S_OK);
  EXPECT_EQ(ring.a->CreateConsumer(ring.render.Get(), &consumer), S_OK);
}

TEST(CSurfaceQueueTest, SingleThreadedQueueGivesEverySurfaceOnceThenTimesOutAtOnce) {
  SurfaceRing ring;
  ASSERT_EQ(ring.Make(SURFACE_QUEUE_FLAG_SINGLE_THREADED), S_OK);
  std::vector<IRenderTexture*> seen;
  std::vector<ComPtr<IRenderTexture>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(ring.TakeToDraw());
    ASSERT_TRUE(held.back()) << i;
    // The three surfaces must be three different objects. Handing out one twice would let two
    // drawings overwrite each other.
    for (IRenderTexture* before : seen) EXPECT_NE(before, held.back().Get());
    seen.push_back(held.back().Get());
  }
  HRESULT result = S_OK;
  const auto start = std::chrono::steady_clock::now();
  // Asks for a wait of 10 seconds. In single-threaded use nobody could enqueue during the wait, so
  // the queue must answer at once. The limit of 5 seconds leaves plenty of room for a slow
  // machine.
  EXPECT_FALSE(Take<IRenderTexture>(ring.consumerA.Get(), 10'000, &result));
  EXPECT_EQ(result, E_WAIT_TIMEOUT);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));  // it never waited
}

TEST(CSurfaceQueueTest, MultithreadedQueueTimesOutAfterItsWait) {
  SurfaceRing ring;
  ASSERT_EQ(ring.Make(0), S_OK);
  std::vector<ComPtr<IRenderTexture>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(ring.TakeToDraw());
    ASSERT_TRUE(held.back()) << i;
  }
  HRESULT result = S_OK;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Take<IRenderTexture>(ring.consumerA.Get(), 50, &result));
  EXPECT_EQ(result, E_WAIT_TIMEOUT);
  // Only the lower bound is checked, since the system may wake a waiting thread late but the queue
  // must not give up early.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(CSurfaceQueueTest, CloneStartsEmptyAndFillsFromItsProducer) {
  SurfaceRing ring;
  ASSERT_EQ(ring.Make(SURFACE_QUEUE_FLAG_SINGLE_THREADED), S_OK);
  // The surfaces all begin in queue A. The clone B holds nothing until one has been drawn and
  // enqueued in it.
  EXPECT_FALSE(ring.TakeToShow());
  auto drawn = ring.TakeToDraw();
  ASSERT_TRUE(drawn);
  ASSERT_EQ(ring.producerB->Enqueue(drawn.Punk(), nullptr, 0, 0), S_OK);
  auto shown = ring.TakeToShow();
  ASSERT_TRUE(shown);
  EXPECT_FALSE(ring.TakeToShow());

  // A clone of the clone belongs to the same ring: it shares the surfaces.
  ComPtr<ISurfaceQueue> third;
  const SURFACE_QUEUE_CLONE_DESC cloneDesc{0, SURFACE_QUEUE_FLAG_SINGLE_THREADED};
  ASSERT_EQ(ring.b->Clone(&cloneDesc, &third), S_OK);
  ComPtr<ISurfaceProducer> producer;
  ComPtr<ISurfaceConsumer> consumer;
  // The third queue gets the same sides as A: the display device returns surfaces and the render
  // device takes them.
  ASSERT_EQ(third->CreateProducer(ring.display.Get(), &producer), S_OK);
  ASSERT_EQ(third->CreateConsumer(ring.render.Get(), &consumer), S_OK);
  // The surface came out of B but goes into the third queue. This works because the clones share
  // one set of surfaces, and a producer asks whether the surface is out, not which queue it left.
  ASSERT_EQ(producer->Enqueue(shown.Punk(), nullptr, 0, 0), S_OK);
  EXPECT_TRUE(Take<IRenderTexture>(consumer.Get()));

  const SURFACE_QUEUE_CLONE_DESC badFlags{0, SURFACE_QUEUE_FLAG_DO_NOT_WAIT};
  EXPECT_EQ(ring.a->Clone(&badFlags, &third), E_INVALIDARG);
  EXPECT_EQ(ring.a->Clone(nullptr, &third), E_INVALIDARG);
}

TEST(CSurfaceQueueTest, RingOutlivesTheHoldersOfItsQueues) {
  SurfaceRing ring;
  ASSERT_EQ(ring.Make(0), S_OK);
  auto drawn = ring.TakeToDraw();
  ring.a.Unset();
  ring.b.Unset();  // the producers, consumers and the clone keep both queues alive
  ASSERT_TRUE(drawn);
  // The surface in hand must still be recognised and passed on after the test has dropped its own
  // references to both queues.
  EXPECT_EQ(ring.producerB->Enqueue(drawn.Punk(), nullptr, 0, 0), S_OK);
  EXPECT_TRUE(ring.TakeToShow());
}

// One thread draws a counter into each surface it takes from A and hands it to B; another takes it
// from B through its own device's texture, checks the counter and hands it back to A.
TEST(CSurfaceQueueThreadsTest, ProducerAndConsumerThreadsCirculateTenThousandSurfaces) {
  constexpr uint32_t kCycles = 10'000;
  // The limit also ends the test when one thread fails: the other runs out of surfaces, gives up
  // after this time and leaves its loop, so the join cannot hang.
  constexpr uint32_t kWait = 10'000;  // ms: a dequeue that waits this long has deadlocked
  SurfaceRing ring;
  ASSERT_EQ(ring.Make(0), S_OK);

  // Atomic because the drawing thread changes it. Failures in that thread are counted and checked
  // by the main thread at the end.
  std::atomic<uint32_t> drawFailures{0};
  std::thread drawer([&] {
    for (uint32_t i = 0; i < kCycles; ++i) {
      auto surface = ring.TakeToDraw(kWait);
      if (!surface) {
        ++drawFailures;
        return;
      }
      auto* first = reinterpret_cast<uint32_t*>(surface->Bits());
      // The last pixel of a surface of 64 by 32: row 31, column 63. The pitch is in bytes and must
      // be added before the cast, while 63 counts pixels of 4 bytes.
      auto* last = reinterpret_cast<uint32_t*>(surface->Bits() + 31 * surface->Pitch()) + 63;
      *first = i;
      *last = ~i;  // outside the copied corner: the pixels themselves are shared, not copied
      if (FAILED(ring.producerB->Enqueue(surface.Punk(), nullptr, 0, 0))) {
        ++drawFailures;
        return;
      }
    }
  });

  uint32_t wrong = 0;
  uint32_t shown = 0;
  for (; shown < kCycles; ++shown) {
    auto surface = ring.TakeToShow(kWait);
    if (!surface) break;
    const auto* first = reinterpret_cast<const uint32_t*>(surface->Bits());
    const auto* last = reinterpret_cast<const uint32_t*>(surface->Bits() + 31 * surface->Pitch()) + 63;
    // Surfaces must arrive in drawing order, so the n-th one holds n in its first pixel and the
    // inverted bits of n in its last. An old picture or a half-written one would break one of the
    // two.
    if (*first != shown || *last != ~shown) ++wrong;
    if (FAILED(ring.producerA->Enqueue(surface.Punk(), nullptr, 0, 0))) break;
  }
  // Must come before the checks and before the ring goes away, since the thread uses both by
  // reference. Destroying a thread that was not joined would end the program.
  drawer.join();
  EXPECT_EQ(drawFailures.load(), 0u);
  EXPECT_EQ(shown, kCycles);
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
