#include "mox/subtitle/A53CaptionData.h"

#include <algorithm>
#include <cstring>

#include "mox/internal/NalUnits.h"

namespace Quillmarsh::Mox::Av {

namespace {

constexpr uint8_t kGa94[] = {'G', 'A', '9', '4'};
constexpr uint8_t kCaptionUserDataType = 0x03;

struct Budget {
  std::vector<uint8_t>& out;
  size_t count = 0;
};

// cc_data() of A/53: flags and cc_count, em_data, then cc_count triples. Whole triples only.
void ReadCcData(const uint8_t* p, size_t size, Budget& budget) {
  if (size < 2) return;
  const bool process = (p[0] & 0x40) != 0;
  if (!process) return;
  size_t count = p[0] & 0x1F;
  p += 2;
  size -= 2;
  count = std::min(count, size / 3);
  count = std::min(count, kMaxCaptionTriplesPerPacket - budget.count);
  budget.out.insert(budget.out.end(), p, p + count * 3);
  budget.count += count;
}

// "GA94", user_data_type_code 3, cc_data().
void ReadGa94(const uint8_t* p, size_t size, Budget& budget) {
  if (size < 5 || std::memcmp(p, kGa94, 4) != 0 || p[4] != kCaptionUserDataType) return;
  ReadCcData(p + 5, size - 5, budget);
}

// user_data_registered_itu_t_t35: country 0xB5 (United States), provider 0x0031 (ATSC).
void ReadT35(const uint8_t* p, size_t size, Budget& budget) {
  if (size < 3 || p[0] != 0xB5 || p[1] != 0x00 || p[2] != 0x31) return;
  ReadGa94(p + 3, size - 3, budget);
}

// The SEI messages of one NAL unit's RBSP (emulation prevention already removed).
void ReadSeiMessages(const uint8_t* p, size_t size, Budget& budget) {
  size_t i = 0;
  // Each message needs at least a type, a size and one byte; the RBSP ends in its stop bit (0x80).
  while (i + 2 <= size) {
    uint32_t type = 0, length = 0;
    while (i < size && p[i] == 0xFF && type < (1u << 20)) type += p[i++];
    if (i >= size) return;
    type += p[i++];
    while (i < size && p[i] == 0xFF && length < (1u << 24)) length += p[i++];
    if (i >= size) return;
    length += p[i++];
    const size_t available = std::min<size_t>(length, size - i);
    if (type == 4) ReadT35(p + i, available, budget);
    if (length > size - i) return;  // truncated message: nothing follows it
    i += length;
  }
}

void ReadNal(CaptionCarrier carrier, const uint8_t* p, size_t size, std::vector<uint8_t>& rbsp, Budget& budget) {
  size_t header = 0;
  if (carrier == CaptionCarrier::kH264) {
    if (size < 1 || (p[0] & 0x1F) != 6) return;
    header = 1;
  } else {
    if (size < 2) return;
    const int type = (p[0] >> 1) & 0x3F;
    if (type != 39 && type != 40) return;
    header = 2;
  }
  UnescapeRbsp(p + header, size - header, rbsp);
  ReadSeiMessages(rbsp.data(), rbsp.size(), budget);
}

// Offset of the next 00 00 01 at or after from, or size.
size_t FindStartCode(const uint8_t* p, size_t size, size_t from) {
  for (size_t i = from; i + 3 <= size; ++i) {
    if (p[i + 2] > 1) {
      i += 2;  // none of the next starts can begin before i + 3
      continue;
    }
    if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) return i;
  }
  return size;
}

}  // namespace

size_t AppendA53CaptionData(CaptionCarrier carrier, const uint8_t* data, size_t size, int nalLengthSize,
                            std::vector<uint8_t>& out) {
  Budget budget{out};
  if (!data || size == 0) return 0;
  std::vector<uint8_t> rbsp;
  const bool startCodes = carrier == CaptionCarrier::kMpeg2 || nalLengthSize <= 0;
  if (startCodes) {
    size_t start = FindStartCode(data, size, 0);
    while (start < size && budget.count < kMaxCaptionTriplesPerPacket) {
      const size_t begin = start + 3;
      const size_t next = FindStartCode(data, size, begin);
      size_t end = next;
      while (end > begin && data[end - 1] == 0) --end;  // zero_byte of the next start code
      const uint8_t* unit = data + begin;
      const size_t length = end - begin;
      if (carrier == CaptionCarrier::kMpeg2) {
        if (length >= 1 && unit[0] == 0xB2) ReadGa94(unit + 1, length - 1, budget);
      } else {
        ReadNal(carrier, unit, length, rbsp, budget);
      }
      start = next;
    }
    return budget.count;
  }
  if (nalLengthSize > 4) return 0;
  size_t i = 0;
  while (i + size_t(nalLengthSize) <= size && budget.count < kMaxCaptionTriplesPerPacket) {
    size_t length = 0;
    for (int k = 0; k < nalLengthSize; ++k) length = (length << 8) | data[i + k];
    i += size_t(nalLengthSize);
    length = std::min(length, size - i);
    ReadNal(carrier, data + i, length, rbsp, budget);
    i += length;
  }
  return budget.count;
}

int NalLengthSizeFromExtradata(CaptionCarrier carrier, const uint8_t* extradata, size_t size) noexcept {
  if (!extradata || size == 0 || extradata[0] != 1) return 0;  // Annex B extradata starts 00 00 (0) 01
  if (carrier == CaptionCarrier::kH264) return size >= 5 ? (extradata[4] & 0x03) + 1 : 0;
  if (carrier == CaptionCarrier::kHevc) return size >= 22 ? (extradata[21] & 0x03) + 1 : 0;
  return 0;
}

}  // namespace Quillmarsh::Mox::Av
