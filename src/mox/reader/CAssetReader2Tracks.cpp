// The asset reader's track listing: what each stream of the file becomes (a video, sound or subtitle
// media with its properties, time codes and decoder status, and the track its index is filled for),
// or why it is left out.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
}

#include "mox/base/MoxLog.h"
#include "mox/base/Utf8.h"
#include "mox/internal/AudioLayoutProbe.h"
#include "mox/internal/FrameTimeCode.h"
#include "mox/internal/StreamCodes.h"
#include "mox/format/AudioFormat.h"
#include "mox/format/ContainerFormat.h"
#include "mox/format/SubtitleFormat.h"
#include "mox/props/ContainerProperty.h"
#include "mox/props/MetadataKeys.h"
#include "mox/reader/OpenedFile.h"

namespace Quillmarsh::Mox {

namespace {

std::string Text(const char* bytes) { return SanitizeUtf8(bytes ? bytes : ""); }

// Parses a stream's "timecode" text at the track's rate.
bool ParseTimeCode(const char* text, long long scale, int64_t frameDuration, CTimeCode& out) {
  if (!text || scale <= 0 || frameDuration <= 0) return false;
  const int32_t fps = static_cast<int32_t>(double(scale) / double(frameDuration) + 0.5);
  const bool drop = std::strpbrk(text, ";.,") != nullptr;
  CTimeCode tc(scale, frameDuration, fps, drop);
  if (tc.FromString(text) != kOK) return false;
  out = tc;
  return true;
}

// The time-code track a video track refers to; else the file's only one.
const Av::TimeCodeTrack* TimeCodeTrackOf(const std::vector<Av::TimeCodeTrack>& tracks, uint32_t videoTrackId) {
  for (const Av::TimeCodeTrack& t : tracks)
    for (uint32_t id : t.videoTrackIds)
      if (id == videoTrackId) return &t;
  return tracks.size() == 1 && tracks[0].videoTrackIds.empty() ? &tracks[0] : nullptr;
}

// Each sample of the time-code track restarts the count where it begins (in the video track's units).
void SetTimeCodeBreaks(CVideoIndexer& indexer, const Av::TimeCodeTrack& track, long long videoScale) {
  if (track.samples.empty() || videoScale <= 0) return;
  const bool drop = (track.flags & Av::TimeCodeTrack::kDropFrame) != 0;
  const CTimeCode format(track.timeScale, track.frameDuration, int32_t(track.framesPerSecond), drop);
  std::vector<CVideoIndexer::TimeCodeBreak> breaks;
  for (const Av::TimeCodeTrack::Sample& s : track.samples) {
    CVideoIndexer::TimeCodeBreak b;
    b.start = av_rescale(s.start, videoScale, track.mediaTimeScale);
    b.frame = s.frame;
    if (!breaks.empty() && b.start <= breaks.back().start) continue;  // out of order: keep the first
    breaks.push_back(b);
  }
  if (!breaks.empty()) breaks.front().start = 0;
  indexer.SetTimeCodeBreaks(format, std::move(breaks));
}

// kOK for a picture or sound stream FFmpeg can decode. A stream without a decoder, of a codec FFmpeg
// does not even name (AC-4, VVC, Dolby Vision's 'dav1') or one it names, is still a track: listed with
// what its description says and passed through, only not decoded (kErrUnsupported; the log says so).
Status DecoderStatus(const AVStream* st) {
  const AVCodecParameters* par = st->codecpar;
  // FFmpeg 5.1's FLAC decoder takes at most 24 bits a sample, and fails on every frame of more.
  if (par->codec_id == AV_CODEC_ID_FLAC && par->bits_per_raw_sample > 24) {
    MoxLog("audio stream %d (flac, %d bits a sample): no decoder for more than 24 bits, read as packets only",
           st->index, par->bits_per_raw_sample);
    return kErrUnsupported;
  }
  if (avcodec_find_decoder(par->codec_id)) return kOK;
  const char* kind = av_get_media_type_string(par->codec_type);
  char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
  av_fourcc_make_string(tag, par->codec_tag);
  MoxLog("%s stream %d (%s, '%s'): no decoder, read as packets only", kind ? kind : "", st->index,
         par->codec_id == AV_CODEC_ID_NONE ? "unknown codec" : avcodec_get_name(par->codec_id), tag);
  return kErrUnsupported;
}

}  // namespace

void SetLanguage(CMediaProperties* p, const AVDictionary* metadata) {
  const AVDictionaryEntry* lang = av_dict_get(metadata, "language", nullptr, 0);
  if (!lang || std::strlen(lang->value) != 3) return;
  char c[3];
  for (int i = 0; i < 3; ++i) {
    const char ch = lang->value[i];
    if (ch < 'a' || ch > 'z') return;
    c[i] = ch;
  }
  p->SetLanguage(c[0], c[1], c[2]);
}

void CopyMetadata(CPropertySet& to, const AVDictionary* metadata, bool quickTime) {
  const AVDictionaryEntry* e = nullptr;
  while ((e = av_dict_get(metadata, "", e, AV_DICT_IGNORE_SUFFIX))) {
    std::string key = Text(e->key);
    if (quickTime) key = MetadataKeys::FromQuickTimeGeneric(key);
    to.Set(key, Text(e->value));
  }
}

Status OpenedFile::AddVideo(const AVStream* st, Track t) {
  const AVCodecParameters* par = st->codecpar;
  const unsigned i = unsigned(t.streamIndex);
  if (video.size() >= size_t(Av::kMaxStreamsPerKind)) {
    MoxLog("ignored video stream %u: more than %d video streams", i, Av::kMaxStreamsPerKind);
    return kOK;
  }
  if (par->width <= 0 || par->height <= 0 || par->width > 32768 || par->height > 32768) {
    MoxLog("ignored video stream %u: no usable picture size", i);
    return kOK;
  }
  t.kind = CAssetReader2::kVideo;
  // Frames keep their own presentation times in the stream's units; the frame duration is the typical
  // one of the first packets (average rates mislead on variable-rate files and millisecond clocks).
  const Av::VideoTiming timing = this->timing[i];
  t.scale = timing.scale;
  t.frameDuration = timing.frameDuration;
  if (quickTime && st->duration != AV_NOPTS_VALUE && st->duration > 0) t.declaredEnd = ToTrackDuration(t, st->duration);
  if (const int entries = avformat_index_get_entries_count(st); quickTime && entries > 0) {
    for (const Av::TrackLastSampleDuration& l : lastDurations)
      if (l.trackId == uint32_t(st->id)) t.lastDuration = l.duration;
    if (const AVIndexEntry* last = avformat_index_get_entry(const_cast<AVStream*>(st), entries - 1))
      t.lastDts = last->timestamp;
  }
  const int64_t frameDuration = timing.frameDuration;
  RObject<CVideoProperties> p(new CVideoProperties);
  if (!p) return kErrOutOfMemory;
  const uint32_t code = Av::VideoCode(par, quickTime);
  const AVPixelFormat pix = Av::PixelFormat(par, code);
  p->SetTimeScale(t.scale);
  p->SetFormat(code);
  p->SetWidth(par->width);
  p->SetHeight(par->height);
  p->SetFrameDuration(std::max<int64_t>(frameDuration, 1));
  p->SetFrameRate(Rational<long long>(timing.frameRate.num, timing.frameRate.den));
  p->SetSubsampling(pix != AV_PIX_FMT_NONE ? Av::Subsampling(pix) : 0);
  p->SetBitDepth(pix != AV_PIX_FMT_NONE ? Av::BitDepth(pix) : 8);
  p->SetColorSpace(Av::ColorSpaceCode(par));
  p->SetFullRange(par->color_range == AVCOL_RANGE_JPEG || pix == AV_PIX_FMT_YUVJ420P || pix == AV_PIX_FMT_YUVJ422P ||
                  pix == AV_PIX_FMT_YUVJ444P);
  p->SetFieldOrder(Av::FieldOrderCode(par->field_order));
  p->SetPixelAspectRatio(Av::PixelAspectRatio(av_guess_sample_aspect_ratio(ctx, const_cast<AVStream*>(st), nullptr)));
  for (const Av::TrackCleanAperture& a : apertures)
    if (a.trackId == uint32_t(st->id)) p->SetCleanAperture(a.insets);
  // The matrix the file shows the pictures with, kept as it is for writers; only its quarter turns and
  // mirrors are shown.
  size_t matrixBytes = 0;
  if (const uint8_t* data = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &matrixBytes);
      data && matrixBytes >= 9 * sizeof(int32_t)) {
    int32_t matrix[9];
    std::memcpy(matrix, data, sizeof matrix);
    p->SetDisplayMatrix(matrix);
    DisplayOrientation shown;
    if (!DisplayOrientation::FromMatrix(matrix, shown))
      MoxLog("video stream %u: its display matrix is no quarter turn or mirror and is not shown", i);
  }
  Describe(p.get(), st, t);
  RObject<CVideoIndexer> indexer(new CVideoIndexer(p.get(), t.index, int(i)));
  if (!indexer) return kErrOutOfMemory;
  indexer->SetDecoderStatus(DecoderStatus(st));
  indexer->SetStreamStart(t.start);
  const AVDictionaryEntry* tc = av_dict_get(st->metadata, "timecode", nullptr, 0);
  CTimeCode first;
  if (ParseTimeCode(tc ? tc->value : containerTimeCode, t.scale, frameDuration, first))
    indexer->SetFirstSampleTimeCode(first);
  if (const Av::TimeCodeTrack* track = TimeCodeTrackOf(timeCodeTracks, uint32_t(st->id))) {
    SetTimeCodeBreaks(*indexer, *track, t.scale);
    if (!tc && !containerTimeCode) {
      CTimeCode start;
      if (indexer->GetTimeCodeAt(0, start) == kOK) indexer->SetFirstSampleTimeCode(start);
    }
  }
  // MPEG GOP headers and H.264/HEVC timing messages may carry the only time code: the first frame
  // is read for it when a time code is first asked for, not here (opening stays fast).
  CTimeCode known;
  if (indexer->GetFirstSampleTimeCode(known) != kOK && Av::MayCarryFrameTimeCodes(par->codec_id)) {
    const std::string file = path;
    const int stream = int(i);
    const long long scale = t.scale;
    indexer->SetFirstFrameTimeCodeReader([file, stream, scale, frameDuration](CTimeCode& out) {
      const std::string text = Av::ReadFirstFrameTimeCode(file, stream, nullptr);
      return ParseTimeCode(text.c_str(), scale, frameDuration, out);
    });
  }
  if (video.empty() && (tc || containerTimeCode))
    container->Metadata().Set(ContainerProperty::TimeCode, Text(tc ? tc->value : containerTimeCode),
                              PropertyType::Text);
  video.push_back(std::move(indexer));
  tracks.push_back(std::move(t));
  return kOK;
}

