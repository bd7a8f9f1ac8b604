// libFuzzer target for the DTVCC decoder: the first byte picks the service, the rest is cc_data
// triples fed in pictures of up to 20 triples, one time unit apart.
#include <algorithm>
#include <cstdint>

#include "mox/subtitle/Cea708Decoder.h"

using namespace Quillmarsh::Mox::Av;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Cea708Decoder decoder(data[0] % 8);
  int64_t time = 0;
  for (size_t i = 1; i < size; i += 60) decoder.Decode(time++, data + i, std::min<size_t>(60, size - i));
  decoder.Flush(time);
  for (const Cea708Cue& cue : decoder.TakeCues())
    if (cue.end < cue.start || cue.text.empty()) __builtin_trap();
  return 0;
}
