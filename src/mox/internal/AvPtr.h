// Owners for the FFmpeg handles of the decoding, processing and writing side, and the mapping of
// FFmpeg errors to our status codes. Included only by .cpp files of the media layer.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>

#include "mox/base/Status.h"
#include "mox/base/FourCC.h"
#include "mox/ffmpeg/AVHandles.h"
#include "mox/ffmpeg/SafeInput.h"

namespace Quillmarsh::Mox::Av {

struct SwsDeleter { void operator()(SwsContext* c) const { sws_freeContext(c); } };
struct SwrDeleter { void operator()(SwrContext* c) const { swr_free(&c); } };
struct FilterGraphDeleter { void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); } };
struct BufferDeleter { void operator()(AVBufferRef* b) const { av_buffer_unref(&b); } };
struct BufferPoolDeleter { void operator()(AVBufferPool* p) const { av_buffer_pool_uninit(&p); } };

using av::CodecContextPtr;
using av::CodecParametersPtr;
using av::FramePtr;
using av::PacketPtr;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;
using BufferPtr = std::unique_ptr<AVBufferRef, BufferDeleter>;
using BufferPoolPtr = std::unique_ptr<AVBufferPool, BufferPoolDeleter>;

inline FramePtr NewFrame() { return FramePtr(av_frame_alloc()); }
inline PacketPtr NewPacket() { return PacketPtr(av_packet_alloc()); }

// Maps an FFmpeg error to our status codes (av::ToStatus, under the name the internal code uses).
Status StatusFromAv(int err);

// Opens a local file under the layer's safety rules (av::OpenSafeInput), and fills the streams'
// parameters by probing when the header does not give them.
Status OpenInput(const char* path, av::SafeInput& out);

}  // namespace Quillmarsh::Mox::Av
