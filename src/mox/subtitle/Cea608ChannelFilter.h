// Internal to the media layer, not part of its interface.
// Keeps one CEA-608 caption channel of a stream of cc_data triples. FFmpeg's 608 decoder reads one
// field and does not part its two channels, so the filter hands it the chosen channel alone, as
// field 1 channel 1. Not thread-safe: one filter per caption track, used by one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quillmarsh::Mox::Av {

class Cea608ChannelFilter {
 public:
  // channel 0-3 is CC1-CC4: field 1 carries CC1 and CC2, field 2 CC3 and CC4.
  explicit Cea608ChannelFilter(int channel) noexcept;

  // Appends the chosen channel's pairs of the cc_data triples (3 bytes each, as in A/53) to out as
  // valid field-1 triples: control codes of a channel's second half (0x18-0x1F) become those of the
  // first (0x10-0x17) with their odd parity recomputed; XDS packets and the other channel are dropped.
  void FilterTriples(const uint8_t* ccData, size_t size, std::vector<uint8_t>& out);

  // One byte pair of the given field (0 or 1), as a 'c608' sample holds them.
  void FilterPair(int field, uint8_t first, uint8_t second, std::vector<uint8_t>& out);

  // Forgets the channel and XDS state (after a seek).
  void Reset() noexcept;

  int Channel() const noexcept { return channel_; }

 private:
  struct FieldState {
    int channel = 0;  // 1 or 2 after the first control code; 0 before
    bool xds = false;
  };

  int channel_;
  FieldState fields_[2];
};

// b with its top bit set so the byte has odd parity, as 608 transmits it.
uint8_t WithOddParity(uint8_t b) noexcept;

}  // namespace Quillmarsh::Mox::Av
