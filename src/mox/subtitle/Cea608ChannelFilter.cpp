#include "mox/subtitle/Cea608ChannelFilter.h"

#include <algorithm>
#include <bit>

namespace Quillmarsh::Mox::Av {

namespace {

// marker bits, cc_valid, cc_type 0 (field 1)
constexpr uint8_t kField1Triple = 0xFC;

}  // namespace

uint8_t WithOddParity(uint8_t b) noexcept {
  const uint8_t low = b & 0x7F;
  return std::popcount(unsigned(low)) % 2 == 0 ? uint8_t(low | 0x80) : low;
}

Cea608ChannelFilter::Cea608ChannelFilter(int channel) noexcept : channel_(std::clamp(channel, 0, 3)) {}

void Cea608ChannelFilter::Reset() noexcept {
  fields_[0] = FieldState{};
  fields_[1] = FieldState{};
}

void Cea608ChannelFilter::FilterTriples(const uint8_t* ccData, size_t size, std::vector<uint8_t>& out) {
  if (!ccData) return;
  for (size_t i = 0; i + 3 <= size; i += 3) {
    const uint8_t head = ccData[i];
    const bool valid = (head & 0x04) != 0;
    const int type = head & 0x03;
    if (!valid || type > 1) continue;  // DTVCC data or an empty slot
    FilterPair(type, ccData[i + 1], ccData[i + 2], out);
  }
}

void Cea608ChannelFilter::FilterPair(int field, uint8_t first, uint8_t second, std::vector<uint8_t>& out) {
  if (field != 0 && field != 1) return;
  FieldState& state = fields_[field];
  const uint8_t hi = first & 0x7F;
  const uint8_t lo = second & 0x7F;
  if (hi == 0 && lo == 0) return;  // padding
  if (hi >= 0x10 && hi <= 0x1F) {
    // A control code names its channel and ends an XDS packet.
    state.xds = false;
    state.channel = (hi & 0x08) ? 2 : 1;
  } else if (hi >= 0x01 && hi <= 0x0F) {
    // XDS (field 2 only by the standard, dropped on both): 0x01-0x0E start or continue a packet,
    // 0x0F ends it together with its checksum byte.
    state.xds = hi != 0x0F;
    return;
  } else if (state.xds) {
    return;  // XDS payload characters
  }
  const int wantedField = channel_ / 2;
  const int wantedChannel = channel_ % 2 + 1;
  if (field != wantedField || state.channel != wantedChannel) return;
  uint8_t outFirst = first;
  if (hi >= 0x18 && hi <= 0x1F) outFirst = WithOddParity(uint8_t(hi & ~0x08));
  out.push_back(kField1Triple);
  out.push_back(outFirst);
  out.push_back(second);
}

}  // namespace Quillmarsh::Mox::Av
