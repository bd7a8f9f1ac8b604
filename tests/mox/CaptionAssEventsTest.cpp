/*
 * Turns caption cues into ASS event lines and checks them in two ways: by exact text for escaping
 * and default fields, and by drawing them with libass and measuring where the ink falls. The drawn
 * checks compare against thirds and halves of the picture or allow a small margin, so they test
 * placement and not the shapes of the letters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "mox/internal/AssRenderer.h"
#include "mox/subtitle/CaptionAssEvents.h"

using namespace Quillmarsh::Mox;
using namespace Quillmarsh::Mox::Av;

namespace {

constexpr int kWidth = 640, kHeight = 360;

// Rows of the picture with ink, drawn by libass from the event.
struct Ink {
  // The bounds start inside out, so the first inked pixel sets all four; without ink they keep
  // these values.
  int top = kHeight, bottom = -1, left = kWidth, right = -1;
};

Ink Draw(const std::string& event) {
  // Starts fully transparent, so a nonzero fourth byte of a pixel, its alpha, means that the
  // renderer drew there.
  std::vector<uint8_t> bgra(size_t(kWidth) * kHeight * 4, 0);
  AssRenderer renderer;
  EXPECT_EQ(renderer.Blend("", event, 500, bgra.data(), kWidth, kHeight, kWidth * 4), kOK);
  Ink ink;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (bgra[(size_t(y) * kWidth + x) * 4 + 3] > 0) {
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
      }
  return ink;
}

}  // namespace

TEST(CaptionAssEvents, EscapesOverridesAndJoinsLines) {
  // Braces and backslashes gain a backslash so they show as text and not as overrides; the line
  // feed becomes \N and the carriage return vanishes.
  EXPECT_EQ(AssEscape("a{\\b1}\nc\r"), "a\\{\\\\b1\\}\\Nc");
  Cea708Cue cue;
  cue.text = "x";
  EXPECT_EQ(Cea708AssEvent(cue, 3), "3,0,Default,,0,0,0,,{\\an7\\pos(0,0)}x");
  TtmlCue plain;
  plain.text = "y";
  // Without a region there is no position override, and the text follows directly after the empty
  // effect field.
  EXPECT_EQ(TtmlAssEvent(plain, nullptr, 1), "1,0,Default,,0,0,0,,y");
}

TEST(CaptionAssEvents, WindowAnchorsAndRegionsPlaceTheText) {
  Cea708Cue top;
  top.text = "Hello";
  top.relative = true;
  top.anchorPoint = 1;  // top centre
  top.anchorVertical = 5;
  top.anchorHorizontal = 50;
  Ink ink = Draw(Cea708AssEvent(top, 0));
  // 5 percent of 360 rows is row 18, with two rows of slack.
  EXPECT_GE(ink.top, kHeight * 5 / 100 - 2);
  EXPECT_LT(ink.bottom, kHeight / 3);
  EXPECT_LT(ink.left, kWidth / 2);
  EXPECT_GT(ink.right, kWidth / 2);

  Cea708Cue grid = top;  // bottom right on the 210 x 75 grid
  grid.relative = false;
  grid.anchorPoint = 8;
  // Grid positions count from 0, so 74 and 209 are the last row and column.
  grid.anchorVertical = 74;
  grid.anchorHorizontal = 209;
  ink = Draw(Cea708AssEvent(grid, 0));
  EXPECT_GT(ink.top, kHeight * 2 / 3);
  EXPECT_GT(ink.left, kWidth / 2);

  TtmlRegion region;
  region.originX = 10;
  region.originY = 80;
  region.width = 80;
  region.height = 15;
  region.displayAlign = "after";
  TtmlCue cue;
  cue.text = "Hello";
  ink = Draw(TtmlAssEvent(cue, &region, 0));
  EXPECT_GT(ink.top, kHeight * 2 / 3);
  // The region ends at 80 + 15 = 95 percent of the height, row 342, and "after" sets the text
  // against that edge.
  EXPECT_LE(ink.bottom, kHeight * 95 / 100 + 2);
  region.displayAlign = "before";
  region.originY = 0;
  ink = Draw(TtmlAssEvent(cue, &region, 0));
  EXPECT_LT(ink.bottom, kHeight / 3);
}
