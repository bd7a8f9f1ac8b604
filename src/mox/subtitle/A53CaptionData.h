// Internal to the media layer, not part of its interface.
// Caption data carried in coded video (ATSC A/53 part 4 user data, "GA94"): read straight from the
// packets, so the captions of a file need no second video decode beside the player's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quillmarsh::Mox::Av {

enum class CaptionCarrier {
  kH264,   // SEI NAL units (type 6), user_data_registered_itu_t_t35
  kHevc,   // prefix and suffix SEI NAL units (types 39, 40)
  kMpeg2,  // user_data start codes (00 00 01 B2) of the picture layer
};

// Most cc_data triples taken from one packet: A/53 allows 31 per picture, field pictures and repeated
// SEIs may add a few more; anything past this is damaged data.
inline constexpr size_t kMaxCaptionTriplesPerPacket = 1024;

// Appends the cc_data triples (3 bytes each: marker|cc_valid|cc_type, cc_data_1, cc_data_2, the layout
// of FFmpeg's AV_FRAME_DATA_A53_CC) of every GA94 block in the packet to out, in packet order.
// nalLengthSize is the size of the NAL length fields of length-prefixed H.264/HEVC ('avcC', 'hvcC'
// extradata: 1, 2 or 4); 0 reads Annex B start codes. Damaged or truncated blocks give what they hold
// up to the damage. Returns the number of triples appended.
size_t AppendA53CaptionData(CaptionCarrier carrier, const uint8_t* data, size_t size, int nalLengthSize,
                            std::vector<uint8_t>& out);

// The NAL length size from 'avcC' (H.264) or 'hvcC' (HEVC) extradata; 0 for Annex B (or no
// extradata).
int NalLengthSizeFromExtradata(CaptionCarrier carrier, const uint8_t* extradata, size_t size) noexcept;

}  // namespace Quillmarsh::Mox::Av
