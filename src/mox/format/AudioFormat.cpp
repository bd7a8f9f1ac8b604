/*
 * Answers questions about audio codes with switches and keeps no state. GetPCMBits is the single
 * list of PCM codes with a fixed sample size: IsPCM asks it for a nonzero size, and the canonical
 * and categorical forms build on IsPCM. A new PCM code therefore belongs there as well as in
 * GetName.
 */
#include "mox/format/AudioFormat.h"

#include "mox/internal/StreamCodes.h"

namespace Quillmarsh::Mox {

const char* AudioFormat::GetName(uint32_t code) noexcept {
  switch (code) {
    case Float32BE: return "32-bit Floating Point (Big Endian)";
    case Float32LE: return "32-bit Floating Point (Little Endian)";
    case Int16BE: return "16-bit Signed Integer (Big Endian)";
    case Int16LE: return "16-bit Signed Integer (Little Endian)";
    case Int24BE: return "24-bit Signed Integer (Big Endian)";
    case Int24LE: return "24-bit Signed Integer (Little Endian)";
    case Int32BE: return "32-bit Signed Integer (Big Endian)";
    case Int32LE: return "32-bit Signed Integer (Little Endian)";
    case UInt8: return "8-bit Unsigned Integer";
    case Int8: return "8-bit Signed Integer";
    case LinearPCM: return "Linear PCM";
    case AAC: return "AAC";
    case AC3: return "AC-3";
    case EAC3: return "Enhanced AC-3";
    case MP3: return "MP3";
    case ALAC: return "Apple Lossless";
    case FLAC: return "FLAC";
    case Opus: return "Opus";
    // Not FFmpeg's name, which takes 'ipcm' for 16-bit big-endian samples.
    case IsoIntegerPCM: return "Integer PCM";
    case IsoFloatPCM: return "Floating Point PCM";
    // Codecs FFmpeg 5.1 has no name for, though files carry them.
    case FourCC("mha1"):
    case FourCC("mha2"):
    case FourCC("mhm1"):
    case FourCC("mhm2"): return "MPEG-H 3D Audio";
    case FourCC("iamf"): return "Immersive Audio (IAMF)";
    case FourCC("ac-4"): return "AC-4";
    // The cases above take precedence; only codes without one are looked up among FFmpeg's names.
    default: return Av::CodecLongNameForAudioCode(code);
  }
}

// The sample size matters only for the two ISO codes: 'ipcm' with 24 gives "24-bit Signed
// Integer", while with 20 it falls through to the general "Integer PCM". For other codes
// bitsPerSample is ignored.
const char* AudioFormat::GetName(uint32_t code, int32_t bitsPerSample) noexcept {
  if (code == IsoIntegerPCM) {
    switch (bitsPerSample) {
      case 16: return "16-bit Signed Integer";
      case 24: return "24-bit Signed Integer";
      case 32: return "32-bit Signed Integer";
      default: break;
    }
  } else if (code == IsoFloatPCM) {
    switch (bitsPerSample) {
      case 32: return "32-bit Floating Point";
      case 64: return "64-bit Floating Point";
      default: break;
    }
  }
  return GetName(code);
}

// False for 'lpcm', 'ipcm' and 'fpcm', since none of them fixes a sample size and GetPCMBits gives
// 0.
bool AudioFormat::IsPCM(uint32_t code) noexcept { return GetPCMBits(code) != 0; }

int32_t AudioFormat::GetPCMBits(uint32_t code) noexcept {
  switch (code) {
    case UInt8:
    case Int8: return 8;
    case Int16BE:
    case Int16LE: return 16;
    case Int24BE:
    case Int24LE: return 24;
    case Float32BE:
    case Float32LE:
    case Int32BE:
    case Int32LE: return 32;
    default: return 0;
  }
}

// 'lpcm' itself fails IsPCM but comes back unchanged, so the result is still 'lpcm'.
uint32_t AudioFormat::GetCanonicalFormat(uint32_t code) noexcept { return IsPCM(code) ? LinearPCM : code; }

// 'sowt' gives 'lpcm' and 'mp4a' stays as it is. 'ipcm' and 'fpcm' also stay themselves, so a
// caller that wants them counted as PCM must test for them separately.
uint32_t AudioFormat::GetCategoricalFormat(uint32_t code) noexcept {
  return IsPCM(code) || code == LinearPCM ? LinearPCM : code;
}

}  // namespace Quillmarsh::Mox
