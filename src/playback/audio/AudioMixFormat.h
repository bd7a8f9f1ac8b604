#pragma once
// A device's shared mix format in the shape of a wave format: what the audio server offers the
// session, before it becomes the session's output properties. A plain value; any thread.

#include <cstdint>

namespace Tavrel {

struct AudioMixFormat {
  // Format tags; an extensible format says what it carries in its sub-format.
  static constexpr uint16_t kTagPcm = 1;
  static constexpr uint16_t kTagFloat = 3;
  static constexpr uint16_t kTagExtensible = 65534;
  enum class SubFormat { kNone, kPcm, kFloat, kAc3Spdif, kOther };

  uint16_t tag = 0;
  int32_t channels = 0;
  int32_t sampleRate = 0;
  int32_t bitsPerSample = 0;
  int32_t blockAlign = 0;  // bytes per frame
  // Speaker bits 0 to 10 (front left ... side right) of an extensible format; 0 when unknown.
  uint32_t channelMask = 0;
  SubFormat subFormat = SubFormat::kNone;
};

}  // namespace Tavrel
