/*
 * Checks how CreateTextFormat turns family, weight, style and size into a QFont, and which
 * arguments it refuses with E_INVALIDARG. The factory comes from DXCentral.
 */
#include "animation/hub/TextFormatFactory.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <limits>

#include "animation/hub/DXCentral.h"

namespace {

using namespace Quillmarsh::DXTools;

class TextFormatFactoryTest : public testing::Test {
 protected:
  // QGuiApplication keeps references to argc and argv, so these must outlive it. Declared first,
  // they are constructed before it and destroyed after it.
  int argc_ = 1;
  char name_[8] = "tests";
  char* argv_[2] = {name_, nullptr};
  QGuiApplication application_{argc_, argv_};  // fonts need the GUI application
};

TEST_F(TextFormatFactoryTest, FormatCarriesFamilyWeightStyleAndPixelSize) {
  ComPtr<TextFormatFactory> factory;
  ASSERT_TRUE(DXCentral::GetDWriteFactory(factory));
  QFont font;
  // The size is rounded to whole pixels: 12.6 becomes 13.
  ASSERT_EQ(factory->CreateTextFormat("Sans Serif", 700, true, 12.6f, &font), S_OK);
  EXPECT_EQ(font.family(), QStringLiteral("Sans Serif"));
  EXPECT_EQ(font.weight(), QFont::Bold);
  EXPECT_TRUE(font.italic());
  EXPECT_EQ(font.pixelSize(), 13);

  ASSERT_EQ(factory->CreateTextFormat("Sans Serif", TextFormatFactory::kWeightNormal, false, 0.2f, &font), S_OK);
  EXPECT_EQ(font.weight(), QFont::Normal);
  EXPECT_EQ(font.pixelSize(), 1);  // never below one pixel
  // Far beyond the range of int, so the size must be limited before it is converted; the limit is
  // 16384.
  ASSERT_EQ(factory->CreateTextFormat("Sans Serif", 400, false, 1e30f, &font), S_OK);
  EXPECT_EQ(font.pixelSize(), 16384);
}

TEST_F(TextFormatFactoryTest, RefusesFormatsThatCannotDraw) {
  ComPtr<TextFormatFactory> factory;
  ASSERT_TRUE(DXCentral::GetDWriteFactory(factory));
  QFont font;
  EXPECT_EQ(factory->CreateTextFormat("", 400, false, 12, &font), E_INVALIDARG);
  EXPECT_EQ(factory->CreateTextFormat("Sans", 0, false, 12, &font), E_INVALIDARG);
  EXPECT_EQ(factory->CreateTextFormat("Sans", 1001, false, 12, &font), E_INVALIDARG);
  EXPECT_EQ(factory->CreateTextFormat("Sans", 400, false, 0, &font), E_INVALIDARG);
  // NaN makes a test such as size <= 0 false, so it needs a check that catches it.
  EXPECT_EQ(factory->CreateTextFormat("Sans", 400, false, std::numeric_limits<float>::quiet_NaN(), &font),
            E_INVALIDARG);
  EXPECT_EQ(factory->CreateTextFormat("Sans", 400, false, 12, nullptr), E_INVALIDARG);
}

}  // namespace
