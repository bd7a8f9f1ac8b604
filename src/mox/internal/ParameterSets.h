// Internal to the media layer, not part of its interface.
#pragma once
// The sequence parameter sets of H.264 and HEVC streams, read from a stream's configuration (an avcC
// or hvcC record, or extradata of start-code units): what they say of the picture timing messages,
// of field pictures and of the pictures' colour (the video usability information), without decoding.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace Quillmarsh::Mox::Av {

// The video signal type of the usability information.
struct VideoSignal {
  bool described = false;                       // a colour description: the three codes below
  int primaries = 2, transfer = 2, matrix = 2;  // ITU-T H.273 codes; 2 is unspecified
  bool typed = false;                           // a signal type at all: the range below
  bool fullRange = false;
};

// What an H.264 sequence parameter set says of its pictures.
struct H264Sequence {
  bool known = false;
  bool delays = false;  // HRD parameters present: the picture timing message starts with two delays
  int cpbDelayBits = 24, dpbDelayBits = 24, offsetBits = 24;
  bool picStruct = false;   // picture timing messages give the picture structure
  bool framesOnly = false;  // no field pictures (frame_mbs_only_flag)
  VideoSignal signal;
};

// rbsp: a parameter set without its unit header (one byte in H.264, two in HEVC) nor emulation
// prevention bytes. False when it cannot be read to its usability information (or its end).
bool ReadH264Sps(const std::vector<uint8_t>& rbsp, H264Sequence& out);
bool ReadHevcSps(const std::vector<uint8_t>& rbsp, VideoSignal& out);

// Calls sps(rbsp) for each sequence parameter set of an H.264 or HEVC configuration.
void ForEachConfigSps(AVCodecID codec, const uint8_t* extra, size_t size,
                      const std::function<void(const std::vector<uint8_t>&)>& sps);

// The video signal of the first sequence parameter set of a configuration that can be read; nothing
// described where none can (or for other codecs).
VideoSignal ConfigVideoSignal(AVCodecID codec, const uint8_t* extra, size_t size);

}  // namespace Quillmarsh::Mox::Av
