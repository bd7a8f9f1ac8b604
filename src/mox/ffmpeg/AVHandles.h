/*
 * Ties each FFmpeg object to the one call that frees it, through unique_ptr deleters and a small
 * dictionary class. unique_ptr never calls a deleter with null, so an empty handle costs nothing.
 * Most of these FFmpeg functions take a pointer's address and null it; here that clears only the
 * deleter's own parameter.
 */
#pragma once
// RAII owners for FFmpeg objects (internal to the media layer: includes FFmpeg headers). Each handle is
// owned from the line it is created.

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
}

namespace Quillmarsh::Mox::av {

struct FormatContextDeleter {
  // Closes an opened input as well as freeing the context, so this handle suits demuxing.
  void operator()(AVFormatContext* p) const noexcept { avformat_close_input(&p); }
};
struct IOContextDeleter {
  // Flushes and closes. A deleter cannot report the result, so code that needs it must release the
  // pointer and close it itself.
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
  // Takes the pointer itself, unlike the calls above.
  void operator()(AVCodecParserContext* p) const noexcept { av_parser_close(p); }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;
using IOContextPtr = std::unique_ptr<AVIOContext, IOContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using CodecParametersPtr = std::unique_ptr<AVCodecParameters, CodecParametersDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using ParserPtr = std::unique_ptr<AVCodecParserContext, ParserDeleter>;

// An AVDictionary owned by value (options passed to FFmpeg calls).
class Dictionary {
 public:
  Dictionary() = default;
  ~Dictionary() { av_dict_free(&d_); }
  // A copy would free the same dictionary twice.
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
  // With flags 0 a repeated key replaces the earlier value, and FFmpeg copies both strings. A
  // negative result is an error.
  int Set(const char* key, const char* value) { return av_dict_set(&d_, key, value, 0); }
  // For calls that consume options and leave the unrecognised ones in the slot; the destructor
  // frees whatever remains.
  AVDictionary** Slot() { return &d_; }
  AVDictionary* Get() const { return d_; }

 private:
  AVDictionary* d_ = nullptr;
};

}  // namespace Quillmarsh::Mox::av
