// Internal to the media layer, not part of its interface.
#pragma once
// The time code that the first frame of a video stream carries (MPEG-1/2 GOP headers, H.264 and HEVC
// timing messages), for files whose container names none: read from its packet, without decoding.

#include <atomic>
#include <string>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace Quillmarsh::Mox::Av {

// True for the codecs whose frames may carry a time code of their own.
bool MayCarryFrameTimeCodes(AVCodecID codec);

// The first frame's time-code text ("10:00:00:00"; ';' before the frames for drop-frame), or empty when
// the frame carries none or the stream cannot be read. Reads packets up to the first key frame's (a
// bounded number); stop (may be null) ends it early.
std::string ReadFirstFrameTimeCode(const std::string& path, int streamIndex, const std::atomic<bool>* stop);

}  // namespace Quillmarsh::Mox::Av
