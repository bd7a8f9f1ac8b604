/*
 * Tests taking surfaces out of a queue: the metadata that travels with them, the interfaces they
 * can be asked for, and the calls that must be refused. Surfaces go round two queues: the render
 * side takes one from A to draw and enqueues it in B, and the display side takes it from B. Most
 * tests fill B through Send and then dequeue from it directly. After a refusal they take the
 * surface again, to prove that the failed call did not consume it.
 */
#include "animation/queue/CSurfaceConsumer.h"

#include <gtest/gtest.h>

#include <memory>

#include "SurfaceRing.h"

namespace {

using namespace tavrel::test;
using namespace Quillmarsh::DXTools;

class CSurfaceConsumerTest : public testing::Test {
 protected:
  // Three surfaces, with room for 8 bytes of metadata each. The refused length of 9 further down
  // is one more than this.
  void SetUp() override { ASSERT_EQ(ring_.Make(SURFACE_QUEUE_FLAG_SINGLE_THREADED, 3, 8), S_OK); }

  // Draws a surface and hands it to the display side with the metadata.
  void Send(const void* metadata, uint32_t length) {
    auto drawn = ring_.TakeToDraw();
    ASSERT_TRUE(drawn);
    ASSERT_EQ(ring_.producerB->Enqueue(drawn.Punk(), metadata, length, 0), S_OK);
  }

  SurfaceRing ring_;
  const uint8_t bytes_[8] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87};
};

TEST_F(CSurfaceConsumerTest, MetadataMakesTheRoundTrip) {
  Send(bytes_, 8);
  uint8_t received[8] = {};
  // The length works both ways: the caller passes the size of its buffer and gets back the number
  // of bytes stored with the surface.
  uint32_t length = sizeof received;
  ComPtr<IDisplayTexture> shown;
  ASSERT_EQ(ring_.consumerB->Dequeue(IDisplayTexture::kIid, shown.VoidSlot(), received, &length, 0), S_OK);
  EXPECT_TRUE(shown);
  EXPECT_EQ(length, 8u);
  EXPECT_EQ(std::memcmp(received, bytes_, 8), 0);
}

TEST_F(CSurfaceConsumerTest, SmallerBufferGetsTheFirstBytesAndTheStoredLength) {
  Send(bytes_, 8);
  // On the heap and exactly three bytes long, so that an overrun is caught by the address sanitiser.
  auto received = std::make_unique<uint8_t[]>(3);
  uint32_t length = 3;
  ComPtr<IDisplayTexture> shown;
  ASSERT_EQ(ring_.consumerB->Dequeue(IDisplayTexture::kIid, shown.VoidSlot(), received.get(), &length, 0), S_OK);
  // Cutting the metadata short is not an error. The call succeeds, copies 3 bytes and reports 8,
  // from which a caller can tell that 5 are missing.
  EXPECT_EQ(length, 8u);
  EXPECT_EQ(std::memcmp(received.get(), bytes_, 3), 0);
}

TEST_F(CSurfaceConsumerTest, ShorterMetadataReportsItsOwnLength) {
  Send(bytes_, 2);
  Send(nullptr, 0);
  // Surfaces leave in the order they were sent, so the lengths come back as 2 and then 0. The
  // buffer is zeroed anew for each, so a stray write at index 2 would show.
  for (uint32_t expected : {2u, 0u}) {
    uint8_t received[8] = {};
    uint32_t length = sizeof received;
    ComPtr<IDisplayTexture> shown;
    ASSERT_EQ(ring_.consumerB->Dequeue(IDisplayTexture::kIid, shown.VoidSlot(), received, &length, 0), S_OK);
    EXPECT_EQ(length, expected);
    EXPECT_EQ(received[2], 0);  // nothing beyond the stored length
  }
}

