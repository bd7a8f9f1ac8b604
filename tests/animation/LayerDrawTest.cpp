/*
 * Draws small layer trees into a DrawingTarget and checks the pixels, the display flags left
 * behind, and the frames and transforms that place the layers. Trees are put together with LayerAt
 * and AddChild, and property changes before a draw are made inside a SmartTransaction built with
 * true, which keeps them from animating. The draw then sees the final values at once. The last
 * test draws nothing and reads the computed geometry directly.
 */
#include <gtest/gtest.h>

#include <memory>

#include "AnimationFixture.h"
#include "DrawingTarget.h"
#include "animation/core/SmartTransaction.h"

using namespace DesktopAnimation;
using tavrel::test::DrawingTarget;

namespace {

// The anchor point (0, 0) makes the position the top left corner, so frame.origin can be passed
// unchanged; under the default anchor (0.5, 0.5) it would be the centre. The returned layer still
// carries its initial display mark.
std::shared_ptr<Layer> LayerAt(const Zell::DRect& frame, const Zell::DColor& background) {
  SmartTransaction quiet(true);
  auto layer = std::make_shared<Layer>();
  layer->SetAnchorPoint(Zell::DPoint(0, 0));
  layer->SetPosition(frame.origin);
  layer->SetBounds(Zell::DRect(0, 0, frame.size.width, frame.size.height));
  layer->SetBackgroundColor(background);
  return layer;
}

class LayerDrawTest : public tavrel::test::AnimationFixture {
 protected:
  // The root is transparent, so a pixel with any alpha comes from a layer under test.
  std::shared_ptr<Layer> root = LayerAt(Zell::DRect(0, 0, 200, 100), Zell::DColor(0, 0, 0, 0));
  DrawingTarget target;
};

TEST_F(LayerDrawTest, BackgroundAlphaIsMultipliedByTheOpacity) {
  {
    SmartTransaction quiet(true);
    root->SetBackgroundColor(Zell::DColor(1, 0, 0, 0.5));
    root->SetOpacity(0.5f);
  }
  target.Draw(*root);
  const QRgb pixel = target.At(100, 50);
  // 0.5 * 0.5 = 0.25 and 0.25 * 255 = 63.75, so 63 and 64 both pass, whichever way the product is
  // rounded.
  EXPECT_GE(qAlpha(pixel), 63);
  EXPECT_LE(qAlpha(pixel), 64);
  // The pixels are premultiplied: full red at quarter alpha is stored as the alpha value itself,
  // not as 255.
  EXPECT_EQ(qRed(pixel), qAlpha(pixel));
  EXPECT_EQ(qGreen(pixel), 0);
}

TEST_F(LayerDrawTest, TheBorderLiesInsideTheFrameWithSquareCorners) {
  auto framed = LayerAt(Zell::DRect(10, 10, 100, 50), Zell::DColor(0, 0, 0, 0));
  {
    SmartTransaction quiet(true);
    framed->SetBorderColor(Zell::DColor(0, 0, 1, 1));
    framed->SetBorderWidth(4);
    root->AddChild(framed);
  }
  target.Draw(*root);
  // The frame covers x 10 to 109 and y 10 to 59. Opaque corner pixels show that the corners are
  // not rounded.
  EXPECT_EQ(target.Alpha(10, 10), 255);
  EXPECT_EQ(target.Alpha(109, 59), 255);
  // A width of 4 takes columns 10 to 13, so 13 is the last border pixel and 14, checked below,
  // already shows the clear background.
  EXPECT_EQ(target.Alpha(13, 30), 255);
  EXPECT_EQ(target.Alpha(9, 9), 0);
  EXPECT_EQ(target.Alpha(110, 60), 0);
  EXPECT_EQ(target.Alpha(14, 30), 0);
  EXPECT_EQ(target.Alpha(60, 35), 0);
}

// A layer that cannot be seen draws neither itself nor its sublayers, yet counts as drawn.
TEST_F(LayerDrawTest, AnInvisibleLayerDrawsNothingOfItsSubtree) {
  struct Case {
    const char* name;
    void (*make)(Layer& parent, Layer& layer);
    // Tells which layer the draw halts at: the parent if true, else the layer itself. The flag
    // checks after the draw depend on it.
    bool parentStops;
  };
  const Case cases[] = {
      {"opacity 0", [](Layer&, Layer& layer) { layer.SetOpacity(0.0f); }, false},
      {"hidden", [](Layer&, Layer& layer) { layer.SetHidden(true); }, false},
      {"0 x 0", [](Layer&, Layer& layer) { layer.SetBounds(Zell::DRect(0, 0, 0, 0)); }, false},
      {"superlayer opacity 0", [](Layer& parent, Layer&) { parent.SetOpacity(0.0f); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parent = LayerAt(Zell::DRect(0, 0, 200, 100), Zell::DColor(0, 0, 0, 0));
    // This layer and its sublayer are opaque, so either of them being drawn would leave ink.
    auto layer = LayerAt(Zell::DRect(10, 10, 50, 50), Zell::DColor(1, 0, 0, 1));
    auto sublayer = LayerAt(Zell::DRect(5, 5, 20, 20), Zell::DColor(0, 1, 0, 1));
    {
      SmartTransaction quiet(true);
      layer->AddChild(sublayer);
      parent->AddChild(layer);
      c.make(*parent, *layer);
    }
    target.Draw(*parent);
    EXPECT_TRUE(target.Blank());
    // The layer that stops is marked drawn; what lies below it keeps its mark.
    EXPECT_FALSE((c.parentStops ? parent : layer)->IsDirty());
    EXPECT_TRUE(sublayer->IsDirty());
  }
}

// The layers cover x 0 to 59, 20 to 79 and 40 to 99. At x 30 both a and b lie, and b wins; at x 50
// all three lie, and c wins.
TEST_F(LayerDrawTest, SublayersDrawInTheirOrderTheFirstLowest) {
  auto a = LayerAt(Zell::DRect(0, 0, 60, 60), Zell::DColor(1, 0, 0, 1));
  auto b = LayerAt(Zell::DRect(20, 0, 60, 60), Zell::DColor(0, 1, 0, 1));
  auto c = LayerAt(Zell::DRect(40, 0, 60, 60), Zell::DColor(0, 0, 1, 1));
  {
    SmartTransaction quiet(true);
    root->AddChild(a);
    root->AddChild(b);
    root->AddChild(c);
  }
  target.Draw(*root);
  EXPECT_EQ(target.At(10, 30), qRgba(255, 0, 0, 255));
  EXPECT_EQ(target.At(30, 30), qRgba(0, 255, 0, 255));
  EXPECT_EQ(target.At(50, 30), qRgba(0, 0, 255, 255));
}

TEST_F(LayerDrawTest, DrawClearsTheNeedsDisplayFlagsOfTheTree) {
  auto child = LayerAt(Zell::DRect(0, 0, 10, 10), Zell::DColor(1, 0, 0, 1));
  auto grandchild = LayerAt(Zell::DRect(0, 0, 5, 5), Zell::DColor(1, 0, 0, 1));
  child->AddChild(grandchild);
  root->AddChild(child);
  target.Draw(*root);
  EXPECT_FALSE(root->IsDirty());
  EXPECT_FALSE(child->IsDirty());
  EXPECT_FALSE(grandchild->IsDirty());
  // Marking climbs from the grandchild and halts at a layer already marked, so it reaches the root
  // only because the draw cleared the child as well.
  grandchild->SetNeedsDisplay();
  EXPECT_TRUE(root->IsDirty());
}

TEST_F(LayerDrawTest, GeometryComesFromTheSuperlayersPresentationFrames) {
  // Held for the whole test, since presentation frames are read right after the setters.
  SmartTransaction quiet(true);
  auto centred = std::make_shared<Layer>();
  root->SetPosition(Zell::DPoint(0, 0));
  centred->SetPosition(Zell::DPoint(50, 50));
  centred->SetBounds(Zell::DRect(0, 0, 20, 20));
  auto corner = LayerAt(Zell::DRect(0, 0, 10, 10), Zell::DColor(0, 0, 0, 0));
  root->AddChild(centred);
  centred->AddChild(corner);
  // The default anchor is the centre: 50 - 0.5 * 20 = 40. The corner layer, at position (0, 0),
  // starts where its superlayer's frame starts.
  EXPECT_EQ(centred->PresentationFrame(), Zell::DRect(40, 40, 20, 20));
  EXPECT_EQ(corner->PresentationFrame(), Zell::DRect(40, 40, 10, 10));
  // Selects the right half: x = 40 + 0.5 * 20 = 50, width 0.5 * 20 = 10, full height.
  centred->SetContentsRect(Zell::DRect(0.5, 0, 0.5, 1));
  EXPECT_EQ(centred->ContentFrame(), Zell::DRect(50, 40, 10, 20));

  // Still the identity although the frames start at (40, 40): frame offsets are not part of this
  // transform.
  EXPECT_EQ(corner->AbsoluteTransform(), AnimTransform());
  // The order of the two transforms shows in the result: turning first would take (1, 0) to (0, 1)
  // and then to (5, 2).
  centred->SetAffineTransform(AnimTransform(0, 1, -1, 0, 0, 0));  // a quarter turn
  corner->SetAffineTransform(AnimTransform(2, 0, 0, 2, 5, 0));
  // Child first: the point (1, 0) goes to (7, 0) and then to (0, 7).
  EXPECT_EQ(corner->AbsoluteTransform(), AnimTransform(0, 2, -2, 0, 0, 5));
}

}  // namespace
