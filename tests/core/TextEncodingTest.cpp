/*
 * Checks conversion between UTF-8 and UTF-16 in its two forms. The plain functions throw on
 * malformed input, while the replacing ones put U+FFFD in its place and carry on. toValidUTF8 must
 * agree with a replacing conversion to UTF-16 and back, which the table of malformed texts
 * verifies for each entry.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/values/TextEncoding.h"

using namespace Zell::types;

namespace {

// Passes only if convert throws range_error with exactly this text. An exception of another type
// is not caught here and makes GoogleTest fail the calling test.
void ExpectBadConversion(const std::function<void()>& convert) {
  try {
    convert();
    ADD_FAILURE() << "no exception";
  } catch (const std::range_error& e) {
    EXPECT_STREQ(e.what(), "bad conversion");
  }
}

}  // namespace

TEST(TextEncodingTest, WellFormedTextRoundTrips) {
  // One character for each UTF-8 length from one to four bytes. The last needs two UTF-16 units,
  // so four characters become five units.
  const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // A é € 😀
  const std::u16string utf16 = convertToUTF16(text);
  EXPECT_EQ(utf16, (std::u16string{u'A', 0x00E9, 0x20AC, 0xD83D, 0xDE00}));
  EXPECT_EQ(convertToUTF8(utf16), text);
  EXPECT_EQ(convertToUTF16(""), u"");
  EXPECT_EQ(convertToUTF8(std::u16string()), "");
  EXPECT_EQ(convertToUTF8(u"\u00E9t\u00E9"), "\xC3\xA9t\xC3\xA9");
  // A null pointer is treated as empty text.
  EXPECT_EQ(convertToUTF8(static_cast<const char16_t*>(nullptr)), "");
}

TEST(TextEncodingTest, SupplementaryCodePointBecomesSurrogatePair) {
  // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, are added to 0xD800 and its lower
  // ten, 0x200, to 0xDC00.
  EXPECT_EQ(convertToUTF16("\xF0\x9F\x98\x80"), (std::u16string{0xD83D, 0xDE00}));
  EXPECT_EQ(convertToUTF16("\xF4\x8F\xBF\xBF"), (std::u16string{0xDBFF, 0xDFFF}));  // U+10FFFF
}

struct Malformed8 {
  const char* name;
  std::string bytes;
  std::u16string replaced;
};

void PrintTo(const Malformed8& c, std::ostream* os) { *os << c.name; }

class MalformedUTF8Test : public testing::TestWithParam<Malformed8> {};

TEST_P(MalformedUTF8Test, ThrowsOrReplaces) {
  const Malformed8& c = GetParam();
  ExpectBadConversion([&] { convertToUTF16(c.bytes); });
  EXPECT_EQ(convertToUTF16Replacing(c.bytes), c.replaced);
  EXPECT_EQ(convertToUTF8(convertToUTF16Replacing(c.bytes)), toValidUTF8(c.bytes));
}

// The number of replacements matters. A sequence that starts correctly and breaks off gives one
// for all its bytes, as with E2 82 before "x". Where the second byte already rules the sequence
// out, as in F4 90 80 80, each byte gives its own.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedUTF8Test,
                         testing::Values(Malformed8{"EndsInsideSequence", "ab\xC3", u"ab\uFFFD"},
                                         Malformed8{"StrayContinuation", "\x80x", u"\uFFFDx"},
                                         Malformed8{"LeadWithoutContinuation", "\xE2\x82x", u"\uFFFDx"},
                                         Malformed8{"AboveMaximum", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                                         Malformed8{"Overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
                                         Malformed8{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                                         Malformed8{"InvalidLead", "\xFFok", u"\uFFFDok"}),
                         [](const testing::TestParamInfo<Malformed8>& info) { return info.param.name; });

TEST(TextEncodingTest, MalformedUTF16ThrowsOrReplaces) {
  const std::u16string highThenLetter{0xD83D, u'A'};
  ExpectBadConversion([&] { convertToUTF8(highThenLetter); });
  // Only the unpaired surrogate is replaced and the letter after it survives. The expected literal
  // is split because "\xBD" directly followed by "A" would be read as one longer hexadecimal
  // escape.
  EXPECT_EQ(convertToUTF8Replacing(highThenLetter),
            "\xEF\xBF\xBD"
            "A");

  const std::u16string loneLow{u'x', 0xDE00};
  ExpectBadConversion([&] { convertToUTF8(loneLow); });
  EXPECT_EQ(convertToUTF8Replacing(loneLow), "x\xEF\xBF\xBD");

  const std::u16string highAtEnd{u'x', 0xD83D};
  ExpectBadConversion([&] { convertToUTF8(highAtEnd); });
  EXPECT_EQ(convertToUTF8Replacing(highAtEnd), "x\xEF\xBF\xBD");
}

TEST(TextEncodingTest, ToValidUTF8KeepsGoodTextAndReplacesBadBytes) {
  EXPECT_EQ(toValidUTF8("caf\xC3\xA9"), "caf\xC3\xA9");
  // E9 would start a three-byte sequence, but the dot cannot continue it, so one byte is replaced
  // and the dot is kept.
  EXPECT_EQ(toValidUTF8("film\xE9.mkv"), "film\xEF\xBF\xBD.mkv");  // a Latin-1 file name
}
