#include "mox/internal/AssRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "mox/internal/AssScriptBounds.h"

extern "C" {
#include <ass/ass.h>
}

namespace Quillmarsh::Mox::Av {

namespace {

// A script header for events that come without one: one bottom-centred white style with an outline.
constexpr const char kDefaultHeader[] =
    "[Script Info]\nScriptType: v4.00+\nPlayResX: 384\nPlayResY: 288\nScaledBorderAndShadow: yes\n\n"
    "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
    "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
    "MarginL, MarginR, MarginV, Encoding\n"
    "Style: Default,sans-serif,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,0\n\n"
    "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

// The event lasts far longer than any picture asks for.
constexpr long long kEventMs = 24LL * 3600 * 1000;

void Quiet(int, const char*, va_list, void*) {}

// Glyphs and megabytes of bitmaps the renderer keeps between pictures, and the families it keeps
// loaded: every family a script names stays in its font cache, so after this many the renderer is
// made anew.
constexpr int kCachedGlyphs = 1000;
constexpr int kCachedBitmapMiB = 32;
constexpr size_t kKeptFonts = 64;

}  // namespace

Status AssRenderer::Init() {
  if (renderer_) return kOK;
  if (!library_) {
    library_.reset(ass_library_init());
    if (!library_) return kErrOutOfMemory;
    ass_set_message_cb(library_.get(), Quiet, nullptr);
  }
  renderer_.reset(ass_renderer_init(library_.get()));
  if (!renderer_) return kErrOutOfMemory;
  ass_set_fonts(renderer_.get(), nullptr, "sans-serif", ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
  ass_set_cache_limits(renderer_.get(), kCachedGlyphs, kCachedBitmapMiB);
  return kOK;
}

Status AssRenderer::Blend(const std::string& header, const std::string& event, int64_t atMs, uint8_t* bgra, int width,
                          int height, int stride) {
  return Render(header, {{event, atMs}}, bgra, width, height, stride);
}

Status AssRenderer::Draw(const CSubtitleGraphicsDataReference& subtitle, uint8_t* bgra, int width, int height,
                         int stride) {
  return Render(subtitle.GetHeader(), subtitle.GetEvents(), bgra, width, height, stride);
}

Status AssRenderer::Render(const std::string& header,
                           const std::vector<CSubtitleGraphicsDataReference::TextEvent>& events, uint8_t* bgra,
                           int width, int height, int stride) {
  if (!bgra || width <= 0 || height <= 0 || stride < width * 4) return kErrInvalidArg;
  if (events.empty()) return kOK;
  if (Status st = Init(); st != kOK) return st;
  AssTrackPtr track(ass_new_track(library_.get()));
  if (!track) return kErrOutOfMemory;
  const std::string& script = header.empty() ? std::string(kDefaultHeader) : header;
  ass_process_codec_private(track.get(), const_cast<char*>(script.data()),
                            int(std::min(script.size(), kMaxAssHeaderBytes)));
  // The events are the sample's: any the header carries would be drawn on every picture.
  ass_flush_events(track.get());
  // One picture time for all events: each starts as long before it as it is to be drawn into.
  const size_t count = std::min(events.size(), kMaxAssEvents);
  int64_t at = 0;
  for (size_t i = 0; i < count; ++i) at = std::max(at, std::clamp<int64_t>(events[i].atMs, 0, kEventMs));
  for (size_t i = 0; i < count; ++i) {
    const auto& e = events[i];
    const long long start = at - std::clamp<int64_t>(e.atMs, 0, kEventMs);
    ass_process_chunk(track.get(), const_cast<char*>(e.line.data()), int(std::min(e.line.size(), kMaxAssEventBytes)),
                      start, kEventMs);
  }
  const AssBudget budget = BoundAssTrack(*track, width, height);
  fontsSeen_.insert(budget.fonts.begin(), budget.fonts.end());
  if (fontsSeen_.size() > kKeptFonts) {
    renderer_.reset();
    if (Status st = Init(); st != kOK) return st;
    fontsSeen_ = std::set<std::string>(budget.fonts.begin(), budget.fonts.end());
  }
  ass_set_frame_size(renderer_.get(), width, height);
  ass_set_storage_size(renderer_.get(), width, height);
  int changed = 0;
  BlendAssImages(ass_render_frame(renderer_.get(), track.get(), at, &changed), bgra, width, height, stride);
  return kOK;
}

void BlendAssImages(const ASS_Image* images, uint8_t* bgra, int width, int height, int stride) {
  for (const ASS_Image* img = images; img; img = img->next) {
    const uint32_t c = img->color;
    const uint32_t r = c >> 24, g = (c >> 16) & 0xFF, b = (c >> 8) & 0xFF, opacity = 255 - (c & 0xFF);
    const int x0 = std::max(0, img->dst_x), y0 = std::max(0, img->dst_y);
    const int x1 = std::min(width, img->dst_x + img->w), y1 = std::min(height, img->dst_y + img->h);
    for (int y = y0; y < y1; ++y) {
      const uint8_t* cover = img->bitmap + size_t(y - img->dst_y) * size_t(img->stride) + size_t(x0 - img->dst_x);
      uint8_t* px = bgra + size_t(y) * size_t(stride) + size_t(x0) * 4;
      for (int x = x0; x < x1; ++x, ++cover, px += 4) {
        const uint32_t k = (uint32_t(*cover) * opacity + 127) / 255;
        if (!k) continue;
        // Premultiplied source over premultiplied destination.
        const uint32_t keep = 255 - k;
        px[0] = uint8_t((b * k + px[0] * keep + 127) / 255);
        px[1] = uint8_t((g * k + px[1] * keep + 127) / 255);
        px[2] = uint8_t((r * k + px[2] * keep + 127) / 255);
        px[3] = uint8_t(k + (px[3] * keep + 127) / 255);
      }
    }
  }
}

}  // namespace Quillmarsh::Mox::Av
