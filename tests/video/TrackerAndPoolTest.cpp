/*
 * Checks the order in which tracker callbacks run, how a tracker joins and leaves the frame tick,
 * and what the surface pools hold and hand out. The tracker tests drive the callbacks by hand,
 * through InvokeCallbacks or by ticking FrameTick in manual mode. FrameTick is one shared
 * instance, so its test requires no subscribers at the start and checks that none remain at the
 * end.
 */
#include <vector>

#include <gtest/gtest.h>

#include "core/object/DCreate.h"
#include "media/base/MoxPtr.h"
#include "mox/graphics/CGraphicsSurfacePool.h"
#include "mox/graphics/CGraphicsSurface_Memory.h"
#include "video/surface/CommonSurfacePool.h"
#include "video/surface/RendaGraphicsContext.h"
#include "animation/view/FrameTick.h"
#include "video/tracker/VSyncTracker.h"
#include "views/QtApplication.h"

using namespace Quillmarsh::Mox;

namespace {

// Start and stop do nothing, so the callbacks run when a test calls InvokeCallbacks and no tick is
// involved.
struct Tracker : Tavrel::VSyncTrackerXp {
  void StartTracking() override {}
  void StopTracking() override {}
  double GetRefreshRate() override { return 60.0; }
};

TEST(VSyncTrackerXp, LargerKeysFirstEqualKeysInOrderAdded) {
  Tracker tracker;
  std::vector<int> order;
  tracker.AddCallback([&] { order.push_back(1); }, 1.0f);
  tracker.AddCallback([&] { order.push_back(3); }, 3.0f);
  // Added last of the non-zero keys, yet it must land between 3.0 and 1.0, which appending would
  // not do.
  tracker.AddCallback([&] { order.push_back(2); }, 2.0f);
  tracker.AddCallback([&] { order.push_back(10); }, 0.0f);
  tracker.AddCallback([&] { order.push_back(11); }, 0.0f);
  tracker.InvokeCallbacks();
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 10, 11}));
}

TEST(VSyncTrackerXp, IdsCountAcrossTrackers) {
  Tracker a, b;
  // Compared relative to the first id, since earlier tests in the same program may have taken ids
  // from the shared count.
  const uint32_t first = a.AddCallback([] {}, 0.0f);
  EXPECT_EQ(b.AddCallback([] {}, 0.0f), first + 1);
}

TEST(VSyncTracker, RunsItsCallbacksOnEveryTickWhileTracking) {
  tavrel::test::QtApplication();
  auto& tick = DesktopAnimation::FrameTick::Instance();
  tick.SetManual(true);
  ASSERT_FALSE(tick.HasSubscribers());
  // Declared outside the tracker's scope, as the callback refers to it and the last tick comes
  // after the tracker is gone.
  int runs = 0;
  {
    Tavrel::VSyncTracker tracker;
    tracker.AddCallback([&] { ++runs; }, 0.0f);
    tick.Tick(1.0);
    EXPECT_EQ(runs, 0);
    tracker.StartTracking();
    // A second start must change nothing: subscribing twice would make runs 2 after the next tick.
    tracker.StartTracking();
    tick.Tick(2.0);
    EXPECT_EQ(runs, 1);  // subscribed once
    tracker.StopTracking();
    EXPECT_FALSE(tracker.IsTracking());
    EXPECT_FALSE(tick.HasSubscribers());
    tick.Tick(3.0);
    EXPECT_EQ(runs, 1);
    tracker.StartTracking();  // left by the destructor
    EXPECT_GE(tracker.GetRefreshRate(), 1.0);
  }
  EXPECT_FALSE(tick.HasSubscribers());
  tick.Tick(4.0);
  EXPECT_EQ(runs, 1);
}

TEST(SurfacePools, BackingHoldMovesItsFlag) {
  Tavrel::CommonSurfacePool pool;
  auto a = std::make_shared<Tavrel::CommonSurface>();
  auto b = std::make_shared<Tavrel::CommonSurface>();
  pool.SetBackingHold(a);
  pool.SetBackingHold(b);
  EXPECT_FALSE(a->backingHold);
  EXPECT_TRUE(b->backingHold);
  pool.SetBackingHold(nullptr);
  EXPECT_FALSE(b->backingHold);
  EXPECT_EQ(pool.GetBackingHold(), nullptr);
}

TEST(SurfacePools, RendererContextWithNothingHeldGivesNull) {
  auto context = MoxPtr<RendaGraphicsContext>::Create();
  // Starts non-null, so that the null found afterwards must have been written by CreateSurface.
  CGraphicsSurface* out = reinterpret_cast<CGraphicsSurface*>(1);
  EXPECT_EQ(context->CreateSurface(nullptr, out), 0);
  EXPECT_EQ(out, nullptr);
}

TEST(SurfacePools, LibraryPoolStackGrowsOnThe31stReturnInOrder) {
  auto pool = MoxPtr<CGraphicsSurfacePool>::Create();
  std::vector<MoxPtr<CGraphicsSurface>> surfaces;
  for (int i = 0; i < 31; ++i) {
    surfaces.push_back(
        MoxPtr<CGraphicsSurface>::FromReturned(CGraphicsSurface_Memory::CreateBuffer(FourCC("BGRA"), 2, 2, 8, 16)));
    ASSERT_TRUE(surfaces.back().get());
    pool->Return(surfaces.back().get());
    // The 30th return (i = 29) just fills the first 30 places; the 31st (i = 30) doubles them to
    // 60.
    EXPECT_EQ(pool->GetStack().GetCapacity(), i < 30 ? 30 : 60) << i;
  }
  for (int i = 0; i < 31; ++i) EXPECT_EQ(pool->GetStack().At(i), surfaces[size_t(i)].get()) << i;
}

}  // namespace
