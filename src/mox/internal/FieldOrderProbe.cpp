#include "mox/internal/FieldOrderProbe.h"

#include <algorithm>
#include <cstring>

#include "mox/internal/NalUnits.h"
#include "mox/internal/ParameterSets.h"

namespace Quillmarsh::Mox::Av {

AVFieldOrder DvFieldOrder(const uint8_t* frame, size_t size, int height) {
  // The video source control pack: in the fifth block of the first sequence's header section, as
  // FFmpeg's decoder finds it.
  constexpr size_t kPack = 80 * 5 + 48 + 5;
  if (!frame || size < kPack + 4 || frame[kPack] != 0x61) return AV_FIELD_UNKNOWN;
  const uint8_t flags = frame[kPack + 3];
  const bool firstField = flags & 0x40, interlaced = flags & 0x10;
  if (height == 720) return AV_FIELD_PROGRESSIVE;
  if (height == 1080) return firstField ? AV_FIELD_TT : AV_FIELD_BB;
  if (!interlaced) return AV_FIELD_PROGRESSIVE;
  return firstField ? AV_FIELD_BB : AV_FIELD_TT;
}

void FieldOrderProbe::Begin(const AVFormatContext* ctx, const std::vector<int>& streams) {
  probes_.clear();
  for (int i : streams) {
    if (i < 0 || unsigned(i) >= ctx->nb_streams) continue;
    const AVCodecParameters* par = ctx->streams[i]->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO || par->field_order != AV_FIELD_UNKNOWN) continue;
    const AVCodecID codec = par->codec_id;
    if (codec != AV_CODEC_ID_H264 && codec != AV_CODEC_ID_MPEG2VIDEO && codec != AV_CODEC_ID_DVVIDEO) continue;
    auto p = std::make_unique<Probe>();
    p->stream = i;
    p->codec = codec;
    p->height = par->height;
    if (codec != AV_CODEC_ID_DVVIDEO) {
      p->parser.reset(av_parser_init(codec));
      p->context.reset(avcodec_alloc_context3(nullptr));
      if (!p->parser || !p->context || avcodec_parameters_to_context(p->context.get(), par) < 0) continue;
      p->parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
      if (codec == AV_CODEC_ID_H264) {
        const size_t extraSize = size_t(std::max(par->extradata_size, 0));
        p->lengthSize = LengthSize(codec, par->extradata, extraSize);
        // Frame pictures only, and no picture structure message that could say which field comes
        // first: progressive without a packet read.
        bool sets = false, frames = true;
        ForEachConfigSps(codec, par->extradata, extraSize, [&](const std::vector<uint8_t>& rbsp) {
          H264Sequence sequence;
          sets = true;
          if (!ReadH264Sps(rbsp, sequence) || !sequence.framesOnly || sequence.picStruct) frames = false;
        });
        if (sets && frames) {
          p->order = AV_FIELD_PROGRESSIVE;
          p->done = true;
          p->parser.reset();
          p->context.reset();
        }
      }
    }
    probes_.push_back(std::move(p));
  }
}

FieldOrderProbe::Probe* FieldOrderProbe::Find(int stream) const {
  for (const auto& p : probes_)
    if (p->stream == stream) return p.get();
  return nullptr;
}

bool FieldOrderProbe::Wants(int stream) const {
  const Probe* p = Find(stream);
  return p && !p->done;
}

void FieldOrderProbe::Feed(int stream, const uint8_t* data, int size) {
  Probe* p = Find(stream);
  if (!p || p->done) return;
  p->done = ++p->packets >= kMaxPackets;
  if (!data || size <= 0) return;
  size = std::min(size, kMaxPacketBytes);
  if (p->codec == AV_CODEC_ID_DVVIDEO) {
    p->order = DvFieldOrder(data, size_t(size), p->height);
    p->done = true;
    return;
  }
  std::vector<uint8_t> bytes(size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  std::memcpy(bytes.data(), data, size_t(size));
  // A packet cut short ends inside a unit whose length runs past the bytes read: the unit is made
  // to end there, so that its header still reads.
  if (p->lengthSize > 0) {
    size_t i = 0;
    const size_t n = size_t(size), k = size_t(p->lengthSize);
    while (i + k <= n) {
      size_t length = 0;
      for (size_t b = 0; b < k; ++b) length = length << 8 | bytes[i + b];
      if (length > n - i - k) {
        length = n - i - k;
        for (size_t b = 0; b < k; ++b) bytes[i + b] = uint8_t(length >> (8 * (k - 1 - b)));
      }
      i += k + length;
    }
  }
  uint8_t* out = nullptr;
  int outSize = 0;
  p->parser->field_order = AV_FIELD_UNKNOWN;
  av_parser_parse2(p->parser.get(), p->context.get(), &out, &outSize, bytes.data(), size, AV_NOPTS_VALUE,
                   AV_NOPTS_VALUE, 0);
  if (p->parser->field_order != AV_FIELD_UNKNOWN) {
    p->order = static_cast<AVFieldOrder>(p->parser->field_order);
    p->done = true;
  }
  if (p->done) {  // its work is done
    p->parser.reset();
    p->context.reset();
  }
}

AVFieldOrder FieldOrderProbe::Order(int stream) const {
  const Probe* p = Find(stream);
  return p ? p->order : AV_FIELD_UNKNOWN;
}

}  // namespace Quillmarsh::Mox::Av
