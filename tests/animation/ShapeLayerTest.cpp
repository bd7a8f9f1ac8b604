/*
 * Draws a ShapeLayer and checks which pixels its path fills. A path is built between Open and
 * Close and fills only once closed; the fill colour is set without animation, so the next draw
 * shows it in full. The cases cover incomplete input, calls out of order, repeated setting and a
 * scaled layer.
 */
#include "animation/layer/ShapeLayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "AnimationFixture.h"
#include "DrawingTarget.h"
#include "animation/core/SmartTransaction.h"

using namespace DesktopAnimation;
using tavrel::test::DrawingTarget;

namespace {

// Points to the right, with its tip at (10, 5). ClosePath ends the current figure, while Close
// finishes the whole path.
std::shared_ptr<AnimPath> Triangle() {
  auto path = AnimPath::Create();
  path->Open();
  path->MoveTo(Zell::DPoint(0, 0));
  path->LineTo(Zell::DPoint(10, 5));
  path->LineTo(Zell::DPoint(0, 10));
  path->ClosePath();
  path->Close();
  return path;
}

class ShapeLayerTest : public tavrel::test::AnimationFixture {
 protected:
  ShapeLayerTest() {
    tavrel::test::EnsureApplication();
    SmartTransaction quiet(true);
    // With this anchor and the default position, the content frame starts at (0, 0), so path
    // points and target pixels agree.
    shape->SetAnchorPoint(Zell::DPoint(0, 0));
    shape->SetBounds(Zell::DRect(0, 0, 50, 50));
  }
  void Fill(const Zell::DColor& colour) {
    SmartTransaction quiet(true);
    shape->SetFillColor(colour);
  }

  std::shared_ptr<ShapeLayer> shape = std::make_shared<ShapeLayer>();
  DrawingTarget target{100, 50};
};

TEST_F(ShapeLayerTest, ATriangleFillsAtTheTopLeftOfTheContentFrame) {
  shape->SetPath(Triangle());
  Fill(Zell::DColor(1, 1, 1, 1));
  target.Draw(*shape);
  EXPECT_EQ(target.At(1, 5), qRgba(255, 255, 255, 255));
  EXPECT_EQ(target.Alpha(9, 9), 0);
  // Near row 9 the lower edge, from (10, 5) to (0, 10), has come back to about x = 2 * (10 - 9.5)
  // = 1, so x 6 is outside though within the path's bounding box.
  EXPECT_EQ(target.Alpha(6, 9), 0);
}

TEST_F(ShapeLayerTest, NoPathNoColourOrAnUnfinishedPathDrawNothing) {
  target.Draw(*shape);
  EXPECT_TRUE(target.Blank());
  shape->SetPath(Triangle());
  target.Draw(*shape);  // the initial fill is transparent
  EXPECT_TRUE(target.Blank());
  Fill(Zell::DColor(1, 1, 1, 1));
  auto unfinished = AnimPath::Create();
  unfinished->Open();
  unfinished->MoveTo(Zell::DPoint(0, 0));
  unfinished->LineTo(Zell::DPoint(20, 0));
  unfinished->LineTo(Zell::DPoint(0, 20));
  shape->SetPath(unfinished);
  target.Draw(*shape);
  EXPECT_TRUE(target.Blank());
  // Close ends the open figure, which then fills.
  unfinished->Close();
  shape->SetPath(unfinished);
  target.Draw(*shape);
  EXPECT_EQ(target.Alpha(3, 3), 255);
}

TEST_F(ShapeLayerTest, AFinishedPathKeepsItsFiguresAndBuildingOutOfOrderDoesNothing) {
  auto path = AnimPath::Create();
  path->MoveTo(Zell::DPoint(0, 0));  // before Open
  path->LineTo(Zell::DPoint(40, 0));
  path->Open();
  path->MoveTo(Zell::DPoint(0, 0));
  path->LineTo(Zell::DPoint(10, 0));
  path->LineTo(Zell::DPoint(0, 10));
  // A second MoveTo leaves the first figure open and begins another.
  path->MoveTo(Zell::DPoint(20, 20));
  path->LineTo(Zell::DPoint(30, 20));
  path->LineTo(Zell::DPoint(20, 30));
  path->ClosePath();
  path->Close();
  // Opening a finished path again has no effect, so the third triangle is not added.
  path->Open();
  path->MoveTo(Zell::DPoint(40, 40));
  path->LineTo(Zell::DPoint(49, 40));
  path->LineTo(Zell::DPoint(40, 49));
  path->Close();
  shape->SetPath(path);
  Fill(Zell::DColor(1, 1, 1, 1));
  target.Draw(*shape);
  // The first figure never had a ClosePath, yet it fills like the second.
  EXPECT_EQ(target.Alpha(2, 2), 255);
  EXPECT_EQ(target.Alpha(22, 22), 255);
  // (30, 1) lies beside the line drawn before Open, and (42, 42) inside the triangle added after
  // Close.
  EXPECT_EQ(target.Alpha(30, 1), 0);
  EXPECT_EQ(target.Alpha(42, 42), 0);
}

// Unlike the gravity setter, SetPath does not skip an equal value. The same path object may have
// changed since it was last set, as when an unfinished path is closed and passed in again.
TEST_F(ShapeLayerTest, SettingTheSamePathMarksTheLayer) {
  const auto path = Triangle();
  shape->SetPath(path);
  target.Draw(*shape);
  ASSERT_FALSE(shape->IsDirty());
  shape->SetPath(path);
  EXPECT_TRUE(shape->IsDirty());
}

TEST_F(ShapeLayerTest, TheContentFrameOffsetIsNotScaledByTheTransform) {
  {
    SmartTransaction quiet(true);
    shape->SetBounds(Zell::DRect(0, 0, 20, 20));
    shape->SetPosition(Zell::DPoint(10, 0));
    shape->SetAffineTransform(AnimTransform(2, 0, 0, 2, 0, 0));
  }
  shape->SetPath(Triangle());
  Fill(Zell::DColor(1, 1, 1, 1));
  target.Draw(*shape);
  // The triangle, scaled to (0, 0), (20, 10), (0, 20), starts at x 10, not 20.
  EXPECT_EQ(target.Alpha(11, 10), 255);
  EXPECT_EQ(target.Alpha(9, 10), 0);
  // Shows that the path is scaled: unscaled, its tip would end at x 10 + 10 = 20.
  EXPECT_EQ(target.Alpha(27, 10), 255);
}

}  // namespace
