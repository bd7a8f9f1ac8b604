// Internal to the media layer, not part of its interface.
#pragma once
// Time codes carried in coded pictures, read from the packet data without decoding: the GOP header of
// MPEG-1/2 video, the picture timing message of H.264 (which needs the sequence parameters' timing
// fields) and the time code message of HEVC. Texts as FFmpeg's decoders give them ("10:00:00:00", ';'
// before the frames for drop-frame counting).

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace Quillmarsh::Mox::Av {

// The time code of one packet of a stream, or empty when it carries none. extra: the stream's codec
// configuration (H.264/HEVC: length-prefixed units and the parameter sets; empty for start codes).
std::string TimeCodeInPacket(AVCodecID codec, const uint8_t* extra, size_t extraSize, const uint8_t* data, size_t size);

// True when every sequence parameter set of an H.264 configuration (extradata) codes frames only, no
// field pictures; false when it has none or one cannot be read.
bool H264FramesOnly(const uint8_t* extra, size_t size);

}  // namespace Quillmarsh::Mox::Av
