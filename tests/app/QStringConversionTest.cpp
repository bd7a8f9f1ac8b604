/*
 * Checks the conversions between UTF-8 text and QString: empty input, explicit lengths, characters
 * outside ASCII and malformed bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/application/QStringConversion.h"

namespace {

TEST(QStringConversionTest, EmptyAndNullTextsGiveTheEmptyString) {
  EXPECT_TRUE(Zell::ToQString(std::string()).isEmpty());
  EXPECT_TRUE(Zell::ToQString("", 0).isEmpty());
  EXPECT_TRUE(Zell::ToQString(nullptr, 0).isEmpty());
  EXPECT_TRUE(Zell::ToQString("abc", -1).isEmpty());
  EXPECT_EQ(Zell::FromQString(QString()), std::string());
}

TEST(QStringConversionTest, LengthZeroMeasuresAndAGivenLengthKeepsEmbeddedZeros) {
  EXPECT_EQ(Zell::ToQString("movie.mov", 0), QStringLiteral("movie.mov"));
  // The explicit 5 matters: measured as a C string, this literal would end after "ab".
  EXPECT_EQ(Zell::ToQString("ab\0cd", 5).size(), 5);
  EXPECT_EQ(Zell::ToQString("ab\0cd", 5).at(2), QChar(0));
  EXPECT_EQ(Zell::ToQString("abcdef", 3), QStringLiteral("abc"));
}

TEST(QStringConversionTest, Utf8RoundTripsThroughUtf16) {
  const std::string text =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xF0\x9F\x98\x80";  // "Grüße " and U+1F600
  const QString converted = Zell::ToQString(text);
  // Six UTF-16 units for the text up to the space plus two for the emoji, whose high surrogate is
  // therefore at index 6.
  EXPECT_EQ(converted.size(), 8);  // the emoji is a surrogate pair
  EXPECT_EQ(converted.at(6).unicode(), 0xD83D);
  EXPECT_EQ(Zell::FromQString(converted), text);
}

TEST(QStringConversionTest, MalformedUtf8BecomesReplacementCharacters) {
  // The literal is split because "\xFFb" would be read as one longer hex escape.
  const QString converted =
      Zell::ToQString(std::string("a\xFF"
                                  "b"));
  EXPECT_EQ(converted, QString::fromUtf16(u"a\uFFFDb"));
}

}  // namespace
