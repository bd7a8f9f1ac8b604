/*
 * Walks libavcodec's codec registry and copies each entry into plain strings, so callers need no
 * FFmpeg types.
 */
#include "mox/base/CodecList.h"

#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace Quillmarsh::Mox {

std::vector<CodecEntry> AvailableCodecs() {
  std::vector<CodecEntry> codecs;
  // The iterator keeps its position here; it must start as null, and a null codec ends the walk.
  void* state = nullptr;
  while (const AVCodec* codec = av_codec_iterate(&state)) {
    CodecEntry entry;
    // A std::string cannot be built from null.
    entry.name = codec->name ? codec->name : "";
    entry.description = codec->long_name ? codec->long_name : "";
    switch (codec->type) {
      case AVMEDIA_TYPE_VIDEO: entry.kind = "video"; break;
      case AVMEDIA_TYPE_AUDIO: entry.kind = "audio"; break;
      case AVMEDIA_TYPE_SUBTITLE: entry.kind = "subtitle"; break;
      default: entry.kind = "other"; break;
    }
    entry.decoder = av_codec_is_decoder(codec) != 0;
    codecs.push_back(std::move(entry));
  }
  return codecs;
}

}  // namespace Quillmarsh::Mox
