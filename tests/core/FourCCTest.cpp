/*
 * Checks the conversion between a 32-bit code and its four bytes of text, most significant byte
 * first, in both directions.
 */
#include <gtest/gtest.h>

#include "core/values/FourCC.h"

using namespace Zell;

TEST(FourCCTest, CodeToText) {
  EXPECT_EQ(FourCCToString(0x70617373), "pass");
  EXPECT_EQ(FourCCToString(0x646F6821), "doh!");
  // Zero alone gives empty text; other codes always give four bytes.
  EXPECT_EQ(FourCCToString(0), "");
  EXPECT_EQ(FourCCToString(65), std::string("\0\0\0A", 4));  // zero bytes are kept
  EXPECT_EQ(FourCCToString(0xFF000001), std::string("\xFF\0\0\x01", 4));
}

TEST(FourCCTest, TextToCode) {
  EXPECT_EQ(StringToFourCC("pass"), 0x70617373u);
  EXPECT_EQ(StringToFourCC("passage"), 0x70617373u);
  // Text shorter than four bytes gives 0, longer text is read up to its fourth byte.
  EXPECT_EQ(StringToFourCC("pa"), 0u);
  EXPECT_EQ(StringToFourCC(""), 0u);
  EXPECT_EQ(StringToFourCC("\xFF\xFE\x80\x01"), 0xFFFE8001u);  // bytes read unsigned
  EXPECT_EQ(StringToFourCC(std::string(4, '\0')), 0u);
}

TEST(FourCCTest, RoundTripsEveryByteValue) {
  for (unsigned int b = 0; b < 256; ++b) {
    // For b = 1 the code is 0x01FE0120. Over the loop each of the upper three bytes takes all 256
    // values.
    const unsigned int code = (b << 24) | ((255 - b) << 16) | (b << 8) | 0x20;
    EXPECT_EQ(StringToFourCC(FourCCToString(code)), code);
  }
}
