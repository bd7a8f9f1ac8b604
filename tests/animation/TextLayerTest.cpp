/*
 * Draws a TextLayer and counts inked pixels, avoiding any dependence on exact glyph shapes. The
 * font is made by a draw that needs it and dropped by a change of family or size, so the tests
 * read HasTextFormat between setters and draws. The last test steps the animation context through
 * frames by hand to catch a text change halfway.
 */
#include "animation/layer/TextLayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "AnimationFixture.h"
#include "DrawingTarget.h"
#include "animation/core/SmartTransaction.h"
#include "animation/core/TimingFunction.h"

using namespace DesktopAnimation;
using tavrel::test::DrawingTarget;

namespace {

class TextLayerTest : public tavrel::test::AnimationFixture {
 protected:
  TextLayerTest() {
    tavrel::test::EnsureApplication();
    SmartTransaction quiet(true);
    text->SetAnchorPoint(Zell::DPoint(0, 0));
    text->SetPosition(Zell::DPoint(0, 0));
    text->SetBounds(Zell::DRect(0, 0, 200, 100));
  }
  // Without the quiet transaction a new text would cross-fade, and a draw would not show it at
  // full strength.
  void SetText(const std::string& value) {
    SmartTransaction quiet(true);
    text->SetAnimatableValue(text->text, value);
  }

  std::shared_ptr<TextLayer> text = std::make_shared<TextLayer>();
  DrawingTarget target{200, 100};
};

TEST_F(TextLayerTest, ANewLayerDrawsNothingAndMakesNoFont) {
  target.Draw(*text);
  EXPECT_TRUE(target.Blank());
  // With no text the draw ends before a font is made.
  EXPECT_FALSE(text->HasTextFormat());
}

TEST_F(TextLayerTest, TextInksTheTopOfItsContentFrameInBlack) {
  SetText("Hello");
  target.Draw(*text);
  EXPECT_TRUE(text->HasTextFormat());
  EXPECT_GT(target.InkedIn(QRect(0, 0, 100, 50)), 100);
  EXPECT_EQ(target.InkedIn(QRect(0, 50, 200, 50)), 0);
  // Leading: nothing on the right half for so short a text at 36 pixels.
  EXPECT_EQ(target.InkedIn(QRect(150, 0, 50, 50)), 0);
  // Looks at opaque pixels only, since the smoothed edges of glyphs have partial alpha. 255 - red
  // is 255 for pure black.
  int darkest = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x)
      if (target.Alpha(x, y) == 255) darkest = std::max(darkest, 255 - qRed(target.At(x, y)));
  EXPECT_EQ(darkest, 255);
}

TEST_F(TextLayerTest, AlignmentMovesTheTextWithoutANewFont) {
  SetText("Hi");
  target.Draw(*text);
  text->SetAlignment(TextAlignment::Trailing);
  EXPECT_TRUE(text->IsDirty());
  // Alignment marks the layer for display but is not part of the font, which is kept.
  EXPECT_TRUE(text->HasTextFormat());
  target.Draw(*text);
  EXPECT_EQ(target.InkedIn(QRect(0, 0, 100, 100)), 0);
  EXPECT_GT(target.InkedIn(QRect(150, 0, 50, 50)), 0);
}

TEST_F(TextLayerTest, FamilyAndSizeChangesDropTheFontOnlyWhenTheyDiffer) {
  SetText("Hello");
  target.Draw(*text);
  // Both calls pass the values the layer already has, so neither drops the font nor marks the
  // layer.
  text->SetFontSize(36.0f);
  text->SetFontFamily("Arial");
  EXPECT_TRUE(text->HasTextFormat());
  EXPECT_FALSE(text->IsDirty());
  text->SetFontSize(12.0f);
  EXPECT_FALSE(text->HasTextFormat());
  EXPECT_TRUE(text->IsDirty());
  target.Draw(*text);
  EXPECT_TRUE(text->HasTextFormat());
  EXPECT_EQ(target.InkedIn(QRect(0, 20, 200, 80)), 0);  // 12 pixels high now
  text->SetFontFamily("Liberation Serif");
  EXPECT_FALSE(text->HasTextFormat());
}

TEST_F(TextLayerTest, NothingIsDrawnWithoutSizeColourOrOpacity) {
  struct Case {
    const char* name;
    void (*make)(TextLayer& layer);
  };
  const Case cases[] = {
      {"font size 0", [](TextLayer& layer) { layer.SetFontSize(0.0f); }},
      {"empty family", [](TextLayer& layer) { layer.SetFontFamily(""); }},
      {"colour alpha 0",
       [](TextLayer& layer) { layer.SetAnimatableValue(layer.foregroundColor, Zell::DColor(0, 0, 0, 0)); }},
      {"opacity 0", [](TextLayer& layer) { layer.SetOpacity(0.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto layer = std::make_shared<TextLayer>();
    {
      SmartTransaction quiet(true);
      layer->SetBounds(Zell::DRect(0, 0, 200, 100));
      layer->SetAnchorPoint(Zell::DPoint(0, 0));
      layer->SetAnimatableValue(layer->text, std::string("Hello"));
      // Applied last, to a layer that would otherwise draw its text, so the one change alone
      // accounts for the blank target.
      c.make(*layer);
    }
    target.Draw(*layer);
    EXPECT_TRUE(target.Blank());
  }
}

TEST_F(TextLayerTest, ATextChangeCrossFadesTheTwoTexts) {
  auto context = std::make_shared<AnimationContext>();
  text->SetAnimationContext(context);
  SetText("Hello");
  {
    // False leaves animation on. The control points (0, 0) and (1, 1) give a straight line, so
    // progress equals elapsed time: begun at 1.0 with duration 1.0, the fade is half done at 1.5.
    SmartTransaction animated(false, 1.0, TimingFunction::Create(0, 0, 1, 1));
    text->SetAnimatableValue(text->text, std::string("World"));
  }
  Frame(context, 1.0);
  // The frame is entered and left by hand so that the draw falls inside it.
  TransactionWin::EnterFrame(context, 1.5);
  target.Draw(*text, 1.5);
  int strongest = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 200; ++x) strongest = std::max(strongest, target.Alpha(x, y));
  // Each text at half alpha; where both cover a pixel it is at most 3/4.
  EXPECT_GT(strongest, 100);
  // Two layers of half alpha give 1 - 0.5 * 0.5 = 0.75, and 0.75 * 255 = 191.25; the bound leaves
  // a little room for rounding.
  EXPECT_LE(strongest, 193);
  TransactionWin::ExitFrame(context, 1.5);
  // Past the end of the fade at 2.0, so the new text stands alone at full alpha.
  Frame(context, 3.0);
  target.Draw(*text, 3.0);
  strongest = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 200; ++x) strongest = std::max(strongest, target.Alpha(x, y));
  EXPECT_EQ(strongest, 255);
}

}  // namespace
