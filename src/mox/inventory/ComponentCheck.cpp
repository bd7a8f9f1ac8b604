#include "mox/inventory/ComponentCheck.h"

#include <cstring>
#include <string_view>

#include "mox/internal/AvHandles.h"

extern "C" {
#include <ass/ass.h>
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
}

namespace Quillmarsh::Mox::Av {

namespace {

AVCodecID CodecId(const char* name) {
  const AVCodecDescriptor* d = avcodec_descriptor_get_by_name(name);
  return d ? d->id : AV_CODEC_ID_NONE;
}

bool HasParser(const char* codec) {
  const AVCodecID id = CodecId(codec);
  if (id == AV_CODEC_ID_NONE) return false;
  void* opaque = nullptr;
  while (const AVCodecParser* p = av_parser_iterate(&opaque))
    for (int c : p->codec_ids)
      if (c == id) return true;
  return false;
}

bool HasLibrary(const char* name) {
  if (std::strcmp(name, "libass") != 0) return false;
  // A library that cannot be set up is as good as absent; the renderers make their own later.
  return AssLibraryPtr(ass_library_init()) != nullptr;
}

bool IsPresent(const Component& c) {
  if (!c.kind || !c.name) return false;
  const std::string_view kind(c.kind);
  if (kind == "demuxer") return av_find_input_format(c.name) != nullptr;
  if (kind == "muxer") return av_guess_format(c.name, nullptr, nullptr) != nullptr;
  if (kind == "decoder") {
    const AVCodecID id = CodecId(c.name);
    return id != AV_CODEC_ID_NONE && avcodec_find_decoder(id) != nullptr;
  }
  if (kind == "encoder") return avcodec_find_encoder_by_name(c.name) != nullptr;
  if (kind == "filter") return avfilter_get_by_name(c.name) != nullptr;
  if (kind == "parser") return HasParser(c.name);
  if (kind == "library") return HasLibrary(c.name);
  return false;
}

}  // namespace

std::vector<std::string> FindMissingComponents(const std::vector<Component>& components) {
  std::vector<std::string> missing;
  for (const Component& c : components)
    if (!IsPresent(c)) missing.push_back(std::string(c.kind ? c.kind : "?") + ":" + (c.name ? c.name : "?"));
  return missing;
}

const std::vector<Component>& RequiredComponents() {
  static const std::vector<Component> components = {
      // Containers the player opens, and subtitle files.
      {"demuxer", "mov"}, {"demuxer", "matroska"}, {"demuxer", "mpegts"}, {"demuxer", "avi"},
      {"demuxer", "mxf"}, {"demuxer", "wav"}, {"demuxer", "aiff"}, {"demuxer", "scc"},
      {"demuxer", "webvtt"}, {"demuxer", "srt"}, {"demuxer", "ass"},
      // Decoders of the formats the tests and the export rely on.
      {"decoder", "h264"}, {"decoder", "hevc"}, {"decoder", "mpeg2video"}, {"decoder", "prores"},
      {"decoder", "aac"}, {"decoder", "ac3"}, {"decoder", "eac3"}, {"decoder", "mp3"},
      {"decoder", "pcm_s16le"}, {"decoder", "pcm_s16be"}, {"decoder", "pcm_s24le"}, {"decoder", "pcm_s24be"},
      {"decoder", "pcm_s32le"}, {"decoder", "pcm_s32be"}, {"decoder", "pcm_f32le"}, {"decoder", "pcm_f32be"},
      {"decoder", "mov_text"}, {"decoder", "subrip"}, {"decoder", "ass"}, {"decoder", "webvtt"},
      {"decoder", "eia_608"}, {"decoder", "dvb_subtitle"}, {"decoder", "hdmv_pgs_subtitle"},
      // The export's encoders and container.
      {"encoder", "prores_ks"}, {"encoder", "pcm_s16le"}, {"encoder", "pcm_s16be"}, {"encoder", "pcm_s24le"},
      {"encoder", "pcm_s24be"}, {"encoder", "pcm_s32le"}, {"encoder", "pcm_s32be"}, {"encoder", "pcm_f32le"},
      {"encoder", "pcm_f32be"}, {"muxer", "mov"},
      // The frame processor's graph: crop, deinterlace, resize, pad and the BGRA output.
      {"filter", "buffer"}, {"filter", "buffersink"}, {"filter", "crop"}, {"filter", "bwdif"},
      {"filter", "scale"}, {"filter", "pad"}, {"filter", "setsar"}, {"filter", "format"},
      // AC-3 pass-through splits packets into sync frames; subtitles are drawn with libass.
      {"parser", "ac3"}, {"library", "libass"},
  };
  return components;
}

}  // namespace Quillmarsh::Mox::Av
