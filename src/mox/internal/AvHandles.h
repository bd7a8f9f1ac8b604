// Internal to the media layer, not part of its interface.
// Owners of every FFmpeg and libass handle the layer creates, each owned from the line it is created.
#pragma once

#include <memory>

extern "C" {
#include <ass/ass.h>
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace Quillmarsh::Mox::Av {

struct FormatContextDeleter {
  void operator()(AVFormatContext* p) const noexcept { avformat_close_input(&p); }
};
// A muxer's context: its file (when opened) is closed before the context is freed.
struct OutputContextDeleter {
  void operator()(AVFormatContext* p) const noexcept {
    if (p && !(p->oformat->flags & AVFMT_NOFILE)) avio_closep(&p->pb);
    avformat_free_context(p);
  }
};
struct IOContextDeleter {
  void operator()(AVIOContext* p) const noexcept { avio_closep(&p); }
};
struct CodecContextDeleter {
  void operator()(AVCodecContext* p) const noexcept { avcodec_free_context(&p); }
};
struct CodecParametersDeleter {
  void operator()(AVCodecParameters* p) const noexcept { avcodec_parameters_free(&p); }
};
struct FrameDeleter {
  void operator()(AVFrame* p) const noexcept { av_frame_free(&p); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const noexcept { av_packet_free(&p); }
};
struct ParserDeleter {
  void operator()(AVCodecParserContext* p) const noexcept { av_parser_close(p); }
};
struct SwsDeleter {
  void operator()(SwsContext* c) const noexcept { sws_freeContext(c); }
};
struct SwrDeleter {
  void operator()(SwrContext* c) const noexcept { swr_free(&c); }
};
struct FilterGraphDeleter {
  void operator()(AVFilterGraph* g) const noexcept { avfilter_graph_free(&g); }
};
struct BufferDeleter {
  void operator()(AVBufferRef* b) const noexcept { av_buffer_unref(&b); }
};
struct BufferPoolDeleter {
  void operator()(AVBufferPool* p) const noexcept { av_buffer_pool_uninit(&p); }
};
struct AssLibraryDeleter {
  void operator()(ASS_Library* p) const noexcept { ass_library_done(p); }
};
struct AssRendererDeleter {
  void operator()(ASS_Renderer* p) const noexcept { ass_renderer_done(p); }
};
struct AssTrackDeleter {
  void operator()(ASS_Track* p) const noexcept { ass_free_track(p); }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;
using OutputContextPtr = std::unique_ptr<AVFormatContext, OutputContextDeleter>;
using IOContextPtr = std::unique_ptr<AVIOContext, IOContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using CodecParametersPtr = std::unique_ptr<AVCodecParameters, CodecParametersDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using ParserPtr = std::unique_ptr<AVCodecParserContext, ParserDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;
using BufferPtr = std::unique_ptr<AVBufferRef, BufferDeleter>;
using BufferPoolPtr = std::unique_ptr<AVBufferPool, BufferPoolDeleter>;
using AssLibraryPtr = std::unique_ptr<ASS_Library, AssLibraryDeleter>;
using AssRendererPtr = std::unique_ptr<ASS_Renderer, AssRendererDeleter>;
using AssTrackPtr = std::unique_ptr<ASS_Track, AssTrackDeleter>;

inline FramePtr NewFrame() { return FramePtr(av_frame_alloc()); }
inline PacketPtr NewPacket() { return PacketPtr(av_packet_alloc()); }

// A decoded AVSubtitle owned by value: its rectangles are freed when it goes or is decoded again.
class DecodedSubtitle {
 public:
  DecodedSubtitle() = default;
  ~DecodedSubtitle() { avsubtitle_free(&s_); }
  DecodedSubtitle(const DecodedSubtitle&) = delete;
  DecodedSubtitle& operator=(const DecodedSubtitle&) = delete;
  // Frees what the last decode gave and hands the structure to the next.
  AVSubtitle* Slot() {
    avsubtitle_free(&s_);
    return &s_;
  }
  const AVSubtitle& Get() const { return s_; }

 private:
  AVSubtitle s_{};
};

// An AVDictionary owned by value (options passed to FFmpeg calls).
class Dictionary {
 public:
  Dictionary() = default;
  ~Dictionary() { av_dict_free(&d_); }
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
  int Set(const char* key, const char* value) { return av_dict_set(&d_, key, value, 0); }
  int Set(const char* key, int64_t value) { return av_dict_set_int(&d_, key, value, 0); }
  AVDictionary** Slot() { return &d_; }
  AVDictionary* Get() const { return d_; }

 private:
  AVDictionary* d_ = nullptr;
};

// An AVChannelLayout owned by value (a custom order holds an allocated channel map).
class ChannelLayout {
 public:
  ChannelLayout() = default;
  ~ChannelLayout() { av_channel_layout_uninit(&l_); }
  ChannelLayout(const ChannelLayout&) = delete;
  ChannelLayout& operator=(const ChannelLayout&) = delete;
  // Frees the held layout and hands the structure to a call that fills it.
  AVChannelLayout* Slot() {
    av_channel_layout_uninit(&l_);
    return &l_;
  }
  const AVChannelLayout& Get() const { return l_; }

 private:
  AVChannelLayout l_{};
};

}  // namespace Quillmarsh::Mox::Av