TEST_F(CSurfaceConsumerTest, DequeueRefusesBadMetadataArgumentsAndLeavesTheSurfaceQueued) {
  Send(bytes_, 8);
  uint8_t received[16] = {};
  const struct {
    const char* name;
    void* buffer;
    uint32_t length;
    bool withLength;
  } rows[] = {{"BufferWithoutLength", received, 0, false},
              {"ZeroLength", received, 0, true},
              {"LongerThanTheQueueHolds", received, 9, true},
              {"LengthWithoutBuffer", nullptr, 8, true}};
  // One surface was sent, and it has to survive all four refusals. If a single bad call removed
  // it, the final TakeToShow would find B empty.
  for (const auto& row : rows) {
    uint32_t length = row.length;
    ComPtr<IDisplayTexture> shown;
    EXPECT_EQ(ring_.consumerB->Dequeue(IDisplayTexture::kIid, shown.VoidSlot(), row.buffer,
                                       row.withLength ? &length : nullptr, 0),
              E_INVALIDARG)
        << row.name;
    EXPECT_FALSE(shown) << row.name;
  }
  EXPECT_TRUE(ring_.TakeToShow());
}

// The refused enqueue leaves the surface with the producer, so the second enqueue can succeed. In
// the same way the refused dequeue leaves it in B for the plain take at the end.
TEST(CSurfaceConsumerNoMetadataTest, QueueWithoutMetadataRefusesEveryBuffer) {
  SurfaceRing ring;
  ASSERT_EQ(ring.Make(SURFACE_QUEUE_FLAG_SINGLE_THREADED), S_OK);
  auto drawn = ring.TakeToDraw();
  ASSERT_TRUE(drawn);
  uint8_t byte = 7;
  EXPECT_EQ(ring.producerB->Enqueue(drawn.Punk(), &byte, 1, 0), E_INVALIDARG);
  ASSERT_EQ(ring.producerB->Enqueue(drawn.Punk(), nullptr, 0, 0), S_OK);
  uint32_t length = 1;
  ComPtr<IDisplayTexture> shown;
  EXPECT_EQ(ring.consumerB->Dequeue(IDisplayTexture::kIid, shown.VoidSlot(), &byte, &length, 0), E_INVALIDARG);
  EXPECT_TRUE(ring.TakeToShow());
}

TEST_F(CSurfaceConsumerTest, SurfaceComesOutAsAnyInterfaceItsDeviceAcceptsAndNoOther) {
  ComPtr<IUnknown> refused;
  // Consumer A belongs to the render device, so the textures of the other two devices are refused.
  // IUnknown is refused as well, although every COM object has it: the caller must name a usable
  // interface.
  for (const IID& iid : {IDisplayTexture::kIid, ISharedDeviceTexture::kIid, IUnknown::kIid}) {
    EXPECT_EQ(ring_.consumerA->Dequeue(iid, refused.VoidSlot(), nullptr, nullptr, 0), E_INVALIDARG);
  }
  EXPECT_EQ(ring_.consumerA->Dequeue(IRenderTexture::kIid, nullptr, nullptr, nullptr, 0), E_INVALIDARG);

  // As the device-neutral surface, the pointer is a working ISurface of the shared pixels.
  auto surface = Take<ISurface>(ring_.consumerA.Get());
  ASSERT_TRUE(surface);
  uint64_t handle = 0;
  EXPECT_EQ(surface->GetSharedHandle(&handle), S_OK);
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(surface->Image().size(), QSize(64, 32));
  // The producer takes the surface back through this interface too, not just as the render texture
  // used elsewhere.
  ASSERT_EQ(ring_.producerB->Enqueue(surface.Punk(), nullptr, 0, 0), S_OK);
  EXPECT_TRUE(ring_.TakeToShow());
}

TEST_F(CSurfaceConsumerTest, DequeueNeedsTheQueuesProducer) {
  // The surfaces are still in queue A, but without a producer the queue is incomplete. The result
  // must be the error for a bad call and not a timeout.
  ring_.producerA.Unset();
  HRESULT result = S_OK;
  EXPECT_FALSE(Take<IRenderTexture>(ring_.consumerA.Get(), 0, &result));
  EXPECT_EQ(result, E_INVALIDARG);
}

}  // namespace
