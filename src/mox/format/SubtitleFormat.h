#pragma once
// Subtitle and caption format codes and their display names.

#include <cstdint>

#include "mox/base/FourCC.h"

namespace Quillmarsh::Mox {

struct SubtitleFormat {
  static constexpr uint32_t TX3G = FourCC("tx3g"), SubRip = FourCC("srt "), ASS = FourCC("ass "),
                            WebVTT = FourCC("vtt "), Bitmap = FourCC("bmap"), DVB = FourCC("dvbs"),
                            CEA608 = FourCC("c608"), CEA708 = FourCC("c708"), SCC = FourCC("scc "),
                            TTML = FourCC("ttml"), DFXP = FourCC("dfxp"), PNG = FourCC("png ");

  // Static text, or null for an unknown code.
  static const char* GetName(uint32_t code) noexcept;
};

}  // namespace Quillmarsh::Mox
