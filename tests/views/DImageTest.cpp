/*
 * Exercises a picture object from finding its file to sizing, painting and saving it. Most tests
 * write real files into the fixture's resource folders and then name them in a DImage, which
 * searches and decodes on first use and keeps the bitmap from then on, so files have to be in
 * place before the first access. Pixels can also be put in directly, by FromBGRA or SetImage, with
 * no file behind them. Failures are checked by return values and empty results together with the
 * log text. The nine-grid tests are plain arithmetic and need no files.
 */
#include "views/images/DImage.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/object/DObject.h"
#include "ResourceFolders.h"
#include "support/LogCapture.h"

namespace {

using namespace Zell;
using tavrel::test::LogCapture;
using tavrel::test::ResourceFolders;

// Sets only the name; nothing is searched for yet, so a test may still add or remove files before
// it first asks for the bitmap.
std::shared_ptr<DImage> ImageOf(const std::string& file) {
  auto image = DCreate<DImage>();
  image->file_ = file;
  return image;
}

// Forces the alpha byte to 255, so the result can be compared with QColor::rgb(), which is always
// opaque.
QRgb PixelAt(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

// The first value of the first quantisation table of a JPEG file: the DC step of the luminance
// table, which the standard tables scale by the quality level (8 at the default 75, 255 at 1, 1 at
// 100, 14 at 55).
int FirstQuantiser(const std::string& bytes) {
  // Starts behind the two bytes that open a JPEG file and looks for the marker FF DB. After the
  // marker come two bytes of length and one for precision and table number, so the first value is
  // five bytes from the marker's start. The loop condition keeps that byte inside the file.
  for (size_t at = 2; at + 5 < bytes.size(); ++at) {
    if (static_cast<unsigned char>(bytes[at]) == 0xFF && static_cast<unsigned char>(bytes[at + 1]) == 0xDB)
      return static_cast<unsigned char>(bytes[at + 5]);
  }
  // No table was found; -1 equals none of the expected values, so the comparison fails.
  return -1;
}

class DImageTest : public testing::Test {
 protected:
  ResourceFolders folders_;
};

// FindImagePathByDPI accepts only the file made for the resolution and returns an empty string
// otherwise. FindImagePath falls back to the plain name, which is why 144 gives "" from one and
// arrow.png from the other.
TEST_F(DImageTest, TheResolutionsOwnFileWinsOverThePlainOne) {
  folders_.WritePng("arrow.96.png", 4, 4, Qt::red);
  folders_.WritePng("arrow.png", 4, 4, Qt::blue);
  auto image = ImageOf("arrow");
  EXPECT_EQ(image->FindImagePathByDPI(96), folders_.Root().At("images/arrow.96.png"));
  EXPECT_EQ(image->FindImagePath(96), folders_.Root().At("images/arrow.96.png"));
  EXPECT_EQ(image->FindImagePathByDPI(144), "");  // no other resolution is searched for
  EXPECT_EQ(image->FindImagePath(144), folders_.Root().At("images/arrow.png"));
  EXPECT_EQ(PixelAt(image->Image(), 1, 1), QColor(Qt::red).rgb());

  auto plain = ImageOf("arrow");
  // The file is removed after the object was made but before its bitmap is asked for, so the
  // search must take place at that first access.
  std::filesystem::remove(folders_.Root().At("images/arrow.96.png"));
  EXPECT_EQ(PixelAt(plain->Image(), 1, 1), QColor(Qt::blue).rgb());
}

// An extension in the value is not stripped: "icon.png" leads to icon.png.png, or to
// icon.png.96.png once that exists.
TEST_F(DImageTest, TheWholeFileValueIsTheBaseOfTheBitmapNames) {
  folders_.WritePng("icon.png.png", 2, 2, Qt::green);
  EXPECT_EQ(ImageOf("icon.png")->FindImagePath(96), folders_.Root().At("images/icon.png.png"));
  folders_.WritePng("icon.png.96.png", 2, 2, Qt::green);
  EXPECT_EQ(ImageOf("icon.png")->FindImagePath(96), folders_.Root().At("images/icon.png.96.png"));
}

// A failed search is not remembered. While the file is missing, sizes are zero and the brush is
// null; once it is written, the same object loads it.
TEST_F(DImageTest, AMissingPictureIsLoggedAndLookedForAgainNextTime) {
  auto image = ImageOf("later");
  {
    LogCapture log;
    EXPECT_TRUE(image->Image().isNull());
    EXPECT_TRUE(log.Contains("Cannot find image later"));
    EXPECT_EQ(image->Size(), DSize());
    EXPECT_EQ(image->PixelWidth(), 0);
    EXPECT_EQ(image->PixelHeight(), 0);
    EXPECT_TRUE(image->Brush().IsNull());
  }
  folders_.WritePng("later.png", 3, 2, Qt::red);
  EXPECT_EQ(image->PixelWidth(), 3);
  EXPECT_EQ(image->PixelHeight(), 2);
}

TEST_F(DImageTest, AFileThatDoesNotDecodeLeavesNoBitmap) {
  // The bytes begin with the PNG signature but hold no picture behind it. The log line then
  // carries the full path, unlike the one for a file that was not found.
  folders_.Write("images/broken.png", "\x89PNG\r\n\x1a\nnot really");
  auto image = ImageOf("broken");
  LogCapture log;
  EXPECT_TRUE(image->Image().isNull());
  EXPECT_TRUE(log.Contains("Cannot decode image " + folders_.Root().At("images/broken.png")));
  folders_.WritePng("broken.png", 2, 2, Qt::red);
  EXPECT_FALSE(image->Image().isNull());
}

// The file is written one folder above the images, so the empty result comes from the name leading
// out of the folders and not from a missing file.
TEST_F(DImageTest, ANameThatLeavesTheFoldersFindsNothing) {
  folders_.WritePng("../outside.png", 2, 2, Qt::red);
  LogCapture log;
  EXPECT_EQ(ImageOf("../outside")->FindImagePath(96), "");
  EXPECT_TRUE(ImageOf("../outside")->Image().isNull());
  EXPECT_TRUE(log.Contains("Cannot find image ../outside"));
}

// The bitmap belongs to the name it was first loaded under. The widths differ, 2 and 5, so a
// reload would show.
TEST_F(DImageTest, ChangingFileAfterTheFirstLoadKeepsThePicture) {
  folders_.WritePng("first.png", 2, 2, Qt::red);
  folders_.WritePng("second.png", 5, 5, Qt::blue);
  auto image = ImageOf("first");
  ASSERT_EQ(image->PixelWidth(), 2);
  image->file_ = "second";
  EXPECT_EQ(image->PixelWidth(), 2);
  EXPECT_EQ(PixelAt(image->Image(), 0, 0), QColor(Qt::red).rgb());
}

// The count of pixels is the picture's height; the test makes it twice as wide.
struct SizeCase {
  const char* name;
  double dpi;
  int pixels;
  double width;   // explicit "Width", 0 for none
  double height;  // explicit "Height"
  DSize expected;
};

// Uses WithParamInterface rather than TestWithParam, because DImageTest already brings
// testing::Test as a base and a second one would make it ambiguous.
class DImageSize : public DImageTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(DImageSize, ComesFromTheExplicitValuesOrTheBitmap) {
  const SizeCase& c = GetParam();
  folders_.WritePng("sized.png", c.pixels * 2, c.pixels, Qt::red, c.dpi);
  auto image = ImageOf("sized");
  // Zero leaves the property unset instead of setting an explicit size of zero.
  if (c.width > 0) image->width_ = c.width;
  if (c.height > 0) image->height_ = c.height;
  const DSize size = image->Size();
  // Sizes are derived by division from the resolution, so they are compared with a small
  // tolerance.
  EXPECT_NEAR(size.width, c.expected.width, 1e-9);
  EXPECT_NEAR(size.height, c.expected.height, 1e-9);
}

// An explicit size counts only when both values are given. At 144 dots, 60 x 30 pixels are 40 x 20
// units, and the same 72/96 makes that 30 x 15. PNG stores whole dots per metre: 96.5 per inch is
// 3799.2, stored as 3799 and read back as 96.4946, so the last case is about 19.9 wide rather than
// 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, DImageSize,
    testing::Values(SizeCase{"BothExplicit", 96, 10, 40, 30, DSize(40, 30)},
                    SizeCase{"OnlyWidthExplicitIsIgnored", 96, 10, 40, 0, DSize(20, 10)},
                    SizeCase{"At96", 96, 10, 0, 0, DSize(20, 10)},
                    // 60 x 30 pixels at 72 dots per inch: 80 x 40 units, reported at 72/96 of that.
                    SizeCase{"At72", 72, 30, 0, 0, DSize(60, 30)}, SizeCase{"At144", 144, 30, 0, 0, DSize(30, 15)},
                    // Within 1 of 96 counts as 96: the device-independent size, not scaled down.
                    SizeCase{"At96Point5", 96.5, 10, 0, 0, DSize(20 * 96 / 96.4946, 10 * 96 / 96.4946)}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// The picture is written with a resolution first, so that there is a chunk to cut out.
TEST_F(DImageTest, APngThatStatesNoResolutionIsDrawnAt96) {
  const std::string path = folders_.WritePng("plain.png", 30, 30, Qt::red, 72);
  std::string bytes = tavrel::test::TemporaryFolder::Read(path);
  const size_t chunk = bytes.find("pHYs");
  ASSERT_NE(chunk, std::string::npos);
  // The search finds the chunk's type, which follows four bytes of length, so the cut starts four
  // bytes earlier. The chunk is removed whole, and since each PNG chunk has its own checksum the
  // rest stays valid.
  bytes.erase(chunk - 4, 4 + 4 + 9 + 4);  // length, type, data, checksum
  folders_.Write("images/plain.png", bytes);
  auto image = ImageOf("plain");
  EXPECT_EQ(image->Size(), DSize(30, 30));
  // This is the telling check: 30 pixels at 72 would also be reported as 30.
  EXPECT_EQ(image->DpiY(), 96.0);
}

TEST_F(DImageTest, JpegQualityComesFromTheOptionsLimitedAndTruncated) {
  struct Row {
    double quality;
    int level;
  };
  // The value is limited to 0 to 1, multiplied by 100 and cut to a whole number, with 1 as the
  // lowest level: 1.7 gives 100, 0.555 gives 55 and not 56, and 0 gives 1.
  for (const Row& row : {Row{0, 1}, Row{1.7, 100}, Row{0.555, 55}, Row{1.0, 100}, Row{-3, 1}}) {
    auto options = DCreate<DObject>();
    options->SetDoubleForKeyPath("Quality", row.quality);
    EXPECT_EQ(DImageXp::JpegQualityLevel(options), row.level) << row.quality;
  }
  EXPECT_EQ(DImageXp::JpegQualityLevel(nullptr), DImageXp::kDefaultJpegQuality);
  EXPECT_EQ(DImageXp::JpegQualityLevel(DCreate<DObject>()), DImageXp::kDefaultJpegQuality);
  // NaN compares false with both limits and has no defined conversion to int, so it must be caught
  // on its own and give the default.
  auto nan = DCreate<DObject>();
  nan->SetDoubleForKeyPath("Quality", std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(DImageXp::JpegQualityLevel(nan), DImageXp::kDefaultJpegQuality);
}

TEST_F(DImageTest, SavedJpegFilesCarryTheQualityLevel) {
  folders_.WritePng("photo.png", 16, 16, Qt::darkCyan);
  auto image = ImageOf("photo");
  struct Row {
    const char* file;
    double quality;  // < 0: no options
    int quantiser;
  };
  // The expected values follow from the levels: 0.555 is level 55, which scales the standard 16 by
  // 90 percent, and (16 * 90 + 50) / 100 is 14 in whole numbers. The negative row passes null
  // options and gets the default level.
  for (const Row& row :
       {Row{"q0.jpg", 0, 255}, Row{"q17.jpg", 1.7, 1}, Row{"q555.jpg", 0.555, 14}, Row{"default.jpg", -1, 8}}) {
    std::shared_ptr<DObject> options;
    if (row.quality >= 0) {
      options = DCreate<DObject>();
      options->SetDoubleForKeyPath("Quality", row.quality);
    }
    const std::string path = folders_.Root().At(row.file);
    ASSERT_TRUE(image->SaveAsJPEG(path, options)) << row.file;
    EXPECT_EQ(FirstQuantiser(tavrel::test::TemporaryFolder::Read(path)), row.quantiser) << row.file;
  }
}

TEST_F(DImageTest, PixelsPutInWithAWideStrideSurviveAPngRoundTrip) {
  // 3 x 2 pixels in rows of 16 bytes: 12 bytes of pixels, 4 of padding that must not be read as
  // pixels; the fourth byte of each pixel is ignored and the picture is opaque.
  std::array<std::uint8_t, 32> rows{};
  // The values run from 1 to 218 without repeating, so a swapped channel or a padding byte read as
  // a pixel shows up.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>(i * 7 + 1);
  auto image = DCreate<DImage>();
  ASSERT_TRUE(image->FromBGRA(rows.data(), 3, 2, 16));
  EXPECT_EQ(image->Size(), DSize(3, 2));
  ASSERT_TRUE(image->SaveAsPNG(folders_.Root().At("images/frame.png"), nullptr));

  auto reloaded = ImageOf("frame");
  std::array<std::uint8_t, 24> back{};
  // Read back with rows of 12 bytes though they were put in with 16; each call goes by its own
  // stride.
  ASSERT_TRUE(reloaded->ToBGRA(back.data(), 3, 2, 12));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(back[y * 12 + x * 4 + c], rows[y * 16 + x * 4 + c]) << x << "," << y << " byte " << c;
      EXPECT_EQ(back[y * 12 + x * 4 + 3], 0xFF);
    }
  }
  EXPECT_EQ(reloaded->DpiX(), 96.0);
}

// The bytes come in the order blue, green, red, alpha, and the colour is not multiplied by the
// alpha: 128 leaves 30, 20, 10 as they were. One row is asked for, so both its last 4 bytes and
// the 12 of the second row keep 0xEE.
TEST_F(DImageTest, ToBgraLeavesTheBytesBeyondEachRowAlone) {
  folders_.WritePng("half.png", 2, 1, QColor(10, 20, 30, 128));
  std::vector<std::uint8_t> rows(2 * 12, 0xEE);
  ASSERT_TRUE(ImageOf("half")->ToBGRA(rows.data(), 2, 1, 12));
  EXPECT_EQ((std::vector<std::uint8_t>(rows.begin(), rows.begin() + 8)),
            (std::vector<std::uint8_t>{30, 20, 10, 128, 30, 20, 10, 128}));
  for (size_t i = 8; i < rows.size(); ++i) EXPECT_EQ(rows[i], 0xEE) << i;
}

// A row must hold four bytes for each pixel, so 3 pixels need 12 and a stride of 11 is refused.
// Null pointers and sizes of zero or less are refused as well.
TEST_F(DImageTest, BgraCopiesRefuseSizesThatDoNotFit) {
  std::array<std::uint8_t, 64> rows{};
  auto image = DCreate<DImage>();
  EXPECT_FALSE(image->FromBGRA(nullptr, 2, 2, 8));
  EXPECT_FALSE(image->FromBGRA(rows.data(), 0, 2, 8));
  EXPECT_FALSE(image->FromBGRA(rows.data(), 2, -1, 8));
  EXPECT_FALSE(image->FromBGRA(rows.data(), 3, 2, 11));
  // Four times this width wraps to -4 in 32 bits, which a stride of 8 would seem to satisfy, so
  // the check must not overflow.
  EXPECT_FALSE(image->FromBGRA(rows.data(), std::numeric_limits<int>::max(), 1, 8));
  // Refused calls leave the object without a bitmap.
  EXPECT_TRUE(image->Image().isNull());
  EXPECT_FALSE(image->ToBGRA(rows.data(), 2, 2, 8));  // no bitmap

  ASSERT_TRUE(image->FromBGRA(rows.data(), 2, 2, 8));
  // With a 2 x 2 bitmap, an area wider or higher than the picture is refused, and so is a stride
  // of 7 where 8 are needed.
  EXPECT_FALSE(image->ToBGRA(rows.data(), 3, 2, 12));
  EXPECT_FALSE(image->ToBGRA(rows.data(), 2, 3, 8));
  EXPECT_FALSE(image->ToBGRA(rows.data(), 2, 2, 7));
  EXPECT_FALSE(image->ToBGRA(nullptr, 2, 2, 8));
  EXPECT_TRUE(image->ToBGRA(rows.data(), 2, 2, 8));
}

// The folder is not created on the way; both formats return false.
TEST_F(DImageTest, SavingIntoAMissingFolderFailsWithTheLogLine) {
  std::array<std::uint8_t, 16> rows{};
  auto image = DCreate<DImage>();
  ASSERT_TRUE(image->FromBGRA(rows.data(), 2, 2, 8));
  const std::string path = folders_.Root().At("missing/frame.png");
  LogCapture log;
  EXPECT_FALSE(image->SaveAsPNG(path, nullptr));
  EXPECT_FALSE(image->SaveAsJPEG(path, nullptr));
  EXPECT_TRUE(log.Contains("failed to save image file: " + path));
}

// Without a bitmap the save stops before it touches the disk, so there is neither a failure line
// nor a file.
TEST_F(DImageTest, SavingWithoutABitmapFailsSilently) {
  LogCapture log;
  EXPECT_FALSE(ImageOf("none")->SaveAsPNG(folders_.Root().At("none.png"), nullptr));
  EXPECT_FALSE(log.Contains("failed to save"));
  EXPECT_FALSE(std::filesystem::exists(folders_.Root().At("none.png")));
}

TEST_F(DImageTest, AFailedSaveKeepsTheFileThatWasThere) {
  // Wider than any JPEG can be: the encoder fails after the file was opened.
  std::vector<std::uint8_t> rows(70000 * 4, 0x40);
  auto image = DCreate<DImage>();
  ASSERT_TRUE(image->FromBGRA(rows.data(), 70000, 1, 70000 * 4));
  const std::string path = folders_.Write("kept/picture.jpg", "the user's picture");
  LogCapture log;
  // The old contents have to survive, so the new picture may take the file's name only after
  // encoding has succeeded. JPEG allows at most 65535 pixels a side and 70000 is beyond that.
  EXPECT_FALSE(image->SaveAsJPEG(path, nullptr));
  EXPECT_TRUE(log.Contains("failed to save image file: " + path));
  EXPECT_EQ(tavrel::test::TemporaryFolder::Read(path), "the user's picture");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folders_.Root().At("kept"))) ++entries;
  EXPECT_EQ(entries, 1);  // no temporary file is left behind
}

