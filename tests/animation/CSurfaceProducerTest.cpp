/*
 * Tests handing surfaces back to a queue, at once or deferred, and what happens when that fails. A
 * producer accepts only a surface that was dequeued from the ring and not yet enqueued again. With
 * the do-not-wait flag, Enqueue takes the surface but reports that it is still drawing, and the
 * consumer gets it only after a Flush or a later waiting Enqueue. A refused or failed call must
 * leave the surface with its holder, who can enqueue it again. Later tests make device locks busy
 * or failing to reach those paths.
 */
#include "animation/queue/CSurfaceProducer.h"

#include <gtest/gtest.h>

#include "SurfaceRing.h"

namespace {

using namespace tavrel::test;
using namespace Quillmarsh::DXTools;

constexpr uint32_t kDoNotWait = SURFACE_QUEUE_FLAG_DO_NOT_WAIT;

class CSurfaceProducerTest : public testing::Test {
 protected:
  // Three surfaces with up to 4 bytes of metadata each, so 4 bytes are accepted below and 5 are
  // refused.
  void SetUp() override { ASSERT_EQ(ring_.Make(SURFACE_QUEUE_FLAG_SINGLE_THREADED, 3, 4), S_OK); }
  SurfaceRing ring_;
};

TEST_F(CSurfaceProducerTest, EnqueueRefusesSurfacesThatWereNotDequeued) {
  auto drawn = ring_.TakeToDraw();
  ASSERT_TRUE(drawn);
  ASSERT_EQ(ring_.producerB->Enqueue(drawn.Punk(), nullptr, 0, 0), S_OK);
  EXPECT_EQ(ring_.producerB->Enqueue(drawn.Punk(), nullptr, 0, 0), E_INVALIDARG);  // ready in B

  auto deferred = ring_.TakeToDraw();
  ASSERT_TRUE(deferred);
  // The code looks like a failure but means that the surface was taken and waits for a flush. It
  // has left the producer's hands, so the second enqueue is refused.
  ASSERT_EQ(ring_.producerB->Enqueue(deferred.Punk(), nullptr, 0, kDoNotWait), DXGI_ERROR_WAS_STILL_DRAWING);
  EXPECT_EQ(ring_.producerB->Enqueue(deferred.Punk(), nullptr, 0, 0), E_INVALIDARG);  // not flushed yet

  // A surface of another ring has a handle this ring does not know.
  SurfaceRing other;
  ASSERT_EQ(other.Make(SURFACE_QUEUE_FLAG_SINGLE_THREADED), S_OK);
  auto foreign = other.TakeToDraw();
  ASSERT_TRUE(foreign);
  EXPECT_EQ(ring_.producerB->Enqueue(foreign.Punk(), nullptr, 0, 0), E_INVALIDARG);
}

TEST_F(CSurfaceProducerTest, EnqueueRefusesBadArgumentsAndKeepsTheSurface) {
  auto drawn = ring_.TakeToDraw();
  ASSERT_TRUE(drawn);
  // Longer than the queue's limit of 4, so the row that passes 5 stays inside the array and fails
  // on the limit alone.
  const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const struct {
    const char* name;
    IUnknown* surface;
    const void* metadata;
    uint32_t length;
    uint32_t flags;
  } rows[] = {
      {"SingleThreadedFlag", drawn.Punk(), nullptr, 0, SURFACE_QUEUE_FLAG_SINGLE_THREADED},
      {"UnknownFlag", drawn.Punk(), nullptr, 0, 8},
      {"NoSurface", nullptr, nullptr, 0, 0},
      {"BufferWithoutLength", drawn.Punk(), bytes, 0, 0},
      {"LengthWithoutBuffer", drawn.Punk(), nullptr, 4, 0},
      {"LongerThanTheQueueTakes", drawn.Punk(), bytes, 5, 0},
  };
  // The rows share one surface. A refusal that quietly took it would make the successful enqueue
  // at the end fail.
  for (const auto& row : rows) {
    EXPECT_EQ(ring_.producerB->Enqueue(row.surface, row.metadata, row.length, row.flags), E_INVALIDARG) << row.name;
  }
  // A render texture means nothing to the display side's producer.
  EXPECT_EQ(ring_.producerA->Enqueue(drawn.Punk(), nullptr, 0, 0), E_INVALIDARG);
  // After all the refusals the surface is still the producer's to enqueue.
  EXPECT_EQ(ring_.producerB->Enqueue(drawn.Punk(), bytes, 4, 0), S_OK);
}

TEST_F(CSurfaceProducerTest, EnqueueAndFlushNeedBothSidesOfTheQueue) {
  auto drawn = ring_.TakeToDraw();
  ASSERT_TRUE(drawn);
  // With the consumer gone, queue B has only one side and refuses both calls. The drawn surface is
  // not lost: once a new consumer exists, the same enqueue succeeds.
  ring_.consumerB.Unset();
  EXPECT_EQ(ring_.producerB->Enqueue(drawn.Punk(), nullptr, 0, 0), E_INVALIDARG);
  EXPECT_EQ(ring_.producerB->Flush(0, nullptr), E_INVALIDARG);
  ASSERT_EQ(ring_.b->CreateConsumer(ring_.display.Get(), &ring_.consumerB), S_OK);
  EXPECT_EQ(ring_.producerB->Enqueue(drawn.Punk(), nullptr, 0, 0), S_OK);
  EXPECT_TRUE(ring_.TakeToShow());
}

TEST_F(CSurfaceProducerTest, DeferredEnqueueReachesTheConsumerOnlyWhenFlushed) {
  auto drawn = ring_.TakeToDraw();
  ASSERT_TRUE(drawn);
  EXPECT_EQ(ring_.producerB->Enqueue(drawn.Punk(), nullptr, 0, kDoNotWait), DXGI_ERROR_WAS_STILL_DRAWING);
  EXPECT_FALSE(ring_.TakeToShow());
  // A value that Flush cannot return here, so the 0 below proves that the count was written.
  uint32_t unflushed = 99;
  EXPECT_EQ(ring_.producerB->Flush(0, &unflushed), S_OK);
  EXPECT_EQ(unflushed, 0u);
  EXPECT_TRUE(ring_.TakeToShow());
  EXPECT_EQ(ring_.producerB->Flush(0, &unflushed), S_OK);  // nothing left: still success
  EXPECT_EQ(unflushed, 0u);
}

TEST_F(CSurfaceProducerTest, WaitingEnqueueFlushesTheDeferredOnesFirstAndKeepsTheOrder) {
  auto first = ring_.TakeToDraw();
  auto second = ring_.TakeToDraw();
  ASSERT_TRUE(first && second);
  const uint8_t one = 1, two = 2;
  EXPECT_EQ(ring_.producerB->Enqueue(first.Punk(), &one, 1, kDoNotWait), DXGI_ERROR_WAS_STILL_DRAWING);
  // The flag 0 completes this enqueue, and the deferred one before it must go first. Otherwise the
  // display side would read tag 2 before tag 1 and show the frames out of order.
  EXPECT_EQ(ring_.producerB->Enqueue(second.Punk(), &two, 1, 0), S_OK);
  for (uint8_t expected : {one, two}) {
    uint8_t tag = 0;
    uint32_t length = 1;
    ComPtr<IDisplayTexture> shown;
    ASSERT_EQ(ring_.consumerB->Dequeue(IDisplayTexture::kIid, shown.VoidSlot(), &tag, &length, 0), S_OK);
    EXPECT_EQ(tag, expected);
  }
  // Exactly two surfaces came through, so the flush did not deliver the first one twice.
  EXPECT_FALSE(ring_.TakeToShow());
}

// A queue of one role whose consumer and producer are on the same device: the surfaces go round it.
struct RoleCase {
  const char* name;
  int role;  // 0 display, 1 render, 2 shared
  HRESULT flushResult;
  uint32_t unflushed;
};

class FlushDoNotWaitTest : public testing::TestWithParam<RoleCase> {};

TEST_P(FlushDoNotWaitTest, FlushThatMustNotWaitFindsTheDeviceStillDrawingOrWaits) {
  ComPtr<IDisplayDevice> display;
  ComPtr<IRenderDevice> render;
  ComPtr<ISharedDevice> shared;
  // The three device types are reached through this common interface from here on, so the rest of
  // the test is the same for each role.
  ComPtr<IGraphicsDevice> device;
  // The interface to dequeue depends on the role, because a consumer refuses the textures of other
  // devices.
  const IID* iid = nullptr;
  switch (GetParam().role) {
    case 0:
      ASSERT_TRUE(DXCentral::CreateDevice9(true, display));
      device = display.Get();
      iid = &IDisplayTexture::kIid;
      break;
    case 1:
      ASSERT_TRUE(DXCentral::CreateDevice10(render));
      device = render.Get();
      iid = &IRenderTexture::kIid;
      break;
    default:
      ASSERT_TRUE(DXCentral::GetDevice11(shared));
      device = shared.Get();
      iid = &ISharedDeviceTexture::kIid;
  }
  // Two surfaces and no metadata. Both are taken out and deferred below, so the first flush has
  // exactly two to deal with.
  const SURFACE_QUEUE_DESC desc{32, 32, kBgra, 2, 0, SURFACE_QUEUE_FLAG_SINGLE_THREADED};
  ComPtr<ISurfaceQueue> queue;
  ComPtr<ISurfaceProducer> producer;
  ComPtr<ISurfaceConsumer> consumer;
  ASSERT_EQ(CreateSurfaceQueue(&desc, device.Get(), &queue), S_OK);
  ASSERT_EQ(queue->CreateProducer(device.Get(), &producer), S_OK);
  ASSERT_EQ(queue->CreateConsumer(device.Get(), &consumer), S_OK);
  ComPtr<IUnknown> first, second;
  ASSERT_EQ(consumer->Dequeue(*iid, first.VoidSlot(), nullptr, nullptr, 0), S_OK);
  ASSERT_EQ(consumer->Dequeue(*iid, second.VoidSlot(), nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(producer->Enqueue(first.Get(), nullptr, 0, kDoNotWait), DXGI_ERROR_WAS_STILL_DRAWING);
  EXPECT_EQ(producer->Enqueue(second.Get(), nullptr, 0, kDoNotWait), DXGI_ERROR_WAS_STILL_DRAWING);

  // Makes one lock on the device report that drawing is still going on, as a busy graphics card
  // would.
  device->SetStillDrawingLocks(1);
  uint32_t unflushed = 99;
  // Only one lock is busy, yet the display and shared roles keep both surfaces: the flush stops at
  // the first busy one, and the second may not overtake it. The render role waits despite the flag
  // and leaves 0.
  EXPECT_EQ(producer->Flush(kDoNotWait, &unflushed), GetParam().flushResult);
  EXPECT_EQ(unflushed, GetParam().unflushed);
  device->SetStillDrawingLocks(0);

  // With no busy lock left, this flush succeeds for all roles. For the render role it has nothing
  // to do, which counts as success too.
  EXPECT_EQ(producer->Flush(kDoNotWait, &unflushed), S_OK);
  EXPECT_EQ(unflushed, 0u);
  ComPtr<IUnknown> again;
  // Consumer and producer serve the same queue here, so a flushed surface can be dequeued again.
  EXPECT_EQ(consumer->Dequeue(*iid, again.VoidSlot(), nullptr, nullptr, 0), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Roles, FlushDoNotWaitTest,
                         testing::Values(RoleCase{"Display", 0, DXGI_ERROR_WAS_STILL_DRAWING, 2},
                                         RoleCase{"RenderAlwaysWaits", 1, S_OK, 0},
                                         RoleCase{"Shared", 2, DXGI_ERROR_WAS_STILL_DRAWING, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A lock that fails after the corner copy hands the surface back to the producer; enqueued again, it
// stays in the ring. Three surfaces go round both queues a hundred times, with one failure a turn on
// each side.
TEST(CSurfaceProducerRingTest, FailedEnqueueLeavesNoSurfaceOutOfTheRing) {
  SurfaceRing ring;
  ASSERT_EQ(ring.Make(SURFACE_QUEUE_FLAG_SINGLE_THREADED), S_OK);
  for (int cycle = 0; cycle < 100; ++cycle) {
    // Empties queue A. The loop ends because a single-threaded queue gives nothing at once when it
    // is empty, instead of waiting.
    std::vector<ComPtr<IRenderTexture>> drawn;
    while (auto surface = ring.TakeToDraw()) drawn.push_back(surface);
    ASSERT_EQ(drawn.size(), 3u) << "cycle " << cycle;
    ring.render->SetFailingLocks(1);
    // The index moves with the cycle, so the failure hits surfaces 0, 1, 2, 0 and so on, and not
    // always the first one enqueued.
    EXPECT_EQ(ring.producerB->Enqueue(drawn[cycle % 3].Punk(), nullptr, 0, 0), E_FAIL);
    // This includes the surface whose enqueue just failed. Had it stayed in the queue's books, it
    // would be refused here; had it been lost, fewer than 3 would come out on the display side.
    for (auto& surface : drawn) ASSERT_EQ(ring.producerB->Enqueue(surface.Punk(), nullptr, 0, 0), S_OK);

    std::vector<ComPtr<IDisplayTexture>> shown;
    while (auto surface = ring.TakeToShow()) shown.push_back(surface);
    ASSERT_EQ(shown.size(), 3u) << "cycle " << cycle;
    ring.display->SetFailingLocks(1);
    // The same failure on the way back to A. If it lost a surface, the next cycle would start with
    // 2 and stop at the size check.
    EXPECT_EQ(ring.producerA->Enqueue(shown[0].Punk(), nullptr, 0, 0), E_FAIL);
    for (auto& surface : shown) ASSERT_EQ(ring.producerA->Enqueue(surface.Punk(), nullptr, 0, 0), S_OK);
  }
}

}  // namespace
