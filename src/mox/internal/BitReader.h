// Internal to the media layer, not part of its interface.
#pragma once
// A reader of the bits of coded headers (parameter sets, messages): fixed-size fields and Exp-Golomb
// codes.

#include <cstddef>
#include <cstdint>

namespace Quillmarsh::Mox::Av {

// Reads bits most significant first; past the end it gives zeros and remembers the overrun.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), bits_(size * 8) {}
  uint32_t U(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      v <<= 1;
      if (pos_ < bits_) v |= (data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1u;
      ++pos_;
    }
    return v;
  }
  bool Flag() { return U(1) != 0; }
  // Exp-Golomb codes; at most 32 leading zeros.
  uint32_t Ue() {
    int zeros = 0;
    while (!U(1) && zeros < 32 && Ok()) ++zeros;
    if (zeros >= 32) {
      pos_ = bits_ + 1;
      return 0;
    }
    return (uint32_t(1) << zeros) - 1 + U(zeros);
  }
  int32_t Se() {
    const uint32_t k = Ue();
    return k & 1 ? int32_t((k + 1) / 2) : -int32_t(k / 2);
  }
  void Skip(size_t n) { pos_ += n; }
  bool Ok() const { return pos_ <= bits_; }

 private:
  const uint8_t* data_;
  size_t bits_;
  size_t pos_ = 0;
};

}  // namespace Quillmarsh::Mox::Av