TEST_F(DImageTest, ASuccessfulSaveReplacesTheFile) {
  std::array<std::uint8_t, 16> rows{};
  auto image = DCreate<DImage>();
  ASSERT_TRUE(image->FromBGRA(rows.data(), 2, 2, 8));
  const std::string path = folders_.Write("picture.png", "old bytes");
  ASSERT_TRUE(image->SaveAsPNG(path, nullptr));
  // Decoding the file again proves that the old bytes are gone and a whole picture took their
  // place.
  EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(2, 2));
}

// The slices keep the picture's height of 20 and are centred in the frame of 30, hence y = (30 -
// 20) / 2 = 5. The sides keep their width of 10; the middle takes 100 - 20 = 80 of the frame and
// 40 - 20 = 20 of the picture.
TEST(NineGridRects, SplitsTheFrameIntoThreeSlicesAtThePicturesHeight) {
  std::array<DRect, 9> destination{};
  std::array<DRect, 9> source{};
  // Filled with a value that is no result, so that entries 3 to 8 are seen to be cleared and not
  // just left empty.
  destination.fill(DRect(1, 1, 1, 1));
  source.fill(DRect(1, 1, 1, 1));
  DImageXp::NineGridRects(DRect(0, 0, 100, 30), DSize(40, 20), DThickness(10, 0, 10, 0), destination, source);
  EXPECT_EQ(destination[0], DRect(0, 5, 10, 20));
  EXPECT_EQ(destination[1], DRect(10, 5, 80, 20));
  EXPECT_EQ(destination[2], DRect(90, 5, 10, 20));
  EXPECT_EQ(source[0], DRect(0, 0, 10, 20));
  EXPECT_EQ(source[1], DRect(10, 0, 20, 20));
  EXPECT_EQ(source[2], DRect(30, 0, 10, 20));
  for (size_t i = 3; i < 9; ++i) {
    EXPECT_EQ(destination[i], DRect()) << i;
    EXPECT_EQ(source[i], DRect()) << i;
  }
}