Status OpenedFile::AddAudio(const AVStream* st, Track t) {
  const AVCodecParameters* par = st->codecpar;
  const unsigned i = unsigned(t.streamIndex);
  if (audio.size() >= size_t(Av::kMaxStreamsPerKind)) {
    MoxLog("ignored audio stream %u: more than %d audio streams", i, Av::kMaxStreamsPerKind);
    return kOK;
  }
  // A description that counts no channels (MPEG-H and IAMF leave the count to their configuration)
  // or a track without any description is still a track: its code, rate and length are known, only
  // nothing decodes it. Without a rate of its own the media's clock is the sound's (MP4 media headers).
  int rate = par->sample_rate > 0 ? par->sample_rate : st->time_base.num == 1 ? st->time_base.den : 0;
  if (par->ch_layout.nb_channels < 0 || par->ch_layout.nb_channels > Av::kMaxChannels || rate <= 0 || rate > 768000) {
    MoxLog("ignored audio stream %u: %d channels at %d Hz", i, par->ch_layout.nb_channels, par->sample_rate);
    return kOK;
  }
  // The codec's own configuration says what some containers leave out or get wrong: the layout of AAC
  // in MP4 (whose sample entry holds a channel count alone), the rate of Opus (decoded at 48 kHz
  // whatever rate the sample entry gives). The decoding readers take the same from their decoder.
  int channels = par->ch_layout.nb_channels;
  const AVChannelLayout* layout = &par->ch_layout;
  Av::ChannelLayout configured;
  int configuredRate = 0;
  if (Av::DecoderAudioFormat(par, configuredRate, *configured.Slot())) {
    if (configuredRate > 0) rate = configuredRate;
    if (layout->order == AV_CHANNEL_ORDER_UNSPEC && configured.Get().order != AV_CHANNEL_ORDER_UNSPEC &&
        configured.Get().nb_channels == channels)
      layout = &configured.Get();
  }
  // Where the container names no layout, its count may be a placeholder (2 in an MP4 sample entry,
  // whatever DTS or MPEG audio holds) and the configuration may not tell (parametric stereo is
  // configured as mono): the first decoded frame does, and the decoding readers give its channels.
  if (const AVChannelLayout* decoded = layouts ? layouts->Layout(t.streamIndex) : nullptr;
      decoded && decoded->nb_channels > 0 && decoded->nb_channels <= Av::kMaxChannels &&
      par->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    layout = decoded;
    channels = decoded->nb_channels;
  }
  t.kind = CAssetReader2::kAudio;
  t.scale = rate;
  RObject<CAudioProperties> p(new CAudioProperties);
  if (!p) return kErrOutOfMemory;
  const uint32_t code = Av::AudioCode(par, quickTime);
  p->SetFormat(code);
  p->SetTimeScale(t.scale);
  p->SetSampleRate(rate);
  p->SetChannels(channels);
  int bits = AudioFormat::GetPCMBits(code);
  if (!bits) bits = par->bits_per_raw_sample > 0 ? par->bits_per_raw_sample : 0;
  p->SetBitsPerSample(bits);
  if (AudioFormat::IsPCM(code)) {
    p->SetBytesPerFrame(channels * bits / 8);
    p->SetBytesPerPacket(channels * bits / 8);
  }
  for (int c = 0; c < channels; ++c) {
    const AVChannel ch = layout->order == AV_CHANNEL_ORDER_UNSPEC
                             ? AV_CHAN_NONE
                             : av_channel_layout_channel_from_index(layout, unsigned(c));
    p->SetChannelLabel(c, Av::ChannelLabel(ch));
  }
  // Channel descriptions name what no layout can (dual mono, unused channels, any order).
  for (const Av::TrackChannelLabels& l : channelLabels)
    if (l.trackId == uint32_t(st->id) && int(l.labels.size()) == channels)
      for (int c = 0; c < channels; ++c) p->SetChannelLabel(c, l.labels[size_t(c)]);
  Describe(p.get(), st, t);
  RObject<CAudioIndexer> indexer(new CAudioIndexer(p.get(), t.index, int(i)));
  if (!indexer) return kErrOutOfMemory;
  Status decoder = kErrUnsupported;
  if (channels > 0) {
    decoder = DecoderStatus(st);
  } else {
    char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
    av_fourcc_make_string(tag, par->codec_tag);
    MoxLog("audio stream %u ('%s'): no channels its description counts, read as packets only", i, tag);
  }
  indexer->SetDecoderStatus(decoder);
  indexer->SetStreamStart(t.start);
  if (t.leadingSkip > 0 && par->sample_rate > 0)
    indexer->SetLeadingSkip(av_rescale(t.leadingSkip, t.scale, par->sample_rate));
  audio.push_back(std::move(indexer));
  tracks.push_back(std::move(t));
  return kOK;
}

