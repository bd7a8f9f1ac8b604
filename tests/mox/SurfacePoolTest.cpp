/*
 * Checks how graphics surfaces circulate between a pool, the contexts that create them and the
 * samples that carry them. A surface handed out counts as outstanding; when its last user lets go
 * it comes back as idle and can be handed out again. The limit covers idle and outstanding
 * surfaces together, and a taker that finds no room waits for the set time before it gets
 * kNotYetAvailable. The later tests run the same cycle through a video reader and a video
 * processor, where dropping a sample is what frees its surface.
 */
#include "mox/graphics/CGraphicsSurfacePool.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "MoxTestMedia.h"
#include "mox/graphics/CGraphicsContext_Memory.h"
#include "mox/graphics/CGraphicsSurfaceDataReference.h"
#include "mox/graphics/CGraphicsSurface_Memory.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/video/CAssetVideoProcessorIPP.h"

using namespace Quillmarsh::Mox;

namespace {

RObject<CGraphicsSurface> NewSurface(int32_t w = 8, int32_t h = 8) {
  return RObject<CGraphicsSurface>(CGraphicsSurface_Memory::Create(w, h));
}

TEST(SurfacePool, StackStartsEmptyWithRoomForThirtyAndDoublesWhenFull) {
  RObject<CGraphicsSurfacePool> pool(new CGraphicsSurfacePool());
  ASSERT_TRUE(pool);
  EXPECT_EQ(pool->GetStack().GetCapacity(), 30);
  EXPECT_EQ(pool->GetStack().GetTop(), -1);
  std::vector<RObject<CGraphicsSurface>> surfaces;
  // One surface more than the first capacity: the stack stays at 30 up to i = 29, and the push at
  // i = 30 doubles it to 60.
  for (int i = 0; i < 31; ++i) {
    surfaces.push_back(NewSurface());
    EXPECT_EQ(pool->Return(surfaces.back().get()), kOK);
    EXPECT_EQ(surfaces.back()->GetReferenceCount(), 2);  // the pool keeps its own
    EXPECT_EQ(pool->GetStack().GetCapacity(), i < 30 ? 30 : 60) << i;
  }
  EXPECT_EQ(pool->GetStack().GetTop(), 30);
  for (int i = 0; i < 31; ++i) EXPECT_EQ(pool->GetStack().At(i), surfaces[size_t(i)].get()) << i;
  EXPECT_EQ(pool->Recycle(surfaces[0].get()), 0);
  EXPECT_EQ(pool->Return(nullptr), kErrInvalidArg);
  pool.SafeRelease();  // destroying the pool releases every stored surface
  for (const auto& s : surfaces) EXPECT_EQ(s->GetReferenceCount(), 1);
}

TEST(SurfacePool, ContextKeepsItsPoolAndReusesReturnedSurfacesCleared) {
  RObject<CGraphicsContext_Memory> context(new CGraphicsContext_Memory());
  CGraphicsSurfacePool* pool = new CGraphicsSurfacePool();
  context->SetSurfacePool(pool);
  pool->Release();  // the creator lets go; the context holds the pool
  RObject<CGraphicsSurfacePool> held(context->GetSurfacePool());
  ASSERT_EQ(held.get(), pool);

  RObject<CVideoProperties> props(new CVideoProperties());
  props->SetWidth(16);
  props->SetHeight(4);
  RObject<CGraphicsSurface> first;
  ASSERT_EQ(context->CreateSurface(props.get(), *&first), kOK);
  ASSERT_TRUE(first);
  // Dirty one byte so that the check after reuse can tell a cleared surface from one handed out as
  // it was.
  first->data[5] = 0x7f;
  CGraphicsSurface* raw = first.get();
  {
    // A sample's reference hands the surface back when it ends.
    RObject<CGraphicsSurfaceDataReference> ref(new CGraphicsSurfaceDataReference(first.get(), pool));
    // With the test's own reference gone, the surface lives on through ref alone, and the end of
    // this block sends it to the pool.
    first.SafeRelease();
  }
  EXPECT_EQ(held->GetIdleCount(), 1);
  RObject<CGraphicsSurface> again;
  ASSERT_EQ(context->CreateSurface(props.get(), *&again), kOK);
  EXPECT_EQ(again.get(), raw);
  EXPECT_EQ(again->data[5], 0);  // cleared like a new surface
  props->SetWidth(32);
  RObject<CGraphicsSurface> other;
  // The surface behind raw is still held by again and is 16 wide, so a request for 32 has to make
  // a new one.
  ASSERT_EQ(context->CreateSurface(props.get(), *&other), kOK);
  EXPECT_NE(other.get(), raw);
  EXPECT_EQ(other->width, 32);

  context->SetSurfacePool(nullptr);
  RObject<CGraphicsSurfacePool> none(context->GetSurfacePool());
  EXPECT_FALSE(none);
}

TEST(SurfacePool, LimitRefusesMoreSurfacesUntilOneComesBack) {
  RObject<CGraphicsContext_Memory> context(new CGraphicsContext_Memory());
  RObject<CGraphicsSurfacePool> pool(new CGraphicsSurfacePool());
  ASSERT_EQ(pool->SetLimit(2), kOK);
  EXPECT_EQ(pool->SetLimit(0), kErrInvalidArg);
  // With no wait time a full pool answers at once; this test has no second thread that could
  // return a surface during a wait.
  ASSERT_EQ(pool->SetWaitTime(0), kOK);
  context->SetSurfacePool(pool.get());
  RObject<CVideoProperties> props(new CVideoProperties());
  props->SetWidth(8);
  props->SetHeight(8);
  RObject<CGraphicsSurface> a, b, c;
  ASSERT_EQ(context->CreateSurface(props.get(), *&a), kOK);
  ASSERT_EQ(context->CreateSurface(props.get(), *&b), kOK);
  EXPECT_EQ(pool->GetOutstandingCount(), 2);
  EXPECT_EQ(context->CreateSurface(props.get(), *&c), kNotYetAvailable);
  EXPECT_FALSE(c);
  // An idle surface of another size is let go to make room.
  pool->Return(b.get());
  // The pool now holds the only reference to this 8 by 8 surface, which cannot serve the 16 wide
  // request below. Dropping it keeps the total at 2: a and c.
  b.SafeRelease();
  props->SetWidth(16);
  ASSERT_EQ(context->CreateSurface(props.get(), *&c), kOK);
  EXPECT_EQ(c->width, 16);
  EXPECT_EQ(pool->GetIdleCount() + pool->GetOutstandingCount(), 2);
}

TEST(SurfacePool, AWaitingTakerGetsTheSurfaceReturnedFromAnotherThread) {
  RObject<CGraphicsSurfacePool> pool(new CGraphicsSurfacePool());
  pool->SetLimit(1);
  pool->SetWaitTime(60000);
  CGraphicsSurface* taken = nullptr;
  ASSERT_EQ(pool->TakeSurface(8, 8, FourCC("BGRA"), 0, taken), kOK);
  // kOK with a null surface tells the caller to make one itself. That place already counts against
  // the limit of 1, so the next taker has to wait for a return.
  ASSERT_EQ(taken, nullptr);  // room for one new surface
  RObject<CGraphicsSurface> made = NewSurface();
  Status status = kErrFailed;
  CGraphicsSurface* got = nullptr;
  // Return below may run before or after this thread starts to wait, and the surface must reach
  // the taker in both orders. The thread writes status and got, so they are read only after the
  // join.
  std::thread taker([&] { status = pool->TakeSurface(8, 8, FourCC("BGRA"), 0, got); });
  pool->Return(made.get());
  taker.join();
  EXPECT_EQ(status, kOK);
  EXPECT_EQ(got, made.get());
  // TakeSurface hands its caller a reference, which a raw pointer does not release by itself.
  if (got) got->Release();
}

// Opens the first video stream, sets its output format and starts it. A failure at any step gives
// an empty reference, so callers need a single check.
RObject<CAssetVideoDecompressor> OpenVideo(const char* fixture, uint32_t format) {
  RObject<CAssetReader2> asset = tavrel::test::OpenFixture(fixture);
  if (!asset || asset->WaitForIndexer(20000) != kOK) return {};
  RObject<CAssetVideoDecompressor> r(asset->CreateDecompressedVideoReader(0));
  if (r && (r->SetOutputFormat(format) != kOK || r->Begin() != kOK)) r.SafeRelease();
  return r;
}

// A consumer that keeps every frame stalls the reader at the pool's limit; no frame is lost meanwhile.
TEST(SurfacePool, DecodedFramesInFlightNeverExceedTheLimit) {
  RObject<CAssetVideoDecompressor> reader = OpenVideo("decode-h264.mov", FourCC("BGRA"));
  ASSERT_TRUE(reader);
  RObject<CGraphicsSurfacePool> pool(new CGraphicsSurfacePool());
  pool->SetLimit(4);
  // The reader runs on the test's own thread, so a wait at the limit could not end by a sample
  // being dropped.
  pool->SetWaitTime(0);
  ASSERT_EQ(reader->SetSurfacePool(pool.get()), kOK);
  RObject<CVideoProperties> props(reader->GetProperties());
  const int64_t fd = props->GetFrameDuration();

  std::vector<RObject<CVideoSample>> held;
  for (int i = 0; i < 4; ++i) {
    RObject<CVideoSample> s;
    ASSERT_EQ(reader->ReadSample(*&s), kOK);
    held.push_back(s);
  }
  RObject<CVideoSample> refused;
  EXPECT_EQ(reader->ReadSample(*&refused), kNotYetAvailable);
  EXPECT_FALSE(refused);
  EXPECT_EQ(pool->GetOutstandingCount(), 4);

  // A queue of three frames streams the whole clip through the same four surfaces.
  held.erase(held.begin());
  // Frames 0 to 3 have been read. The refused read must not use up frame 4, so the next sample has
  // to start at 4 * fd.
  int64_t expected = 4 * fd;
  int frames = 4;
  for (;;) {
    RObject<CVideoSample> s;
    const Status st = reader->ReadSample(*&s);
    if (st == kEndOfData) break;
    ASSERT_EQ(st, kOK) << "frame " << frames;
    EXPECT_EQ(s->GetTime(), expected);
    expected += fd;
    ++frames;
    held.push_back(s);
    ASSERT_LE(pool->GetOutstandingCount() + pool->GetIdleCount(), 4);
    // Three samples are held before each read and four after it; dropping the oldest frees the
    // surface for the next read.
    held.erase(held.begin());
  }
  // The 4 frames read first plus 96 from the loop: the refusal neither skipped nor repeated one.
  EXPECT_EQ(frames, 100);
  held.clear();
  EXPECT_EQ(pool->GetOutstandingCount(), 0);
  EXPECT_LE(pool->GetIdleCount(), 4);
}

TEST(SurfacePool, ProcessorOutputComesFromItsPool) {
  RObject<CAssetVideoDecompressor> reader = OpenVideo("decode-h264.mov", FourCC("BGRA"));
  ASSERT_TRUE(reader);
  RObject<CVideoProperties> props(reader->GetProperties());
  RObject<CAssetVideoProcessor> processor(CAssetVideoProcessorIPP::Create());
  ASSERT_TRUE(processor);
  // This pool goes to the processor only, not to the reader, so its counts show the output
  // surfaces alone.
  RObject<CGraphicsSurfacePool> pool(new CGraphicsSurfacePool());
  pool->SetLimit(2);
  pool->SetWaitTime(0);
  processor->SetSurfacePool(pool.get());
  processor->SetInputProperties(props.get());
  processor->SetTargetDimensions(160, 120);
  ASSERT_EQ(processor->Begin(), kOK);
  std::vector<RObject<CVideoSample>> out;
  Status last = kOK;
  for (int i = 0; i < 3; ++i) {
    RObject<CVideoSample> in;
    ASSERT_EQ(reader->ReadSample(*&in), kOK);
    // The samples in out keep both surfaces busy by the third round. Either call may be the one
    // that reports the full pool, so both results go into last and end the loop.
    last = processor->AddSourceSample(in.get(), nullptr);
    if (last != kOK) break;
    RObject<CVideoSample> o;
    last = processor->GetTargetSample(*&o);
    if (last != kOK) break;
    out.push_back(o);
  }
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(last, kNotYetAvailable);
  EXPECT_EQ(pool->GetOutstandingCount(), 2);
  out.clear();
  EXPECT_EQ(pool->GetOutstandingCount(), 0);
  EXPECT_EQ(pool->GetIdleCount(), 2);
}

}  // namespace
