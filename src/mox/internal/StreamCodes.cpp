#include "mox/internal/StreamCodes.h"

#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
}

#include "mox/format/AudioFormat.h"
#include "mox/internal/AvHandles.h"
#include "mox/format/ContainerFormat.h"
#include "mox/format/SubtitleFormat.h"
#include "mox/format/VideoFormat.h"
#include "mox/props/CVideoProperties.h"

namespace Quillmarsh::Mox::Av {

namespace {

// FFmpeg keeps tags in file byte order with the first character in the low byte.
uint32_t FromTag(uint32_t tag) { return __builtin_bswap32(tag); }

uint32_t MovTag(const AVCodecTag* table, AVCodecID id) {
  const AVCodecTag* tables[] = {table, nullptr};
  return FromTag(av_codec_get_tag(tables, id));
}

uint32_t NameCode(const char* name) {
  char c[5] = "    ";
  for (int i = 0; i < 4 && name[i] && name[i] != ','; ++i) c[i] = name[i];
  return FourCC(c);
}

// Codes made of the first four characters of a demuxer's name can be shared by several demuxers
// ("mpegvideo" and "mpegtsraw" both give 'mpeg'): the name of the one that opened a file under a code
// is the name of that code. Long names are static texts of FFmpeg. Few codes ever get here.
struct OpenedName {
  uint32_t code;
  const char* longName;
};
std::mutex gOpenedNamesMutex;
std::vector<OpenedName> gOpenedNames;  // guarded by gOpenedNamesMutex

void RememberDemuxerName(uint32_t code, const char* longName) {
  if (!longName) return;
  try {
    std::lock_guard lock(gOpenedNamesMutex);
    for (OpenedName& n : gOpenedNames) {
      if (n.code == code) {
        n.longName = longName;
        return;
      }
    }
    gOpenedNames.push_back(OpenedName{code, longName});
  } catch (...) {
    // Without memory the name falls back to the first demuxer of the code.
  }
}

bool Printable(uint32_t code) {
  for (int i = 0; i < 4; ++i) {
    const unsigned c = (code >> (8 * i)) & 0xFF;
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

}  // namespace

bool IsQuickTimeFamily(const AVFormatContext* ctx) {
  return ctx && ctx->iformat && std::strncmp(ctx->iformat->name, "mov,", 4) == 0;
}

uint32_t ContainerCode(const AVFormatContext* ctx, std::string_view path) {
  const char* name = ctx->iformat->name;
  if (IsQuickTimeFamily(ctx)) {
    const AVDictionaryEntry* brand = av_dict_get(ctx->metadata, "major_brand", nullptr, 0);
    if (!brand || std::strncmp(brand->value, "qt", 2) == 0) return ContainerFormat::QuickTime;
    if (std::strncmp(brand->value, "M4V", 3) == 0) return ContainerFormat::M4V;
    if (std::strncmp(brand->value, "M4A", 3) == 0) return ContainerFormat::M4A;
    if (std::strncmp(brand->value, "3g", 2) == 0) return ContainerFormat::ThreeGPP;
    return ContainerFormat::MPEG4;
  }
  struct Pair {
    const char* demuxer;
    uint32_t code;
  };
  static constexpr Pair kCodes[] = {
      {"avi", ContainerFormat::AVI},
      {"mxf", ContainerFormat::MXF},
      {"mpegts", ContainerFormat::MPEGTransport},
      {"mpeg", ContainerFormat::MPEGProgram},
      {"wav", ContainerFormat::WAVE},
      {"aiff", ContainerFormat::AIFF},
      {"caf", ContainerFormat::CAF},
      {"flac", ContainerFormat::FLAC},
      {"mp3", ContainerFormat::MP3},
      {"ac3", ContainerFormat::AC3},
      {"dv", ContainerFormat::DV},
      {"scc", ContainerFormat::SCC},
      {"webvtt", ContainerFormat::WebVTT},
      {"srt", ContainerFormat::SubRip},
      {"ass", ContainerFormat::ASS},
  };
  if (std::strcmp(name, "matroska,webm") == 0)
    return path.ends_with(".webm") || path.ends_with(".WEBM") ? ContainerFormat::WebM : ContainerFormat::Matroska;
  for (const Pair& p : kCodes)
    if (std::strcmp(name, p.demuxer) == 0) return p.code;
  const uint32_t code = NameCode(name);
  RememberDemuxerName(code, ctx->iformat->long_name);
  return code;
}

const char* DemuxerLongNameForCode(uint32_t code) {
  {
    std::lock_guard lock(gOpenedNamesMutex);
    for (const OpenedName& n : gOpenedNames)
      if (n.code == code) return n.longName;
  }
  void* opaque = nullptr;
  while (const AVInputFormat* f = av_demuxer_iterate(&opaque))
    if (NameCode(f->name) == code) return f->long_name;
  return nullptr;
}

uint32_t VideoCode(const AVCodecParameters* par, bool quickTime) {
  if (quickTime && par->codec_tag && Printable(par->codec_tag)) return FromTag(par->codec_tag);
  switch (par->codec_id) {
    case AV_CODEC_ID_H264: return VideoFormat::H264;
    case AV_CODEC_ID_HEVC: return VideoFormat::HEVC;
    case AV_CODEC_ID_MPEG2VIDEO: return VideoFormat::MPEG2;
    case AV_CODEC_ID_MPEG4: return VideoFormat::MPEG4Video;
    case AV_CODEC_ID_PRORES:
      switch (par->profile) {
        case 0: return VideoFormat::ProRes422Proxy;
        case 1: return VideoFormat::ProRes422LT;
        case 2: return VideoFormat::ProRes422;
        case 4: return VideoFormat::ProRes4444;
        case 5: return VideoFormat::ProRes4444XQ;
        default: return VideoFormat::ProRes422HQ;
      }
    default: break;
  }
  if (const uint32_t code = MovTag(avformat_get_mov_video_tags(), par->codec_id)) return code;
  return par->codec_tag && Printable(par->codec_tag) ? FromTag(par->codec_tag) : 0;
}

uint32_t AudioCode(const AVCodecParameters* par, bool quickTime) {
  switch (par->codec_id) {
    case AV_CODEC_ID_PCM_U8: return AudioFormat::UInt8;
    case AV_CODEC_ID_PCM_S8: return AudioFormat::Int8;
    case AV_CODEC_ID_PCM_S16BE: return AudioFormat::Int16BE;
    case AV_CODEC_ID_PCM_S16LE: return AudioFormat::Int16LE;
    case AV_CODEC_ID_PCM_S24BE: return AudioFormat::Int24BE;
    case AV_CODEC_ID_PCM_S24LE: return AudioFormat::Int24LE;
    case AV_CODEC_ID_PCM_S32BE: return AudioFormat::Int32BE;
    case AV_CODEC_ID_PCM_S32LE: return AudioFormat::Int32LE;
    case AV_CODEC_ID_PCM_F32BE: return AudioFormat::Float32BE;
    case AV_CODEC_ID_PCM_F32LE: return AudioFormat::Float32LE;
    case AV_CODEC_ID_AAC: return AudioFormat::AAC;
    case AV_CODEC_ID_AC3: return AudioFormat::AC3;
    case AV_CODEC_ID_EAC3: return AudioFormat::EAC3;
    case AV_CODEC_ID_MP3: return AudioFormat::MP3;
    default: break;
  }
  if (quickTime && par->codec_tag && Printable(par->codec_tag)) return FromTag(par->codec_tag);
  if (const uint32_t code = MovTag(avformat_get_mov_audio_tags(), par->codec_id)) return code;
  return 0;
}

MovTimedText MovTimedTextOf(const AVCodecParameters* par) {
  if (par->codec_id != AV_CODEC_ID_NONE || par->codec_type == AVMEDIA_TYPE_VIDEO ||
      par->codec_type == AVMEDIA_TYPE_AUDIO)
    return MovTimedText::kNone;
  if (par->codec_tag == MKTAG('s', 't', 'p', 'p')) return MovTimedText::kTtml;
  if (par->codec_tag == MKTAG('w', 'v', 't', 't')) return MovTimedText::kWebVtt;
  return MovTimedText::kNone;
}

uint32_t SubtitleCode(const AVCodecParameters* par) {
  switch (MovTimedTextOf(par)) {
    case MovTimedText::kTtml: return SubtitleFormat::TTML;
    case MovTimedText::kWebVtt: return SubtitleFormat::WebVTT;
    case MovTimedText::kNone: break;
  }
  switch (par->codec_id) {
    case AV_CODEC_ID_MOV_TEXT: return SubtitleFormat::TX3G;
    case AV_CODEC_ID_SUBRIP:
    case AV_CODEC_ID_TEXT: return SubtitleFormat::SubRip;
    case AV_CODEC_ID_ASS:
    case AV_CODEC_ID_SSA: return SubtitleFormat::ASS;
    case AV_CODEC_ID_WEBVTT: return SubtitleFormat::WebVTT;
    case AV_CODEC_ID_HDMV_PGS_SUBTITLE:
    case AV_CODEC_ID_DVD_SUBTITLE: return SubtitleFormat::Bitmap;
    case AV_CODEC_ID_DVB_SUBTITLE: return SubtitleFormat::DVB;
    case AV_CODEC_ID_EIA_608: return SubtitleFormat::CEA608;
    case AV_CODEC_ID_TTML: return SubtitleFormat::TTML;
    default: return par->codec_tag && Printable(par->codec_tag) ? FromTag(par->codec_tag) : 0;
  }
}

AVPixelFormat PixelFormat(const AVCodecParameters* par, uint32_t code) {
  if (par->format >= 0) return static_cast<AVPixelFormat>(par->format);
  const uint8_t* x = par->extradata;
  const int n = par->extradata_size;
  switch (par->codec_id) {
    case AV_CODEC_ID_H264:
      // avcC byte 1 is profile_idc: every profile below High 4:2:2 is 4:2:0 only.
      if (n >= 4 && x[0] == 1) {
        switch (x[1]) {
          case 66:
          case 77:
          case 88:
          case 100: return AV_PIX_FMT_YUV420P;
          case 110: return AV_PIX_FMT_YUV420P10LE;
          default: break;
        }
      }
      break;
    case AV_CODEC_ID_HEVC:
      // hvcC: chroma_format_idc in byte 16, bit_depth_luma_minus8 in byte 17.
      if (n >= 23 && x[0] == 1) {
        const int chroma = x[16] & 3;
        const bool deep = (x[17] & 7) > 0;
        if (chroma == 1) return deep ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_YUV420P;
        if (chroma == 2) return deep ? AV_PIX_FMT_YUV422P10LE : AV_PIX_FMT_YUV422P;
        if (chroma == 3) return deep ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV444P;
      }
      break;
    case AV_CODEC_ID_PRORES:
      if (code == VideoFormat::ProRes4444 || code == VideoFormat::ProRes4444XQ) return AV_PIX_FMT_YUV444P10LE;
      return AV_PIX_FMT_YUV422P10LE;
    default: break;
  }
  return AV_PIX_FMT_NONE;
}

int32_t Subsampling(AVPixelFormat format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  if (!d) return 0;
  if ((d->flags & AV_PIX_FMT_FLAG_RGB) || d->nb_components < 3) return Subsampling::k444;
  const int w = d->log2_chroma_w, h = d->log2_chroma_h;
  if (w == 0 && h == 0) return Subsampling::k444;
  if (w == 0 && h == 1) return Subsampling::k440;
  if (w == 1 && h == 0) return Subsampling::k422;
  if (w == 1 && h == 1) return Subsampling::k420;
  if (w == 2 && h == 0) return Subsampling::k411;
  if (w == 2 && h == 2) return Subsampling::k410;
  return 0;
}

int32_t BitDepth(AVPixelFormat format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  return d ? d->comp[0].depth : 0;
}

int CodedBitsPerSample(const AVCodecParameters* par) {
  if (par->bits_per_raw_sample > 0) return par->bits_per_raw_sample;
  const uint8_t* extra = par->extradata;
  const int size = par->extradata_size;
  if (!extra) return 0;
  if (par->codec_id == AV_CODEC_ID_ALAC) {
    // The cookie: frame length (4 bytes), compatible version (1), bit depth (1), ...; FFmpeg keeps it
    // inside its 'alac' atom (12 bytes of size, type and version before it) where it has one.
    const int at = size >= 36 && std::memcmp(extra + 4, "alac", 4) == 0 ? 12 : 0;
    return size >= at + 24 ? extra[at + 5] : 0;
  }
  if (par->codec_id == AV_CODEC_ID_FLAC && size >= 34) {
    // Stream information: block and frame sizes (10 bytes), 20 bits of rate, 3 of channels, then 5 of
    // bits a sample less one.
    return ((extra[12] & 1) << 4 | extra[13] >> 4) + 1;
  }
  return 0;
}

uint32_t ColorSpaceCode(const AVCodecParameters* par) {
  return ColorSpaceCode(par->color_space, par->color_primaries, par->color_trc);
}

uint32_t ColorSpaceCode(AVColorSpace matrix, AVColorPrimaries primaries, AVColorTransferCharacteristic transfer) {
  if (transfer == AVCOL_TRC_SMPTE428 || primaries == AVCOL_PRI_SMPTE428) return ColorSpace::kXYZ;
  switch (matrix) {
    case AVCOL_SPC_BT709: return ColorSpace::kRec709;
    case AVCOL_SPC_SMPTE170M: return ColorSpace::kNtsc601;
    case AVCOL_SPC_BT470BG: return ColorSpace::kPal601;
    case AVCOL_SPC_FCC:
    case AVCOL_SPC_SMPTE240M: return ColorSpace::kRec601;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return ColorSpace::kRec2020;
    case AVCOL_SPC_RGB: return transfer == AVCOL_TRC_IEC61966_2_1 ? ColorSpace::kSRGB : ColorSpace::kUnknown;
    default: break;
  }
  switch (primaries) {
    case AVCOL_PRI_BT709: return ColorSpace::kRec709;
    case AVCOL_PRI_SMPTE170M: return ColorSpace::kNtsc601;
    case AVCOL_PRI_BT470BG: return ColorSpace::kPal601;
    case AVCOL_PRI_BT2020: return ColorSpace::kRec2020;
    default: return ColorSpace::kUnknown;
  }
}

int32_t TransferCode(const AVCodecParameters* par) { return TransferCode(par->color_trc); }

int32_t TransferCode(AVColorTransferCharacteristic trc) {
  if (trc == AVCOL_TRC_UNSPECIFIED || trc == AVCOL_TRC_RESERVED || trc == AVCOL_TRC_RESERVED0 || trc < 0 ||
      trc >= AVCOL_TRC_NB)
    return 0;
  return static_cast<int32_t>(trc);
}

bool ColorDescription(uint32_t code, AVColorPrimaries& primaries, AVColorTransferCharacteristic& transfer,
                      AVColorSpace& matrix) {
  switch (code) {
    case ColorSpace::kRec709:
      primaries = AVCOL_PRI_BT709;
      transfer = AVCOL_TRC_BT709;
      matrix = AVCOL_SPC_BT709;
      return true;
    case ColorSpace::kNtsc601:
      primaries = AVCOL_PRI_SMPTE170M;
      transfer = AVCOL_TRC_BT709;
      matrix = AVCOL_SPC_SMPTE170M;
      return true;
    case ColorSpace::kPal601:
      primaries = AVCOL_PRI_BT470BG;
      transfer = AVCOL_TRC_BT709;
      matrix = AVCOL_SPC_BT470BG;
      return true;
    case ColorSpace::kRec2020:
      primaries = AVCOL_PRI_BT2020;
      transfer = AVCOL_TRC_BT2020_10;
      matrix = AVCOL_SPC_BT2020_NCL;
      return true;
    case ColorSpace::kXYZ:
      primaries = AVCOL_PRI_SMPTE428;
      transfer = AVCOL_TRC_SMPTE428;
      matrix = AVCOL_SPC_UNSPECIFIED;
      return true;
    default: return false;
  }
}

long FieldOrderCode(AVFieldOrder order) {
  switch (order) {
    case AV_FIELD_PROGRESSIVE: return FieldOrder::kProgressive;
    case AV_FIELD_TT:
    case AV_FIELD_BT: return FieldOrder::kUpperFirst;
    case AV_FIELD_BB:
    case AV_FIELD_TB: return FieldOrder::kLowerFirst;
    default: return FieldOrder::kUnknown;
  }
}

AVFieldOrder FieldOrderFromCode(long code) {
  switch (code) {
    case FieldOrder::kProgressive: return AV_FIELD_PROGRESSIVE;
    case FieldOrder::kUpperFirst: return AV_FIELD_TT;
    case FieldOrder::kLowerFirst: return AV_FIELD_BB;
    default: return AV_FIELD_UNKNOWN;
  }
}

Rational<long> PixelAspectRatio(AVRational ratio) {
  return ratio.num > 0 && ratio.den > 0 ? Rational<long>(ratio.num, ratio.den) : Rational<long>();
}

bool DecoderAudioFormat(const AVCodecParameters* par, int& sampleRate, AVChannelLayout& layout) {
  if (par->codec_type != AVMEDIA_TYPE_AUDIO || !par->extradata || par->extradata_size <= 0) return false;
  const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
  if (!decoder) return false;
  CodecContextPtr c(avcodec_alloc_context3(decoder));
  if (!c || avcodec_parameters_to_context(c.get(), par) < 0) return false;
  c->thread_count = 1;
  if (avcodec_open2(c.get(), decoder, nullptr) < 0) return false;
  sampleRate = c->sample_rate;
  return av_channel_layout_copy(&layout, &c->ch_layout) >= 0;
}

int32_t ChannelLabel(AVChannel c) {
  switch (c) {
    case AV_CHAN_FRONT_LEFT: return 1;
    case AV_CHAN_FRONT_RIGHT: return 2;
    case AV_CHAN_FRONT_CENTER: return 3;
    case AV_CHAN_LOW_FREQUENCY: return 4;
    case AV_CHAN_BACK_LEFT: return 5;
    case AV_CHAN_BACK_RIGHT: return 6;
    case AV_CHAN_FRONT_LEFT_OF_CENTER: return 7;
    case AV_CHAN_FRONT_RIGHT_OF_CENTER: return 8;
    case AV_CHAN_BACK_CENTER: return 9;
    case AV_CHAN_SIDE_LEFT: return 10;
    case AV_CHAN_SIDE_RIGHT: return 11;
    case AV_CHAN_TOP_CENTER: return 12;
    case AV_CHAN_TOP_FRONT_LEFT: return 13;
    case AV_CHAN_TOP_FRONT_CENTER: return 14;
    case AV_CHAN_TOP_FRONT_RIGHT: return 15;
    case AV_CHAN_TOP_BACK_LEFT: return 16;
    case AV_CHAN_TOP_BACK_CENTER: return 17;
    case AV_CHAN_TOP_BACK_RIGHT: return 18;
    case AV_CHAN_STEREO_LEFT: return 33;
    case AV_CHAN_STEREO_RIGHT: return 34;
    default: return 0;
  }
}

const char* CodecLongNameForVideoCode(uint32_t code) {
  const AVCodecTag* tables[] = {avformat_get_mov_video_tags(), nullptr};
  const AVCodecID id = av_codec_get_id(tables, __builtin_bswap32(code));
  const AVCodecDescriptor* d = id != AV_CODEC_ID_NONE ? avcodec_descriptor_get(id) : nullptr;
  return d ? d->long_name : nullptr;
}

const char* CodecLongNameForAudioCode(uint32_t code) {
  const AVCodecTag* tables[] = {avformat_get_mov_audio_tags(), nullptr};
  const AVCodecID id = av_codec_get_id(tables, __builtin_bswap32(code));
  const AVCodecDescriptor* d = id != AV_CODEC_ID_NONE ? avcodec_descriptor_get(id) : nullptr;
  return d ? d->long_name : nullptr;
}

}  // namespace Quillmarsh::Mox::Av
