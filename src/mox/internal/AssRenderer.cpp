#include "mox/internal/AssRenderer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <string_view>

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

// What one render may cost. Every size of a script scales with the picture over its play resolution,
// so a script may neither claim a play resolution far below the picture nor sizes far beyond it: the
// text stays at most as tall as the picture, its border, shadow and blur a tenth of that, its scaling
// four times, whatever the script says. Ordinary scripts stay well inside.
constexpr double kMaxUpscale = 16;
constexpr double kBorderPart = 0.1;
constexpr double kMaxScalePercent = 400;
// Glyphs and megabytes of bitmaps the renderer keeps between pictures.
constexpr int kCachedGlyphs = 1000;
constexpr int kCachedBitmapMiB = 32;

struct SizeCaps {
  double font = 0, border = 0, scalePercent = kMaxScalePercent;
};

// Raises the play resolution to at least the picture's over kMaxUpscale, a missing one derived first
// as the renderer would.
void BoundPlayResolution(ASS_Track& track, int width, int height) {
  if (track.PlayResX <= 0 && track.PlayResY <= 0) return;
  if (track.PlayResY <= 0) track.PlayResY = track.PlayResX == 1280 ? 1024 : std::max(1, track.PlayResX * 3 / 4);
  if (track.PlayResX <= 0) track.PlayResX = track.PlayResY == 1024 ? 1280 : std::max(1, track.PlayResY * 4 / 3);
  track.PlayResX = std::max(track.PlayResX, int(std::ceil(width / kMaxUpscale)));
  track.PlayResY = std::max(track.PlayResY, int(std::ceil(height / kMaxUpscale)));
}

SizeCaps CapsOf(const ASS_Track& track, int height) {
  SizeCaps caps;
  caps.font = track.PlayResY > 0 ? track.PlayResY : 288;
  // Unscaled borders are picture pixels.
  caps.border = (track.ScaledBorderAndShadow ? caps.font : double(height)) * kBorderPart;
  return caps;
}

void CapStyles(ASS_Track& track, const SizeCaps& caps) {
  for (int i = 0; i < track.n_styles; ++i) {
    ASS_Style& style = track.styles[i];
    style.FontSize = std::min(style.FontSize, caps.font);
    style.Spacing = std::min(style.Spacing, caps.font);
    style.Outline = std::min(style.Outline, caps.border);
    style.Shadow = std::min(style.Shadow, caps.border);
    style.Blur = std::min(style.Blur, caps.border);
    style.ScaleX = std::min(style.ScaleX, caps.scalePercent / 100);
    style.ScaleY = std::min(style.ScaleY, caps.scalePercent / 100);
  }
}

// The cap of an override tag's number, 0 for a tag without one.
double CapOfTag(std::string_view name, const SizeCaps& caps) {
  if (name == "fs" || name == "fsp") return caps.font;
  if (name == "fscx" || name == "fscy") return caps.scalePercent;
  for (const char* border : {"bord", "xbord", "ybord", "shad", "xshad", "yshad", "blur"})
    if (name == border) return caps.border;
  return 0;
}

// The event's text with every size in its override blocks ("{...}", also inside \t(...)) held to
// its cap. A relative font size ("\fs+") grows with each use and is dropped.
std::string CapOverrides(std::string_view text, const SizeCaps& caps) {
  std::string out;
  out.reserve(text.size());
  bool inBlock = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '{' || c == '}') inBlock = c == '{';
    if (!inBlock || c != '\\') {
      out += c;
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
    const std::string_view name = text.substr(i + 1, end - i - 1);
    const double cap = CapOfTag(name, caps);
    size_t number = end;
    while (number < text.size() && text[number] == ' ') ++number;
    if (cap <= 0 || number >= text.size()) {
      out.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    // A relative font size ("\\fs+") grows with each use: it is dropped.
    const bool relativeGrowth = name == "fs" && text[number] == '+';
    if (text[number] == '+') ++number;
    // The number as the renderer reads it, whatever the locale.
    double value = 0;
    const char* first = text.data() + number;
    const auto [past, error] = std::from_chars(first, text.data() + text.size(), value);
    const bool read = past != first;
    const size_t after = number + size_t(past - first);
    if (relativeGrowth) {
      i = after;
      continue;
    }
    out.append(text.substr(i, end - i));
    if (!read || (error == std::errc() && !(value > cap))) {
      i = end;
      continue;
    }
    char held[32];
    const auto written = std::to_chars(held, held + sizeof held, cap, std::chars_format::fixed, 3);
    out.append(held, written.ptr);
    i = after;
  }
  return out;
}

void CapEvents(ASS_Track& track, const SizeCaps& caps) {
  for (int i = 0; i < track.n_events; ++i) {
    char*& text = track.events[i].Text;
    if (!text || !std::strchr(text, '{')) continue;
    const std::string capped = CapOverrides(text, caps);
    if (capped == text) continue;
    // The track frees its texts with free().
    char* copy = static_cast<char*>(std::malloc(capped.size() + 1));
    if (!copy) continue;
    std::memcpy(copy, capped.c_str(), capped.size() + 1);
    std::free(text);
    text = copy;
  }
}

}  // namespace

Status AssRenderer::Init() {
  if (renderer_) return kOK;
  library_.reset(ass_library_init());
  if (!library_) return kErrOutOfMemory;
  ass_set_message_cb(library_.get(), Quiet, nullptr);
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
  ass_process_codec_private(track.get(), const_cast<char*>(script.data()), int(script.size()));
  // One picture time for all events: each starts as long before it as it is to be drawn into.
  int64_t at = 0;
  for (const auto& e : events) at = std::max(at, std::clamp<int64_t>(e.atMs, 0, kEventMs));
  for (const auto& e : events) {
    const long long start = at - std::clamp<int64_t>(e.atMs, 0, kEventMs);
    ass_process_chunk(track.get(), const_cast<char*>(e.line.data()), int(e.line.size()), start, kEventMs);
  }
  BoundPlayResolution(*track, width, height);
  const SizeCaps caps = CapsOf(*track, height);
  CapStyles(*track, caps);
  CapEvents(*track, caps);
  ass_set_frame_size(renderer_.get(), width, height);
  ass_set_storage_size(renderer_.get(), width, height);
  int changed = 0;
  for (ASS_Image* img = ass_render_frame(renderer_.get(), track.get(), at, &changed); img; img = img->next) {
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
  return kOK;
}

}  // namespace Quillmarsh::Mox::Av
