#include "mox/subtitle/SubtitleDrawing.h"

#include <algorithm>
#include <vector>

namespace Quillmarsh::Mox::Av {

namespace {

using BitmapRect = CSubtitleGraphicsDataReference::BitmapRect;

// The rectangle's indices, row after row; empty when its runs do not fill it exactly.
std::vector<uint8_t> Unpack(const BitmapRect& r) {
  std::vector<uint8_t> out;
  out.reserve(size_t(r.width) * size_t(r.height));
  for (size_t i = 0; i + 1 < r.packed.size(); i += 2) out.insert(out.end(), r.packed[i], r.packed[i + 1]);
  if (out.size() != size_t(r.width) * size_t(r.height)) out.clear();
  return out;
}

void DrawBitmap(const BitmapRect& r, int pictureWidth, int pictureHeight, uint8_t* bgra, int width, int height,
                int stride) {
  if (r.width <= 0 || r.height <= 0 || r.palette.empty()) return;
  const std::vector<uint8_t> indices = Unpack(r);
  if (indices.empty()) return;
  // Nearest source pixel for each picture pixel the scaled rectangle covers.
  const int64_t x0 = std::max<int64_t>(0, int64_t(r.x) * width / pictureWidth);
  const int64_t x1 = std::min<int64_t>(width, (int64_t(r.x) + r.width) * width / pictureWidth);
  const int64_t y0 = std::max<int64_t>(0, int64_t(r.y) * height / pictureHeight);
  const int64_t y1 = std::min<int64_t>(height, (int64_t(r.y) + r.height) * height / pictureHeight);
  for (int64_t y = y0; y < y1; ++y) {
    const int64_t sy = std::clamp<int64_t>(y * pictureHeight / height - r.y, 0, r.height - 1);
    uint8_t* px = bgra + size_t(y) * size_t(stride) + size_t(x0) * 4;
    for (int64_t x = x0; x < x1; ++x, px += 4) {
      const int64_t sx = std::clamp<int64_t>(x * pictureWidth / width - r.x, 0, r.width - 1);
      const uint8_t index = indices[size_t(sy) * size_t(r.width) + size_t(sx)];
      if (index >= r.palette.size()) continue;
      const uint32_t c = r.palette[index];
      const uint32_t a = c >> 24;
      if (!a) continue;
      const uint32_t keep = 255 - a;
      // Straight palette colour over the premultiplied picture.
      px[0] = uint8_t(((c & 0xFF) * a + px[0] * keep + 127) / 255);
      px[1] = uint8_t((((c >> 8) & 0xFF) * a + px[1] * keep + 127) / 255);
      px[2] = uint8_t((((c >> 16) & 0xFF) * a + px[2] * keep + 127) / 255);
      px[3] = uint8_t(a + (px[3] * keep + 127) / 255);
    }
  }
}

}  // namespace

bool PackBitmapRect(const uint8_t* indices, int stride, int x, int y, int width, int height, const uint32_t* palette,
                    int colors, BitmapRect& out) {
  if (!indices || !palette || colors <= 0 || colors > 256 || width <= 0 || height <= 0 ||
      width > kMaxBitmapPictureSide || height > kMaxBitmapPictureSide || stride < width || x < 0 || y < 0 ||
      x > kMaxBitmapPictureSide || y > kMaxBitmapPictureSide)
    return false;
  out = BitmapRect{};
  out.x = x;
  out.y = y;
  out.width = width;
  out.height = height;
  out.palette.assign(palette, palette + colors);
  for (int row = 0; row < height; ++row) {
    const uint8_t* p = indices + size_t(row) * size_t(stride);
    for (int i = 0; i < width;) {
      int run = 1;
      while (i + run < width && run < 255 && p[i + run] == p[i]) ++run;
      out.packed.push_back(uint8_t(run));
      out.packed.push_back(p[i]);
      i += run;
    }
  }
  out.packed.shrink_to_fit();
  return true;
}

Status DrawSubtitle(AssRenderer& ass, const CSubtitleGraphicsDataReference& subtitle, uint8_t* bgra, int width,
                    int height, int stride) {
  if (!bgra || width <= 0 || height <= 0 || stride < width * 4) return kErrInvalidArg;
  const int pw = subtitle.GetPictureWidth(), ph = subtitle.GetPictureHeight();
  if (pw > 0 && ph > 0)
    for (const BitmapRect& r : subtitle.GetBitmaps()) DrawBitmap(r, pw, ph, bgra, width, height, stride);
  return ass.Draw(subtitle, bgra, width, height, stride);
}

}  // namespace Quillmarsh::Mox::Av
