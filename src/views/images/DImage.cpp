/*
 * Holds one decoded bitmap with its resolution and serves size queries, painting, saving and pixel
 * export from it. Those readers go through Image(), which loads the file when no bitmap is kept,
 * so even a size query can read from disk. SetImage and FromBGRA bypass the file by storing pixels
 * themselves. The bitmap and its two resolution values form one state and are replaced together,
 * since Size divides by the resolution.
 */
#include "views/images/DImage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImageWriter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/application/DApp.h"
#include "app/application/QStringConversion.h"
#include "app/resources/DAppResources.h"
#include "app/resources/ReadRegularFile.h"
#include "core/object/DAssert.h"
#include "core/util/CoreMath.h"
#include "core/util/DPath.h"
#include "core/util/Log.h"
#include "views/images/StatedResolution.h"

namespace Zell {
namespace {

// QImage's 32-bit formats are words 0xAARRGGBB; only on a little-endian machine do their bytes lie in
// memory as blue, green, red, alpha.
static_assert(std::endian::native == std::endian::little, "BGRA rows are QImage 32-bit words in memory order");

constexpr std::uint32_t kOpaque = 0xFF000000u;

// The product is taken in 64 bits because width * 4 can overflow an int: 600,000,000 pixels need
// 2,400,000,000 bytes. A negative stride fails too, being less than a positive row length.
bool RowsFit(int width, int height, int stride) {
  return width > 0 && height > 0 && static_cast<std::int64_t>(stride) >= static_cast<std::int64_t>(width) * 4;
}

void SetResolution(QImage& image, double dpiX, double dpiY) {
  image.setDotsPerMeterX(DotsPerMetreFromDpi(dpiX));
  image.setDotsPerMeterY(DotsPerMetreFromDpi(dpiY));
}

}  // namespace

DImage::DImage() = default;
DImage::~DImage() = default;

QImage DImage::Image() {
  if (!bitmap_.isNull()) return bitmap_;
  const std::string path = FindImagePath(kScreenDpi);
  if (path.empty()) {
    Log("Cannot find image %s", file_().c_str());
    return bitmap_;
  }
  // Read whole, then decoded from memory: nothing stays open.
  std::string bytes;
  QImage decoded;
  // An unreadable file leaves the image null, so it ends in the same log line and return as one
  // that does not decode.
  if (ReadRegularFile(path, bytes))
    decoded = QImage::fromData(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (decoded.isNull()) {
    Log("Cannot decode image %s", path.c_str());
    return bitmap_;
  }
  // Starts at 96 by 96, which stands when the file states no resolution.
  StatedResolution resolution{double(kScreenDpi), double(kScreenDpi)};
  ReadStatedResolution(bytes, resolution);
  // QImage keeps whole dots per metre, so the bitmap carries a rounded resolution while dpiX_ and
  // dpiY_ keep the stated one for Size.
  SetResolution(decoded, resolution.dpiX, resolution.dpiY);
  bitmap_ = decoded;
  dpiX_ = resolution.dpiX;
  dpiY_ = resolution.dpiY;
  return bitmap_;
}

// A null image resets the resolution to 96 and empties the cache, so the next Image() call loads
// from the file again. The lower limit of 1 dot per metre keeps zero or negative values out of the
// unsigned conversion.
void DImage::SetImage(const QImage& image) {
  auto dpi = [&](int dotsPerMetre) {
    return image.isNull() ? kScreenDpi : DpiFromDotsPerMetre(static_cast<std::uint32_t>(std::max(1, dotsPerMetre)));
  };
  bitmap_ = image;
  dpiX_ = dpi(image.dotsPerMeterX());
  dpiY_ = dpi(image.dotsPerMeterY());
}

DSize DImage::Size() {
  if (width_() > 0 && height_() > 0) return DSize(width_(), height_());
  // Must come before dpiX_ and dpiY_ are read, because loading the bitmap sets them.
  const QImage bitmap = Image();
  if (bitmap.isNull()) return DSize();
  const double width = bitmap.width() * kScreenDpi / dpiX_;
  const double height = bitmap.height() * kScreenDpi / dpiY_;
  // Only the vertical resolution decides, for the width as well.
  if (Core::Math::IsInDelta(dpiY_, kScreenDpi, 1.0)) return DSize(width, height);
  // Away from 96 dpi the size is turned into 72nds of an inch and rounded: 300 pixels at 300 dpi
  // are 96 units wide, which become 72.
  return DSize(std::round(width * 72.0 / kScreenDpi), std::round(height * 72.0 / kScreenDpi));
}

int DImage::PixelWidth() { return PixelSize().width(); }

int DImage::PixelHeight() { return PixelSize().height(); }

QSize DImage::PixelSize() {
  const QImage bitmap = Image();
  if (bitmap.isNull()) {
    DBreak();
    return QSize(0, 0);
  }
  return bitmap.size();
}

// A QImage is never changed in place here (every change replaces it), and its copies are shared
// read-only between threads already: there is nothing left to freeze.
void DImage::Freeze() {}

DImageBrush DImage::Brush() {
  auto resources = DAppRes();
  const std::string name = DPath::FilenameWithoutExtension(file_()) + ".svg";
  const std::string markup = resources ? resources->ReadResourceString(name, false) : std::string();
  if (!markup.empty()) {
    auto drawing = std::make_shared<QSvgRenderer>(QByteArray(markup.data(), static_cast<qsizetype>(markup.size())));
    // Markup that does not parse as a drawing falls through to the bitmap. A drawing is used
    // without regard to proportional_, which only selects the bitmap's stretch.
    if (drawing->isValid()) return DImageBrush::FromDrawing(std::move(drawing));
  }
  const QImage bitmap = Image();
  if (bitmap.isNull()) return DImageBrush();
  const auto stretch = proportional_() ? DImageBrush::Stretch::kUniform : DImageBrush::Stretch::kFill;
  return DImageBrush::FromBitmap(bitmap, stretch);
}

bool DImage::SaveAsPNG(const std::string& path, std::shared_ptr<DObject> /*options*/) {
  return Save(path, "png", kDefaultJpegQuality);
}

bool DImage::SaveAsJPEG(const std::string& path, std::shared_ptr<DObject> options) {
  return Save(path, "jpeg", JpegQualityLevel(options));
}

// Shared by both formats; PNG passes -1, which leaves the quality to the encoder. The image is
// encoded at its full pixel size, whatever "Width" and "Height" say.
bool DImage::Save(const std::string& path, const char* format, int quality) {
  const QImage bitmap = Image();
  if (bitmap.isNull()) return false;
  // Written beside the destination and renamed over it only when complete: a failed save leaves
  // the file that was there.
  QSaveFile file(ToQString(path));
  bool saved = file.open(QIODevice::WriteOnly);
  if (saved) {
    // The writer lives in this inner block so that it is gone before the file is committed.
    QImageWriter writer(&file, format);
    writer.setQuality(quality);
    saved = writer.write(bitmap);
  }
  if (saved) {
    saved = file.commit();
  } else {
    file.cancelWriting();
  }
  if (!saved) Log("failed to save image file: %s", path.c_str());
  return saved;
}

// The new pixels are built in a local image and stored only at the end, so a rejected call leaves
// the earlier bitmap and resolution in place.
bool DImage::FromBGRA(const void* pixels, int width, int height, int stride) {
  if (pixels == nullptr || !RowsFit(width, height, stride)) return false;
  QImage bitmap(width, height, QImage::Format_RGB32);
  if (bitmap.isNull()) return false;  // too large to allocate
  const auto* source = static_cast<const unsigned char*>(pixels);
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(bitmap.scanLine(y));
    // Only the pixel bytes of a row are copied, never its padding: with width 3 and stride 16, 12
    // bytes are read and 4 skipped. The offset is computed in size_t so that large images do not
    // overflow an int.
    std::memcpy(row, source + static_cast<size_t>(y) * static_cast<size_t>(stride), rowBytes);
    // The format requires an opaque fourth byte; the caller's is ignored.
    for (int x = 0; x < width; ++x) row[x] |= kOpaque;
  }
  SetResolution(bitmap, kScreenDpi, kScreenDpi);
  bitmap_ = bitmap;
  dpiX_ = kScreenDpi;
  dpiY_ = kScreenDpi;
  return true;
}

bool DImage::ToBGRA(void* pixels, int width, int height, int stride) {
  const QImage bitmap = Image();
  if (bitmap.isNull()) {
    DBreak();
    return false;
  }
  // There is no scaling or cropping: the caller's buffer must match the pixel size exactly, as
  // given by PixelWidth and PixelHeight, and hold height rows of stride bytes.
  if (pixels == nullptr || !RowsFit(width, height, stride) || width != bitmap.width() || height != bitmap.height())
    return false;
  // A decoded file may have another layout, such as a palette or 24 bits. This format gives 32-bit
  // words with alpha not multiplied into the colours, and full alpha where the source has none.
  const QImage rows = bitmap.convertToFormat(QImage::Format_ARGB32);
  auto* target = static_cast<unsigned char*>(pixels);
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(target + static_cast<size_t>(y) * static_cast<size_t>(stride), rows.constScanLine(y), rowBytes);
  return true;
}

}  // namespace Zell
