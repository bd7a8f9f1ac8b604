// Internal to the media layer, not part of its interface.
// Drawing a subtitle sample's data over a picture: text events through libass, bitmap events as
// palette rectangles scaled from their track's picture. Shown subtitles and burnt-in ones are drawn
// by the same code.
#pragma once

#include <cstdint>

#include "mox/base/Status.h"
#include "mox/internal/AssRenderer.h"
#include "mox/sample/CSubtitleGraphicsDataReference.h"

namespace Quillmarsh::Mox::Av {

// Caps on what a damaged bitmap track may ask for: the picture's sides and the rectangles of one event.
inline constexpr int kMaxBitmapPictureSide = 4096;
inline constexpr int kMaxBitmapRects = 64;

// Packs a rectangle of palette indices (rows stride bytes apart) and its palette; false when its size
// is out of bounds or its palette is empty.
bool PackBitmapRect(const uint8_t* indices, int stride, int x, int y, int width, int height, const uint32_t* palette,
                    int colors, CSubtitleGraphicsDataReference::BitmapRect& out);

// Draws the subtitle over a premultiplied BGRA picture.
Status DrawSubtitle(AssRenderer& ass, const CSubtitleGraphicsDataReference& subtitle, uint8_t* bgra, int width,
                    int height, int stride);

}  // namespace Quillmarsh::Mox::Av
