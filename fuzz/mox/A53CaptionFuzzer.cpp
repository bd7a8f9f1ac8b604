// libFuzzer target for the GA94 caption data reader: the first byte picks the carrier and NAL length
// size, the rest is one packet.
#include <cstdint>
#include <vector>

#include "mox/subtitle/A53CaptionData.h"

using namespace Quillmarsh::Mox::Av;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const CaptionCarrier carriers[] = {CaptionCarrier::kH264, CaptionCarrier::kHevc, CaptionCarrier::kMpeg2};
  const CaptionCarrier carrier = carriers[(data[0] & 0x0F) % 3];
  const int nalLengthSize = (data[0] >> 4) % 5;
  std::vector<uint8_t> out;
  const size_t count = AppendA53CaptionData(carrier, data + 1, size - 1, nalLengthSize, out);
  if (out.size() != count * 3 || count > kMaxCaptionTriplesPerPacket) __builtin_trap();
  NalLengthSizeFromExtradata(carrier, data + 1, size - 1);
  return 0;
}
