// libFuzzer target for the 608 channel filter: the input is cc_data triples, filtered for each of the
// four channels; every pair given out must be a valid field-1 pair with a first-half control code
// (parity passes through as sent, so the decoder still sees damaged bytes).
#include <cstdint>
#include <vector>

#include "mox/subtitle/Cea608ChannelFilter.h"

using namespace Quillmarsh::Mox::Av;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int channel = 0; channel < 4; ++channel) {
    Cea608ChannelFilter filter(channel);
    std::vector<uint8_t> out;
    filter.FilterTriples(data, size, out);
    for (size_t i = 0; i < out.size(); i += 3) {
      const uint8_t hi = out[i + 1] & 0x7F;
      if (out[i] != 0xFC || (hi >= 0x18 && hi < 0x20)) __builtin_trap();
    }
  }
  return 0;
}
