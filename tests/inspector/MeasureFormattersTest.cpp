// The formatters of rates, sizes and pixel shapes.

#include <gtest/gtest.h>

#include "FormatterTestSupport.h"
#include "inspector/formatters/SFormatterFrameSizeWithThickness.h"
#include "inspector/formatters/SFormatterFramerateFieldOrder.h"
#include "inspector/formatters/SFormatterImageFrameSize.h"
#include "inspector/formatters/SFormatterPixelAspectRatio.h"
#include "inspector/formatters/SFormatterSampleRate.h"
#include "media/tracks/MoxVideoTrack.h"

namespace {

using namespace Zell;
using tavrel::test::ExpectIntTexts;
using tavrel::test::Format;
using tavrel::test::HoldingInt;
using tavrel::test::HoldingSize;

TEST(SampleRateFormatterTest, HertzUpToAThousandThenKilohertzToFourDigits) {
  // The unit changes just above 1000, not at it, so 1000 stays in hertz. Above that the value is
  // divided by 1000 and kept to four significant digits without trailing zeros: 44123 becomes
  // 44.123 and shows as 44.12, while 22050 shows as 22.05.
  ExpectIntTexts<SFormatterSampleRate>({
      {0, "0 Hz"},
      {1000, "1000 Hz"},
      {1001, "1.001 kHz"},
      {8000, "8 kHz"},
      {22050, "22.05 kHz"},
      {44100, "44.1 kHz"},
      {48000, "48 kHz"},
      {88200, "88.2 kHz"},
      {96000, "96 kHz"},
      {176400, "176.4 kHz"},
      {192000, "192 kHz"},
      {44123, "44.12 kHz"},
  });
}

TEST(FrameSizeFormatterTest, WidthByHeightInGeneralNotation) {
  EXPECT_EQ(Format<SFormatterImageFrameSize>(HoldingSize(1920, 1080)), "1920 x 1080");
  EXPECT_EQ(Format<SFormatterImageFrameSize>(HoldingSize(853.5, 480)), "853.5 x 480");
  // A key the object does not have reads as an empty size, so the text is 0 x 0 and not blank.
  EXPECT_EQ(Format<SFormatterImageFrameSize>(HoldingSize(1920, 1080), "Missing"), "0 x 0");
}

TEST(FrameSizeFormatterTest, ZeroInsetsShowNoneWhateverTheSize) {
  auto object = HoldingSize(1904, 1072);
  EXPECT_EQ(Format<SFormatterFrameSizeWithThickness>(object), "None");

  // The insets are read from their own key, not from the key path.
  object->SetThicknessForKeyPath("FormatThickness", DThickness(0, 0, 0, 8));
  // One edge other than zero is enough to bring the size back. The size is shown as stored: the 8
  // of the inset is not taken off 1072.
  EXPECT_EQ(Format<SFormatterFrameSizeWithThickness>(object), "1904 x 1072");
  object->SetThicknessForKeyPath("FormatThickness", DThickness(8, 0, 0, 0));
  EXPECT_EQ(Format<SFormatterFrameSizeWithThickness>(object), "1904 x 1072");
  object->SetThicknessForKeyPath("FormatThickness", DThickness());
  EXPECT_EQ(Format<SFormatterFrameSizeWithThickness>(object), "None");
}

// Ratios the formatter knows keep their two numbers; others are divided and rounded to two
// decimals, so 59:54 gives 1.0926 and shows as 1.09:1. Small numbers alone do not make a ratio
// known, as 11:10 shows. 0:0 counts as square.
TEST(PixelAspectRatioFormatterTest, SquareStandardAndDecimalRatios) {
  const struct {
    double horizontal, vertical;
    std::string text;
  } cases[] = {
      {1, 1, "Square Pixels"},  {0, 0, "Square Pixels"},  {10, 11, "10:11 Pixels"}, {4, 3, "4:3 Pixels"},
      {8, 9, "8:9 Pixels"},     {12, 11, "12:11 Pixels"}, {16, 11, "16:11 Pixels"}, {16, 15, "16:15 Pixels"},
      {32, 27, "32:27 Pixels"}, {40, 33, "40:33 Pixels"}, {64, 45, "64:45 Pixels"}, {11, 10, "1.10:1"},
      {59, 54, "1.09:1"},       {20, 11, "1.82:1"},       {3, 4, "0.75:1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Format<SFormatterPixelAspectRatio>(HoldingSize(c.horizontal, c.vertical)), c.text);
  }
}

std::shared_ptr<MoxVideoTrack> Track(double frames, double seconds, int fieldOrder, int deinterlacing) {
  auto track = DCreate<MoxVideoTrack>();
  // The rate is a fraction held in a size, frames as the width and seconds as the height: 30000
  // and 1001 stand for 29.97 frames per second.
  track->SetSizeForKeyPath("Framerate", DSize(frames, seconds));
  track->SetInt32ForKeyPath("FieldOrder", fieldOrder);
  track->SetInt32ForKeyPath("DeinterlacingMode", deinterlacing);
  return track;
}

// Field order 1 is progressive, 2 upper field first and 3 lower field first. Order 0 adds no text
// while deinterlacing is off, but shows Progressive with mode 2. That mode also doubles the rate:
// 30000 / 1001 is 29.97 and shows as 59.94.
TEST(FramerateFieldOrderFormatterTest, RateWithTheFieldOrderAfterDeinterlacing) {
  const struct {
    double frames, seconds;
    int fieldOrder, deinterlacing;
    std::string text;
  } cases[] = {
      {30000, 1001, 1, 0, "29.97 fps, Progressive"},
      {25, 1, 2, 0, "25.00 fps, Interlaced (Upper Field First)"},
      {25, 1, 3, 0, "25.00 fps, Interlaced (Lower Field First)"},
      // Single-rate deinterlacing keeps the rate; double rate makes one frame of every field.
      {25, 1, 2, 1, "25.00 fps, Progressive"},
      {30000, 1001, 2, 2, "59.94 fps, Progressive"},
      {30000, 1001, 0, 2, "59.94 fps, Progressive"},
      {25, 1, 0, 0, "25.00 fps"},
      {24000, 1001, 1, 0, "23.98 fps, Progressive"},
      // A track without a rate.
      {0, 0, 1, 0, "0.00 fps, Progressive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto track = Track(c.frames, c.seconds, c.fieldOrder, c.deinterlacing);
    // Given a track itself, the formatter reads the track's own keys, so the key path has no
    // effect on the text.
    EXPECT_EQ(Format<SFormatterFramerateFieldOrder>(track, "Ignored"), c.text);
  }
}

TEST(FramerateFieldOrderFormatterTest, FindsTheTrackUnderVideoTrackOrShowsNothing) {
  auto holder = DCreate<DObject>();
  EXPECT_EQ(Format<SFormatterFramerateFieldOrder>(holder, ""), "");
  EXPECT_EQ(Format<SFormatterFramerateFieldOrder>(nullptr, ""), "");

  // An object of another kind under the key must give no text instead of a made-up rate.
  holder->SetObjectForKeyPath("VideoTrack", HoldingInt(25));
  EXPECT_EQ(Format<SFormatterFramerateFieldOrder>(holder, ""), "");

  holder->SetObjectForKeyPath("VideoTrack", Track(25, 1, 2, 0));
  EXPECT_EQ(Format<SFormatterFramerateFieldOrder>(holder, ""), "25.00 fps, Interlaced (Upper Field First)");
}

}  // namespace
