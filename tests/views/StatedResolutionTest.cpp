#include "views/images/StatedResolution.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <string>

namespace {

using Zell::ReadStatedResolution;
using Zell::StatedResolution;

// The picture encoded by Qt at the resolution, in dots per metre.
std::string Encoded(const char* format, int dotsPerMetre) {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::gray);
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre * 2);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

TEST(StatedResolution, PngGivesWholeDotsPerInchBackExactly) {
  StatedResolution resolution;
  ASSERT_TRUE(ReadStatedResolution(Encoded("PNG", 2835), resolution));
  EXPECT_EQ(resolution.dpiX, 72.0);
  EXPECT_EQ(resolution.dpiY, 2835 * 2 * 0.0254);  // 5670 dots per metre is no whole number per inch
  EXPECT_EQ(Zell::DpiFromDotsPerMetre(3780), 96.0);
  EXPECT_EQ(Zell::DpiFromDotsPerMetre(3799), 3799 * 0.0254);
}

TEST(StatedResolution, JpegReadsTheJfifDensity) {
  StatedResolution resolution;
  ASSERT_TRUE(ReadStatedResolution(Encoded("JPEG", 2835), resolution));
  EXPECT_EQ(resolution.dpiX, 72.0);
  EXPECT_EQ(resolution.dpiY, 144.0);
}

TEST(StatedResolution, TruncatedOrForeignBytesStateNothing) {
  const std::string png = Encoded("PNG", 2835);
  const std::string jpeg = Encoded("JPEG", 2835);
  for (const std::string& bytes : {png.substr(0, 40), jpeg.substr(0, 12), std::string("GIF89a"), std::string(),
                                   std::string("\x89PNG\r\n\x1a\n\xff\xff\xff\xff", 12)}) {
    StatedResolution resolution{1, 2};
    EXPECT_FALSE(ReadStatedResolution(bytes, resolution)) << bytes.size();
    EXPECT_EQ(resolution.dpiX, 1.0);
    EXPECT_EQ(resolution.dpiY, 2.0);
  }
}

}  // namespace