// Here the arrays must keep what the caller put in, unlike the unused entries of a successful
// split, which are cleared.
TEST(NineGridRects, WritesNothingWithoutSideEdgesOrWithTopOrBottomEdges) {
  for (const DThickness& grid : {DThickness(10, 2, 10, 0), DThickness(0, 0, 0, 0), DThickness(10, 0, 10, 3)}) {
    std::array<DRect, 9> destination{};
    std::array<DRect, 9> source{};
    destination.fill(DRect(1, 1, 1, 1));
    source.fill(DRect(1, 1, 1, 1));
    DImageXp::NineGridRects(DRect(0, 0, 100, 30), DSize(40, 20), grid, destination, source);
    for (size_t i = 0; i < 9; ++i) {
      EXPECT_EQ(destination[i], DRect(1, 1, 1, 1));
      EXPECT_EQ(source[i], DRect(1, 1, 1, 1));
    }
  }
}

// Paints the brush into a white picture of the size and returns it.
QImage Painted(const DImageBrush& brush, int width, int height) {
  QImage canvas(width, height, QImage::Format_ARGB32);
  // White shows where the brush did not paint.
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  brush.Paint(painter, QRectF(0, 0, width, height));
  // Ended before the return, so that no painter is still active on the image handed out.
  painter.end();
  return canvas;
}

