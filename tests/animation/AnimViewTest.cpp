#include "animation/view/AnimView.h"

#include <gtest/gtest.h>

#include <memory>

#include "AnimationFixture.h"
#include "DrawingTarget.h"
#include "animation/core/SmartTransaction.h"
#include "animation/view/FrameTick.h"
#include "support/LogCapture.h"
#include "views/QtApplication.h"
#include "views/WindowStandIns.h"

using namespace DesktopAnimation;

namespace {

// Fails to make the target bitmap of the first surfaces it draws into.
class FailingView : public AnimView {
 public:
  int failuresLeft = 3;

 protected:
  HRESULT CreateTargetBitmap(Quillmarsh::DXTools::ISurface* surface,
                             ComPtr<Quillmarsh::DXTools::Bitmap2D>& bitmap) override {
    if (failuresLeft > 0) {
      --failuresLeft;
      return E_FAIL;
    }
    return AnimView::CreateTargetBitmap(surface, bitmap);
  }
};

class AnimViewTest : public tavrel::test::AnimationFixture {
 protected:
  AnimViewTest() {
    tavrel::test::EnsureApplication();
    FrameTick::Instance().SetManual(true);
  }

  template <typename View = AnimView>
  std::shared_ptr<View> MakeView(double width, double height, bool queue) {
    auto view = Zell::DCreate<View>();
    view->allowSurfaceQueue_ = queue;
    view->frame_ = Zell::DRect(0, 0, width, height);
    view->AttachToWindow(window);
    view->Element()->show();
    return view;
  }
  std::shared_ptr<Layer> Coloured(const Zell::DColor& colour) {
    SmartTransaction quiet(true);
    auto layer = std::make_shared<Layer>();
    layer->SetBackgroundColor(colour);
    return layer;
  }
  static QRgb Shown(const AnimView& view, int x = 10, int y = 10) {
    return view.Element()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(x, y);
  }
  static void Tick(double time) { FrameTick::Instance().Tick(time); }

  std::shared_ptr<tavrel::test::StandInWindow> window = Zell::DCreate<tavrel::test::StandInWindow>();
};

TEST_F(AnimViewTest, SurfacesAreAlignedUpToTheNextStep) {
  struct Case {
    double width, height;
    Zell::DSize surfaceSize;
    Zell::DSize expected;
  };
  const Case cases[] = {
      {100, 50, Zell::DSize(), Zell::DSize(112, 64)},
      {32, 32, Zell::DSize(), Zell::DSize(48, 48)},
      {0, 0, Zell::DSize(), Zell::DSize(16, 16)},
      {100, 50, Zell::DSize(20.2, 10), Zell::DSize(32, 16)},
  };
  double time = 1.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    auto view = MakeView(c.width, c.height, true);
    if (!c.surfaceSize.IsEmpty()) view->surfaceSize_ = c.surfaceSize;
    view->SetRootLayer(Coloured(Zell::DColor(1, 0, 0, 1)));
    Tick(time += 1.0);
    EXPECT_EQ(view->CurrentSurfaceSize(), c.expected);
  }
}

TEST_F(AnimViewTest, NoRootLayerMakesNoDevice) {
  auto view = MakeView(40, 40, true);
  Tick(1.0);
  EXPECT_FALSE(view->HasDevices());
  EXPECT_EQ(view->CurrentSurfaceSize(), Zell::DSize(0, 0));
}

TEST_F(AnimViewTest, BothModesShowTheRootAndLogTheQueueOnlyWhenAllowed) {
  for (const bool queue : {true, false}) {
    SCOPED_TRACE(queue);
    tavrel::test::LogCapture log;
    auto view = MakeView(60, 30, queue);
    view->SetRootLayer(Coloured(Zell::DColor(0, 0, 1, 1)));
    Tick(1.0);
    Tick(2.0);  // the ring shows the surface drawn a frame before
    EXPECT_EQ(view->UsesSurfaceQueue(), queue);
    EXPECT_EQ(Shown(*view), qRgba(0, 0, 255, 255));
    EXPECT_EQ(log.Contains("Using surface queue (DX10 Feature Level: 0xa000)"), queue);
    EXPECT_EQ(log.Contains("surface queue"), queue);
    // A clean tree draws nothing new and the picture stays.
    EXPECT_FALSE(view->RootLayer()->IsDirty());
    Tick(3.0);
    Tick(4.0);
    EXPECT_EQ(Shown(*view), qRgba(0, 0, 255, 255));
  }
}

