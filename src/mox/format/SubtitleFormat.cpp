/*
 * Maps a subtitle code to a string literal through one switch, with no further lookup, so callers
 * must be ready for null. The codes shared with ContainerFormat, such as SubRip and TTML, carry
 * the same text there; change both together.
 */
#include "mox/format/SubtitleFormat.h"

namespace Quillmarsh::Mox {

const char* SubtitleFormat::GetName(uint32_t code) noexcept {
  switch (code) {
    case TX3G: return "3GPP Timed Text";
    case SubRip: return "SubRip";
    case ASS: return "Advanced SubStation Alpha";
    case WebVTT: return "WebVTT";
    case Bitmap: return "Bitmap Subtitles";
    case DVB: return "DVB Subtitles";
    case CEA608: return "CEA-608 Closed Captions";
    case CEA708: return "CEA-708 Closed Captions";
    case SCC: return "Scenarist Closed Captions";
    case TTML: return "Timed Text Markup Language";
    case DFXP: return "DFXP Timed Text";
    case PNG: return "PNG Subtitles";
    default: return nullptr;
  }
}

}  // namespace Quillmarsh::Mox