// The square fills its view box completely, so a pixel that is not green lies outside the drawing.
const char* kGreenSquare =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><path d="M0 0 H10 V10 H0 Z" fill="#00ff00"/></svg>)";

TEST_F(DImageTest, TheBrushIsTheSvgDrawingOfTheSameNameStretchedToTheArea) {
  folders_.Write("xml/badge.svg", kGreenSquare);
  folders_.WritePng("badge.png", 4, 4, Qt::red);
  auto image = ImageOf("images/badge.png");  // the drawing's name is the file name alone
  image->proportional_ = true;               // does not apply to drawings
  const DImageBrush brush = image->Brush();
  ASSERT_TRUE(brush.IsDrawing());
  // The area is three times as wide as high. A square drawing that kept its shape would cover only
  // x from 20 to 40, so green near both corners shows that it was stretched.
  const QImage canvas = Painted(brush, 60, 20);
  for (QPoint p : {QPoint(1, 1), QPoint(58, 18), QPoint(30, 10)}) EXPECT_EQ(PixelAt(canvas, p.x(), p.y()), 0xFF00FF00u);
}

// A drawing that cannot be parsed must not hide the bitmap of the same name.
TEST_F(DImageTest, MarkupThatIsNoDrawingFallsBackToTheBitmap) {
  folders_.Write("xml/badge.svg", "<svg><path d=");
  folders_.WritePng("badge.png", 4, 4, Qt::red);
  const DImageBrush brush = ImageOf("badge")->Brush();
  ASSERT_FALSE(brush.IsNull());
  EXPECT_FALSE(brush.IsDrawing());
  EXPECT_EQ(PixelAt(Painted(brush, 8, 8), 4, 4), QColor(Qt::red).rgb());
}