TEST_F(AnimViewTest, ATickWithTheTimeOfTheLastOneRendersNothing) {
  auto view = MakeView(60, 30, false);
  auto root = Coloured(Zell::DColor(1, 0, 0, 1));
  view->SetRootLayer(root);
  Tick(1.0);
  {
    SmartTransaction quiet(true);
    root->SetBackgroundColor(Zell::DColor(0, 1, 0, 1));
  }
  Tick(1.0);
  EXPECT_EQ(Shown(*view), qRgba(255, 0, 0, 255));
  Tick(1.5);
  EXPECT_EQ(Shown(*view), qRgba(0, 255, 0, 255));
}

TEST_F(AnimViewTest, TheShownImageIsNotSetAgain) {
  auto view = MakeView(60, 30, false);
  view->SetRootLayer(Coloured(Zell::DColor(1, 0, 0, 1)));
  Tick(1.0);
  const QImage shown = view->Element()->Backing();
  ASSERT_FALSE(shown.isNull());
  EXPECT_FALSE(view->Element()->SetBacking(shown));
  EXPECT_TRUE(view->Element()->SetBacking(QImage()));
}

TEST_F(AnimViewTest, AnOpacityChangeFadesOverAQuarterSecondOfTicks) {
  auto view = MakeView(60, 30, false);
  auto root = Coloured(Zell::DColor(1, 1, 1, 1));
  view->SetRootLayer(root);
  Tick(10.0);
  root->SetOpacity(0.0f);  // animated: the default transaction
  for (int frame = 1; frame <= 20; ++frame) {
    const double time = 10.0 + frame / 60.0;
    Tick(time);
    const int alpha = qAlpha(Shown(*view));
    // The animation starts at the first tick after the change and lasts 0.25 s.
    if (frame >= 16) {
      EXPECT_EQ(alpha, 0) << frame;
    } else {
      EXPECT_GT(alpha, 0) << frame;
    }
  }
}

TEST_F(AnimViewTest, ASurfaceThatCannotBeDrawnLeadsToANewRing) {
  auto view = MakeView<FailingView>(60, 30, true);
  view->SetRootLayer(Coloured(Zell::DColor(0, 1, 0, 1)));
  for (int frame = 1; frame <= 6; ++frame) Tick(frame);
  EXPECT_EQ(view->failuresLeft, 0);
  EXPECT_EQ(Shown(*view), qRgba(0, 255, 0, 255));
}

TEST_F(AnimViewTest, TheTickRunsOnlyWhileSomethingSubscribes) {
  FrameTick& tick = FrameTick::Instance();
  tick.SetManual(false);
  EXPECT_FALSE(tick.IsRunning());
  int frames = 0;
  const auto token = tick.Subscribe([&frames](double) { ++frames; });
  EXPECT_TRUE(tick.IsRunning());
  EXPECT_GT(tick.IntervalMilliseconds(), 0);
  EXPECT_TRUE(tavrel::test::WaitFor([&frames] { return frames >= 2; }));
  tick.Unsubscribe(token);
  EXPECT_FALSE(tick.IsRunning());
  tick.SetManual(true);
  EXPECT_EQ(FrameTick::RefreshRateFor(0.0), 60.0);
  EXPECT_EQ(FrameTick::RefreshRateFor(1.0), 60.0);
  EXPECT_EQ(FrameTick::RefreshRateFor(75.0), 75.0);
}

}  // namespace
