#pragma once
// Audio format codes: the linear PCM codes (big- and little-endian pairs of 16, 24 and 32 bits, and the
// two 8-bit codes, whose single bytes have no order), compressed codes, and their names, canonical and
// categorical forms.

#include <cstdint>

#include "mox/base/FourCC.h"

namespace Quillmarsh::Mox {

struct AudioFormat {
  static constexpr uint32_t Float32BE = FourCC("fl32"), Float32LE = FourCC("23lf"), Int16BE = FourCC("twos"),
                            Int16LE = FourCC("sowt"), Int24BE = FourCC("in24"), Int24LE = FourCC("42ni"),
                            Int32BE = FourCC("in32"), Int32LE = FourCC("23ni"), LinearPCM = FourCC("lpcm");
  // 8-bit samples: offset binary (QuickTime's 'raw ') and signed (which QuickTime files store as 'twos'
  // or 'sowt' of 8 bits, codes that here name 16 bits).
  static constexpr uint32_t UInt8 = FourCC("raw "), Int8 = FourCC("int8");
  static constexpr uint32_t AAC = FourCC("mp4a"), AC3 = FourCC("ac-3"), EAC3 = FourCC("ec-3"), MP3 = FourCC(".mp3"),
                            ALAC = FourCC("alac"), FLAC = FourCC("fLaC"), Opus = FourCC("Opus");
  // ISO MP4's uncompressed sound, whose sample size only its configuration gives.
  static constexpr uint32_t IsoIntegerPCM = FourCC("ipcm"), IsoFloatPCM = FourCC("fpcm");

  // Static text, or null for an unknown code.
  static const char* GetName(uint32_t code) noexcept;
  // The same, where a code names no sample size of its own ('ipcm', 'fpcm') with the track's.
  static const char* GetName(uint32_t code, int32_t bitsPerSample) noexcept;
  // 'lpcm' for the PCM codes, the code itself otherwise.
  static uint32_t GetCanonicalFormat(uint32_t code) noexcept;
  // The family of a code: 'lpcm' for PCM, the code itself otherwise.
  static uint32_t GetCategoricalFormat(uint32_t code) noexcept;
  static bool IsPCM(uint32_t code) noexcept;
  // Bits per sample of a PCM code, 0 otherwise.
  static int32_t GetPCMBits(uint32_t code) noexcept;
};

}  // namespace Quillmarsh::Mox