TEST_F(DImageTest, AProportionalBitmapBrushKeepsTheAspectRatio) {
  folders_.WritePng("wide.png", 20, 10, Qt::red);
  auto image = ImageOf("wide");
  // Without the flag the brush fills the area and ignores the picture's shape.
  EXPECT_EQ(image->Brush().TargetRect(QRectF(0, 0, 100, 100)), QRectF(0, 0, 100, 100));
  image->proportional_ = true;
  const DImageBrush brush = image->Brush();
  EXPECT_EQ(brush.GetStretch(), DImageBrush::Stretch::kUniform);
  // 20 x 10 scaled to the width of 100 is 50 high, centred with 25 above and below. That is why
  // the pixel at y = 10 stays white.
  EXPECT_EQ(brush.TargetRect(QRectF(0, 0, 100, 100)), QRectF(0, 25, 100, 50));
  const QImage canvas = Painted(brush, 100, 100);
  EXPECT_EQ(PixelAt(canvas, 50, 10), QColor(Qt::white).rgb());
  EXPECT_EQ(PixelAt(canvas, 50, 50), QColor(Qt::red).rgb());
}

TEST_F(DImageTest, SetImageReplacesTheBitmapWithItsResolution) {
  QImage picture(30, 30, QImage::Format_ARGB32);
  picture.fill(Qt::blue);
  // 2835 dots per metre are 72.009 per inch, which must be read as exactly 72.
  picture.setDotsPerMeterX(2835);
  picture.setDotsPerMeterY(2835);
  auto image = ImageOf("unused");
  image->SetImage(picture);
  EXPECT_EQ(image->DpiY(), 72.0);
  EXPECT_EQ(image->Size(), DSize(30, 30));
  EXPECT_EQ(PixelAt(image->Image(), 0, 0), QColor(Qt::blue).rgb());
}

}  // namespace