Status OpenedFile::AddSubtitle(const AVStream* st, Track t) {
  const unsigned i = unsigned(t.streamIndex);
  if (subtitles.size() >= size_t(Av::kMaxStreamsPerKind)) {
    MoxLog("ignored subtitle stream %u: more than %d subtitle streams", i, Av::kMaxStreamsPerKind);
    return kOK;
  }
  t.kind = CAssetReader2::kSubtitle;
  t.scale = st->time_base.num == 1 ? st->time_base.den : 1000;
  RObject<CSubtitleProperties> p(new CSubtitleProperties);
  if (!p) return kErrOutOfMemory;
  // Captions read from a Scenarist file are that file's format; the same EIA-608 data inside a
  // movie is a 'c608' track.
  const uint32_t code = Av::SubtitleCode(st->codecpar);
  p->SetFormat(code == SubtitleFormat::CEA608 && container->GetType() == ContainerFormat::SCC ? SubtitleFormat::SCC
                                                                                              : code);
  p->SetTimeScale(t.scale);
  Describe(p.get(), st, t);
  RObject<CSubtitleIndexer> indexer(new CSubtitleIndexer(p.get(), t.index, int(i)));
  if (!indexer) return kErrOutOfMemory;
  indexer->SetStreamStart(t.start);
  subtitles.push_back(std::move(indexer));
  tracks.push_back(std::move(t));
  return kOK;
}

}  // namespace Quillmarsh::Mox
