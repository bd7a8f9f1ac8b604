/*
 * Maps a container code to display text through one switch. A code without a case, Other included,
 * goes on to Av::DemuxerLongNameForCode, so null can only come from there. The named cases return
 * string literals: callers must not free them.
 */
#include "mox/format/ContainerFormat.h"

#include "mox/internal/StreamCodes.h"

namespace Quillmarsh::Mox {

const char* ContainerFormat::GetName(uint32_t code) noexcept {
  switch (code) {
    case QuickTime: return "QuickTime Movie";
    case MPEG4: return "MPEG-4";
    case M4V: return "MPEG-4 Video";
    case M4A: return "MPEG-4 Audio";
    case ThreeGPP: return "3GPP";
    case Matroska: return "Matroska";
    case WebM: return "WebM";
    case AVI: return "AVI";
    case MXF: return "MXF";
    case MPEGTransport: return "MPEG-2 Transport Stream";
    case MPEGProgram: return "MPEG-2 Program Stream";
    case WAVE: return "WAVE";
    case AIFF: return "AIFF";
    case CAF: return "Core Audio Format";
    case FLAC: return "FLAC";
    case MP3: return "MP3";
    case AC3: return "AC-3";
    case DV: return "DV";
    case SCC: return "Scenarist Closed Captions";
    case TTML: return "Timed Text Markup Language";
    case WebVTT: return "WebVTT";
    case SubRip: return "SubRip";
    case ASS: return "Advanced SubStation Alpha";
    // A constant added to the header without a case here gets whatever name the lookup has for it.
    default: return Av::DemuxerLongNameForCode(code);
  }
}

}  // namespace Quillmarsh::Mox
