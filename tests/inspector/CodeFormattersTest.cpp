// The formatters of four-character and numeric format codes.

#include <gtest/gtest.h>

#include "FormatterTestSupport.h"
#include "inspector/formatters/SFormatterAudioFormat.h"
#include "inspector/formatters/SFormatterColorspace.h"
#include "inspector/formatters/SFormatterShortAudioFormat.h"
#include "inspector/formatters/SFormatterShortSubtitleFormat.h"
#include "inspector/formatters/SFormatterSubsampling.h"
#include "inspector/formatters/SFormatterSubtitleFormat.h"
#include "inspector/formatters/SFormatterVideoFormat.h"
#include "mox/base/FourCC.h"

namespace {

using namespace Zell;
using Quillmarsh::Mox::FourCC;
using tavrel::test::Format;
using tavrel::test::Holding;
using tavrel::test::HoldingInt;

// Tables of codes and expected texts run through ExpectTexts, which puts each code into a fresh
// object under "Value", lets a new formatter read it by that key path and compares the result. The
// caller chooses whether the code is stored as a four-character value or as a plain int, to match
// how the tracks hold it. The tables mix known codes with unknown ones and zero, because the
// formatters differ most in what they give for those. Subsampling values are small numbers and go
// through the shared int table instead.
struct CodeCase {
  uint32_t code;
  std::string text;
};

// Audio tracks hold their codes as four-character codes, video and subtitle tracks as plain ints.
enum class Stored { AsFour, AsInt };

template <typename Formatter>
void ExpectTexts(const std::vector<CodeCase>& cases, Stored stored = Stored::AsFour) {
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(Quillmarsh::Mox::FourCCToString(c.code));
    // The codes used here start with an ASCII character in the highest byte, so they stay positive
    // as an int and keep their bits.
    auto object = stored == Stored::AsFour ? Holding(c.code) : HoldingInt(static_cast<int>(c.code));
    EXPECT_EQ(Format<Formatter>(object), c.text);
  }
}

TEST(AudioFormatFormatterTest, PcmShowsItsNameAloneOthersTheirQuotedCode) {
  // Three outcomes are covered: a PCM code gives the name alone, another known code gives the name
  // and the quoted code, and an unknown code gives only the quotes.
  ExpectTexts<SFormatterAudioFormat>({
      {FourCC("sowt"), "16-bit Signed Integer (Little Endian)"},
      {FourCC("fl32"), "32-bit Floating Point (Big Endian)"},
      {FourCC("lpcm"), "Linear PCM"},
      {FourCC("mp4a"), "AAC - 'mp4a'"},
      {FourCC("ac-3"), "AC-3 - 'ac-3'"},
      {FourCC("abcd"), "'abcd'"},
      // The code text ends at the first zero byte.
      {0x61620000u, "'ab'"},
      {0, "''"},
  });
}

TEST(AudioFormatFormatterTest, ShortNameIsTheCanonicalFormatsName) {
  // An unknown code gives empty text here, where the long formatter falls back to the quoted code.
  ExpectTexts<SFormatterShortAudioFormat>({
      {FourCC("sowt"), "Linear PCM"},
      {FourCC("in24"), "Linear PCM"},
      {FourCC("lpcm"), "Linear PCM"},
      {FourCC("mp4a"), "AAC"},
      {FourCC("abcd"), ""},
      {0, ""},
  });
}

TEST(VideoFormatFormatterTest, NameAndQuotedCodeOrTheQuotedCodeAlone) {
  ExpectTexts<SFormatterVideoFormat>(
      {
          {FourCC("apch"), "Apple ProRes 422 HQ - 'apch'"},
          {FourCC("zzzz"), "'zzzz'"},
          {0x61620000u, "'ab'"},
      },
      Stored::AsInt);
  // The object holds its zero under "Value", but the formatter is asked for a key that was never
  // set, and still gives the empty quotes.
  EXPECT_EQ(Format<SFormatterVideoFormat>(HoldingInt(0), "Missing"), "''");
}

TEST(SubtitleFormatFormatterTest, LibraryNameOrNothing) {
  ExpectTexts<SFormatterSubtitleFormat>(
      {
          {FourCC("tx3g"), "3GPP Timed Text"},
          {FourCC("vtt "), "WebVTT"},
          {FourCC("zzzz"), ""},
          {0, ""},
      },
      Stored::AsInt);
}

TEST(SubtitleFormatFormatterTest, ShortTableAndAllFourCharactersOfOtherCodes) {
  // A code outside the table comes back as its raw four bytes, so "srt " keeps its space and
  // 0x61620000 its two zero bytes. The expected string needs the explicit length 4, or it would
  // end after "ab". Zero is the exception and gives empty text.
  ExpectTexts<SFormatterShortSubtitleFormat>(
      {
          {FourCC("bmap"), "Bitmap"},
          {FourCC("c608"), "C608"},
          {FourCC("c618"), "C618"},
          {FourCC("c628"), "C628"},
          {FourCC("c708"), "C708"},
          {FourCC("dvbs"), "DVB"},
          {FourCC("png "), "PNG"},
          {FourCC("scc "), "SCC"},
          {FourCC("ttml"), "TTML"},
          {FourCC("vtt "), "VTT"},
          {FourCC("dfxp"), "DFXP"},
          {FourCC("tx3g"), "tx3g"},
          {FourCC("srt "), "srt "},
          {0x61620000u, std::string("ab\0\0", 4)},
          {0, ""},
      },
      Stored::AsInt);
}

TEST(ColorspaceFormatterTest, StandardsByCodeAndUnknownForTheRest) {
  // Case counts: "sRGB" is known and "srgb" is not.
  ExpectTexts<SFormatterColorspace>({
      {FourCC("r601"), "ITU-R BT.601"},
      {FourCC("n601"), "ITU-R BT.601 NTSC"},
      {FourCC("p601"), "ITU-R BT.601 PAL"},
      {FourCC("r709"), "ITU-R BT.709"},
      {FourCC("r202"), "ITU-R BT.2020"},
      {FourCC("sRGB"), "sRGB"},
      {FourCC("dXYZ"), "dXYZ"},
      {FourCC("srgb"), "Unknown"},
      {0, "Unknown"},
  });
  EXPECT_EQ(Format<SFormatterColorspace>(nullptr), "Unknown");
}

TEST(SubsamplingFormatterTest, DivisorCodesAsRatios) {
  // The high hex digit divides the horizontal chroma resolution and the low digit the vertical:
  // 0x21 halves only the width, giving 4:2:2, and 0x22 halves both, giving 4:2:0.
  tavrel::test::ExpectIntTexts<SFormatterSubsampling>({
      {0x11, "4:4:4"},
      {0x12, "4:4:0"},
      {0x21, "4:2:2"},
      {0x22, "4:2:0"},
      {0x41, "4:1:1"},
      {0x44, "4:1:0"},
      {0x42, ""},
      {0, ""},
  });
}

}  // namespace
