#include "mox/internal/AudioTimeline.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "mox/internal/StreamDecoder.h"

namespace Quillmarsh::Mox::Av {

namespace {

uint32_t ReadBE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Vorbis: every packet decodes to a quarter of its block and of the one before it, so to multiples of
// a quarter of the short block, whose size the identification header gives. 0 when it is not there.
int VorbisGrid(const uint8_t* data, int size) {
  static constexpr uint8_t kHeader[] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
  const uint8_t* end = data + size;
  const uint8_t* at = std::search(data, end, std::begin(kHeader), std::end(kHeader));
  // Type and name (7), version (4), channels (1), rate (4), three bit rates (12), then the block sizes.
  if (end - at < 29) return 0;
  const int shortBlock = at[28] & 0x0F;
  return shortBlock >= 6 && shortBlock <= 13 ? (1 << shortBlock) / 4 : 0;
}

// ALAC: frames of the configured length, the last one shorter (the configuration: the atom's size,
// type and version, then the frame length).
int AlacGrid(const uint8_t* data, int size) {
  if (size < 16) return 0;
  const uint32_t length = ReadBE32(data + 12);
  return length >= 16 && length <= 65536 ? int(length) : 0;
}

// FLAC: a fixed block size where the stream information's smallest and largest are the same.
int FlacGrid(const uint8_t* data, int size) {
  if (size >= 8 && std::memcmp(data, "fLaC", 4) == 0) {
    data += 8;
    size -= 8;
  }
  if (size < 34) return 0;
  const int smallest = data[0] << 8 | data[1], largest = data[2] << 8 | data[3];
  return smallest == largest && smallest >= 16 ? smallest : 0;
}

// Codecs whose every frame but perhaps the last holds as many samples as the first, though their
// decoders leave the frame size unset: AC-3 and E-AC-3 (the blocks of a stream's frames), DTS and
// MPEG audio.
bool FixedFrameLength(AVCodecID codec) {
  switch (codec) {
    case AV_CODEC_ID_AC3:
    case AV_CODEC_ID_EAC3:
    case AV_CODEC_ID_DTS:
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3: return true;
    default: return false;
  }
}

// The smallest step between packet boundaries of a codec, in its own samples, from its configuration
// or its first decoded frame; 0 when unknown.
int PacketGrid(const AVCodecContext* c, const AVFrame* first) {
  if (c->codec_id == AV_CODEC_ID_OPUS) return c->sample_rate / 400;  // 2.5 ms, the shortest Opus frame
  if (c->frame_size > 0) return c->frame_size;
  if (FixedFrameLength(c->codec_id)) return first->nb_samples > 0 ? first->nb_samples : 0;
  if (!c->extradata || c->extradata_size <= 0) return 0;
  switch (c->codec_id) {
    case AV_CODEC_ID_VORBIS: return VorbisGrid(c->extradata, c->extradata_size);
    case AV_CODEC_ID_ALAC: return AlacGrid(c->extradata, c->extradata_size);
    case AV_CODEC_ID_FLAC: return FlacGrid(c->extradata, c->extradata_size);
    default: return 0;
  }
}

}  // namespace

bool AudioTimeline::Find(StreamDecoder& decoder, AVFrame* frame) {
  const AVStream* st = decoder.Stream();
  origin = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
  if (decoder.Receive(frame) != kOK) return false;
  if (frame->best_effort_timestamp != AV_NOPTS_VALUE) origin = frame->best_effort_timestamp;
  const AVCodecContext* c = decoder.Codec();
  if (av_cmp_q(st->time_base, AVRational{1, c->sample_rate}) > 0 && (grid = PacketGrid(c, frame)) > 0) {
    phase = frame->nb_samples % grid;
    wholeFrames = c->codec_id == AV_CODEC_ID_AAC || FixedFrameLength(c->codec_id);
  }
  return true;
}

int64_t AudioTimeline::End(int64_t samples) const {
  if (grid <= 0 || !wholeFrames || samples <= phase) return samples;
  return (samples - phase + grid / 2) / grid * grid + phase;
}

int64_t AudioTimeline::Decoded(int64_t dated) const {
  if (datedStep <= 0 || frameLength <= 0) return dated;
  // The nearest frame's start, and as far from it as the time is from that frame's date: a decoder
  // that drops priming from a frame's start dates the rest of it that much later.
  const int64_t frames = (dated >= 0 ? dated + datedStep / 2 : dated - datedStep / 2) / datedStep;
  return frames * frameLength + (dated - frames * datedStep);
}

int64_t AudioTimeline::Dated(int64_t decoded) const {
  if (datedStep <= 0 || frameLength <= 0) return decoded;
  return av_rescale(decoded, datedStep, frameLength);
}

int64_t AudioTimeline::Start(int64_t pts, AVRational timeBase, int sampleRate, int64_t samples) const {
  const int64_t start = Decoded(av_rescale_q(pts - origin, timeBase, AVRational{1, sampleRate}));
  if (grid <= 0) return start;
  const int64_t end = start + samples - phase;
  const int64_t snapped = (end >= 0 ? end + grid / 2 : end - grid / 2 + 1) / grid * grid;
  return snapped + phase - samples;
}

}  // namespace Quillmarsh::Mox::Av
