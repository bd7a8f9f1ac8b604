#pragma once
// Container codes (the container reader's type tag) and their display names.

#include <cstdint>

#include "mox/base/FourCC.h"

namespace Quillmarsh::Mox {

struct ContainerFormat {
  static constexpr uint32_t QuickTime = FourCC("mov "), MPEG4 = FourCC("mp4 "), M4V = FourCC("m4v "),
                            M4A = FourCC("m4a "), ThreeGPP = FourCC("3gpp"), Matroska = FourCC("mkv "),
                            WebM = FourCC("webm"), AVI = FourCC("avi "), MXF = FourCC("mxf "),
                            MPEGTransport = FourCC("mp2t"), MPEGProgram = FourCC("mp2p"), WAVE = FourCC("wav "),
                            AIFF = FourCC("aiff"), CAF = FourCC("caf "), FLAC = FourCC("flac"), MP3 = FourCC("mp3 "),
                            AC3 = FourCC("ac-3"), DV = FourCC("dv  "), SCC = FourCC("scc "), TTML = FourCC("ttml"),
                            WebVTT = FourCC("vtt "), SubRip = FourCC("srt "), ASS = FourCC("ass "),
                            Other = FourCC("????");

  // Static text, or null for a code without a name.
  static const char* GetName(uint32_t code) noexcept;
};

}  // namespace Quillmarsh::Mox
