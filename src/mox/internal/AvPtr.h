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

namespace Quillmarsh::Mox::Av {

struct FormatInputDeleter { void operator()(AVFormatContext* c) const { avformat_close_input(&c); } };
struct CodecContextDeleter { void operator()(AVCodecContext* c) const { avcodec_free_context(&c); } };
struct FrameDeleter { void operator()(AVFrame* f) const { av_frame_free(&f); } };
struct PacketDeleter { void operator()(AVPacket* p) const { av_packet_free(&p); } };
struct SwsDeleter { void operator()(SwsContext* c) const { sws_freeContext(c); } };
struct SwrDeleter { void operator()(SwrContext* c) const { swr_free(&c); } };
struct FilterGraphDeleter { void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); } };
struct BufferDeleter { void operator()(AVBufferRef* b) const { av_buffer_unref(&b); } };
struct BufferPoolDeleter { void operator()(AVBufferPool* p) const { av_buffer_pool_uninit(&p); } };
struct DictionaryDeleter { void operator()(AVDictionary* d) const { av_dict_free(&d); } };

using FormatInputPtr = std::unique_ptr<AVFormatContext, FormatInputDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;
using BufferPtr = std::unique_ptr<AVBufferRef, BufferDeleter>;
using BufferPoolPtr = std::unique_ptr<AVBufferPool, BufferPoolDeleter>;

inline FramePtr NewFrame() { return FramePtr(av_frame_alloc()); }
inline PacketPtr NewPacket() { return PacketPtr(av_packet_alloc()); }

// Maps an FFmpeg error to our status codes; EOF is the end of data, every other error a failure.
Status StatusFromAv(int err);

// Opens a local file for reading with the file protocol alone; external references stay off and the
// demuxers that follow other files or URLs are refused. Fills streams' parameters when the header does not.
Status OpenInput(const char* path, FormatInputPtr& out, const AVInputFormat* format = nullptr);

}  // namespace Quillmarsh::Mox::Av
