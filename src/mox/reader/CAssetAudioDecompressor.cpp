#include "mox/reader/CAssetAudioDecompressor.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "mox/internal/AudioTimeline.h"
#include "mox/internal/AvStatus.h"
#include "mox/internal/BufferPool.h"
#include "mox/internal/PcmCodes.h"
#include "mox/internal/StreamDecoder.h"
#include "mox/internal/TrackClock.h"
#include "mox/internal/TrackSource.h"
#include "mox/reader/MediaIndex.h"
#include "mox/sample/CBufferDataReference.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace Quillmarsh::Mox {

namespace {
// Input frames decoded before a seek target so that codecs with state across packets have converged:
// overlapping transforms (AAC, AC-3, Vorbis), MP3's bit reservoir and filter bank. Codecs that say
// they need more (Opus: 80 ms) get four times what they ask for on top: Opus's state takes that long
// to come within rounding of a decode from the start.
constexpr int64_t kPrerollFrames = 4096;
// Frames held after a seek while none has a timestamp.
constexpr size_t kMaxUnplacedFrames = 512;
// Frames after a seek whose packets are looked up in the index together (one packet size alone is
// seldom unique within an Ogg page).
constexpr size_t kMatchedFrames = 3;
// The longest gap between frames that is filled with silence; beyond it (a broken timestamp) frames
// follow each other.
constexpr int64_t kMaxGapSeconds = 600;
// Index entries looked at for a sample table that dates frames at another length than they last.
constexpr size_t kDatedFrames = 64;

}  // namespace

struct CAssetAudioDecompressor::Impl {
  Av::TrackSource source;
  std::unique_ptr<Av::StreamDecoder> decoder;  // replaced by a fresh one for a decode from the start
  Av::SwrPtr swr;
  Av::FramePtr frame;
  uint32_t code = 0;
  AVSampleFormat outFormat = AV_SAMPLE_FMT_NONE;
  int outRate = 0;
  int channels = 0;
  AVChannelLayout layout{};  // the track's, at open
  int inFormat = -1;         // what the resampler was built for
  int inRate = 0;
  AVChannelLayout inLayout{};
  RObject<CAudioProperties> props;
  int64_t position = 0;        // output frame of the next converted sample
  int64_t dropUntil = -1;      // output frames before this are discarded (after a seek)
  bool positioned = false;     // position follows the timestamps of the next decoded frame
  bool flushed = false;        // the resampler has been drained at the end
  Av::AudioTimeline timeline;  // time 0 and the packet grid, from a decode from the start
  bool pending = false;        // `frame` holds that decode's first frame, not yet converted
  // After a seek, frames held until they can be placed: those before the first one with a timestamp
  // (they lie just before it, back to back), or the first few of an Ogg stream (below).
  std::deque<Av::FramePtr> unplaced;
  std::deque<Av::FramePtr> ready;  // placed frames, converted in order
  // FFmpeg 5.1's Ogg demuxer misdates the packets of the page a seek lands in (by thousands of
  // samples); after a seek into an Ogg stream the frames are placed by their packets' times in the
  // index, read straight. (A decode from the start keeps the timestamps: its first frame lacks the
  // priming its packet starts with.)
  bool ogg = false;
  bool placeByIndex = false;
  // Output frames past this are cut (-1: none): an MP4 or QuickTime edit ends the track inside the
  // last packet's frame, which FFmpeg 5.1 decodes whole.
  int64_t end = -1;
  // The output follows the frames' timestamps: a gap between two frames (a muxer that dates a track's
  // second packet late, a recording that lost packets) is filled with silence and an overlap is cut,
  // so that a decode from the start gives each sample at the time a decode after a seek (placed by its
  // timestamps) gives it. Differences within the tolerance (below) are no gap.
  int64_t silence = 0;    // output frames of silence owed before the next frame
  int64_t cutNext = 0;    // output frames to cut from the start of the next converted ones
  int64_t tolerance = 0;  // output frames
  // Where frames of a fixed length are dated further apart (or closer) than they last, a decode from
  // the start places each one behind (or ahead of) its timestamp by what has built up within the
  // tolerance. A seek places the frame it lands on as that decode does: the lag of every frame, from
  // the index as the decode from the start follows it (built once the index is complete; empty when no
  // frame lags).
  struct Lag {
    int64_t start;  // input samples from time 0, as the timestamp says
    int64_t lag;    // input samples the decode from the start places the frame before it
  };
  std::vector<Lag> lags;
  bool lagsBuilt = false;

  // Where an index entry starts, in input samples from time 0 as its timestamp dates it.
  int64_t DatedStart(const MediaIndexEntry& e) const {
    const AVStream* st = decoder->Stream();
    const int inRate = decoder->Codec()->sample_rate;
    const int64_t offset = av_rescale_q((st->start_time != AV_NOPTS_VALUE ? st->start_time : 0) - timeline.origin,
                                        st->time_base, AVRational{1, inRate});
    return av_rescale(e.pts, inRate, source.index->GetTimeScale()) + offset;
  }

  // A sample table that dates every frame but the last one and the same step apart, and not by the
  // codec's frame length (a writer that counted 960-sample AAC frames): the frames follow each other
  // as decoded, as the ffmpeg command plays them, and a seek places each one as they put it.
  void FindDatedStep() {
    const AVCodecContext* c = decoder->Codec();
    if (!source.index || c->frame_size <= 0 || c->sample_rate <= 0 || timeline.grid > 0 || ogg) return;
    const MediaIndex& index = *source.index;
    if (index.GetTimeScale() <= 0) return;
    const size_t count = std::min(index.GetCount(), kDatedFrames);
    int64_t step = 0;
    MediaIndexEntry e, next;
    for (size_t i = 0; i + 2 < count && index.GetEntry(i, e) && index.GetEntry(i + 1, next); ++i) {
      if (e.duration <= 0 || next.pts - e.pts != e.duration || (step && e.duration != step)) return;
      step = e.duration;
    }
    const int64_t dated = av_rescale(step, c->sample_rate, index.GetTimeScale());
    if (step == 0 || dated <= 0 || dated == c->frame_size) return;
    timeline.datedStep = dated;
    timeline.frameLength = c->frame_size;
  }

  void BuildLags() {
    if (lagsBuilt || !source.index || !source.index->IsFinished() || timeline.grid > 0 || ogg) return;
    lagsBuilt = true;
    const int frameSize = decoder->Codec()->frame_size;
    const int inRate = decoder->Codec()->sample_rate;
    const MediaIndex& index = *source.index;
    if (frameSize <= 0 || inRate <= 0 || index.GetTimeScale() <= 0) return;
    const int64_t tol = av_rescale(tolerance, inRate, outRate);
    const int64_t maxGap = kMaxGapSeconds * int64_t(inRate);
    std::vector<Lag> all;
    bool lagging = false;
    bool started = false;
    int64_t position = 0;
    MediaIndexEntry e;
    for (size_t i = 0, n = index.GetCount(); i < n && index.GetEntry(i, e); ++i) {
      const int64_t start = timeline.Decoded(DatedStart(e));
      if (start < 0) continue;  // priming the decoder drops
      if (!started) {
        position = start;
        started = true;
      } else if (const int64_t diff = start - position;
                 (diff > tol && diff <= maxGap) || (diff < -tol && -diff <= inRate)) {
        position = start;
      }
      all.push_back(Lag{start, start - position});
      lagging |= start != position;
      position += frameSize;
    }
    if (lagging) lags = std::move(all);
  }

  // The lag of the frame whose timestamp says it starts at input sample start (0 when none is known).
  int64_t LagAt(int64_t start) const {
    const auto at =
        std::lower_bound(lags.begin(), lags.end(), start, [](const Lag& l, int64_t t) { return l.start < t; });
    return at != lags.end() && at->start == start ? at->lag : 0;
  }

  // Before a frame with a timestamp is converted once the output is placed.
  void Follow(const AVFrame* f) {
    if (f->best_effort_timestamp == AV_NOPTS_VALUE) return;
    const int rate = decoder->Codec()->sample_rate;
    if (rate <= 0) return;
    const int64_t want = av_rescale(FrameStart(f), outRate, rate);
    const int64_t held = swr ? swr_get_delay(swr.get(), outRate) : 0;
    const int64_t diff = want - (position + held + silence - cutNext);
    if (diff > tolerance && diff <= kMaxGapSeconds * int64_t(outRate))
      silence += diff;
    else if (diff < -tolerance && -diff <= int64_t(outRate))
      cutNext -= diff;
  }

  // Owed silence from the current position, at most a second of it (null: none owed, or all of it lies
  // before the seek target).
  Status Silence(RObject<CAudioSample>& out) {
    while (silence > 0) {
      const int64_t count = std::min<int64_t>(silence, outRate);
      const int64_t first = position;
      position += count;
      silence -= count;
      const int64_t skip = dropUntil > first ? std::min(count, dropUntil - first) : 0;
      if (count - skip <= 0) continue;
      const int n = int(count - skip);
      const size_t frameBytes = size_t(channels) * av_get_bytes_per_sample(outFormat);
      RObject<CBufferDataReference> buf(CBufferDataReference::Allocate(frameBytes * size_t(n)));
      RObject<CAudioSample> s(new CAudioSample());
      if (!buf || !s) return kErrOutOfMemory;
      uint8_t* dst = buf->Data();
      av_samples_set_silence(&dst, 0, n, channels, outFormat);
      s->SetTime(first + skip);
      s->SetDuration(n);
      s->SetPackets(n);
      s->SetDataReference(buf.get());
      out = s;
      return kOK;
    }
    return kOK;
  }

  // The input sample, counted from time 0, of the packet that gave the first held frame: the index
  // entries at the frames' byte position (their page) whose sizes follow the frames' packets' sizes
  // in order, when exactly one run does. False otherwise.
  bool IndexedStart(int64_t& out) const {
    const MediaIndex* index = source.index.get();
    if (!index || unplaced.empty()) return false;
    const int64_t pos = unplaced.front()->pkt_pos;
    if (pos < 0) return false;
    std::vector<MediaIndexEntry> page;
    const size_t count = index->GetCount();
    MediaIndexEntry e;
    for (size_t i = 0; i < count && index->GetEntry(i, e); ++i)
      if (e.position == pos) page.push_back(e);
    size_t matches = 0, at = 0;
    for (size_t j = 0; j < page.size(); ++j) {
      bool match = j + unplaced.size() <= page.size();
      for (size_t k = 0; match && k < unplaced.size(); ++k)
        match = unplaced[k]->pkt_pos == pos && unplaced[k]->pkt_size == page[j + k].size;
      if (match) ++matches, at = j;
    }
    if (matches != 1) return false;
    const AVStream* st = decoder->Stream();
    const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    const int inRate = decoder->Codec()->sample_rate;
    out = av_rescale(page[at].pts, inRate, index->GetTimeScale()) +
          av_rescale_q(start - timeline.origin, st->time_base, AVRational{1, inRate});
    return true;
  }

  // Puts the output on the timeline from the first frame with a timestamp (null: none came, the
  // frames are taken to start at the seek target), and queues the frames held before it.
  void Place(Av::FramePtr timed) {
    const int inRate = decoder->Codec()->sample_rate;
    int64_t held = 0;
    for (const Av::FramePtr& f : unplaced) held += f->nb_samples;
    int64_t indexed = 0;
    if (placeByIndex && IndexedStart(indexed))
      position = av_rescale(indexed, outRate, inRate);
    else if (timed)
      position = av_rescale(FrameStart(timed.get()) - LagAt(FrameStart(timed.get())) - held, outRate, inRate);
    else if (!unplaced.empty() && unplaced.front()->best_effort_timestamp != AV_NOPTS_VALUE)
      position = av_rescale(FrameStart(unplaced.front().get()), outRate, inRate);
    positioned = true;
    while (!unplaced.empty()) {
      ready.push_back(std::move(unplaced.front()));
      unplaced.pop_front();
    }
    if (timed) ready.push_back(std::move(timed));
  }

  ~Impl() {
    av_channel_layout_uninit(&layout);
    av_channel_layout_uninit(&inLayout);
  }

  // The input sample at which a decoded frame starts, counted from time 0.
  int64_t FrameStart(const AVFrame* f) const {
    return timeline.Start(f->best_effort_timestamp, decoder->Stream()->time_base, decoder->Codec()->sample_rate,
                          f->nb_samples);
  }

  // The resampler is built from the first decoded frame and rebuilt whenever a frame's format, rate or
  // layout differs from the one it was built for: some decoders (DTS, TrueHD) know their output only
  // once they have decoded, and may change it within the stream.
  Status PrepareResampler(const AVFrame* f) {
    if (f->format < 0 || f->sample_rate <= 0) return kErrDecoder;
    AVChannelLayout in{};
    if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || f->ch_layout.nb_channels <= 0)
      av_channel_layout_default(&in, f->ch_layout.nb_channels > 0 ? f->ch_layout.nb_channels : channels);
    else
      av_channel_layout_copy(&in, &f->ch_layout);
    if (swr && f->format == inFormat && f->sample_rate == inRate && av_channel_layout_compare(&in, &inLayout) == 0) {
      av_channel_layout_uninit(&in);
      return kOK;
    }
    av_channel_layout_uninit(&inLayout);
    inLayout = in;  // takes the layout over
    inFormat = f->format;
    inRate = f->sample_rate;
    // The output keeps the track's channels whatever the frames carry.
    AVChannelLayout out{};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
      av_channel_layout_default(&out, channels);
    else
      av_channel_layout_copy(&out, &layout);
    SwrContext* raw = nullptr;
    int err =
        swr_alloc_set_opts2(&raw, &out, outFormat, outRate, &inLayout, AVSampleFormat(inFormat), inRate, 0, nullptr);
    av_channel_layout_uninit(&out);
    swr.reset(raw);
    if (err >= 0 && swr) err = swr_init(swr.get());
    if (err < 0 || !swr) {
      Av::LogError("setting up the resampler", err < 0 ? err : AVERROR(ENOMEM));
      swr.reset();
      return kErrUnsupported;
    }
    return kOK;
  }

  int64_t Length() const {
    const AVStream* st = decoder->Stream();
    const int rate = decoder->Codec()->sample_rate > 0 ? decoder->Codec()->sample_rate : outRate;
    // Frames dated at another length than they last end where the last one's decoded samples do.
    MediaIndexEntry last;
    if (timeline.datedStep > 0 && source.index && source.IndexingFinished() && source.index->GetCount() > 0 &&
        source.index->GetEntry(source.index->GetCount() - 1, last))
      return av_rescale(timeline.Decoded(DatedStart(last)) + timeline.frameLength, outRate, rate);
    if (source.indexedLength) return av_rescale(timeline.End(source.indexedLength()), outRate, rate);
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
      return av_rescale_q(st->duration, st->time_base, AVRational{1, outRate});
    const AVFormatContext* fmt = decoder->Format();
    if (fmt->duration > 0) return av_rescale(fmt->duration, outRate, AV_TIME_BASE);
    return INT64_MAX;
  }

  // Converts one decoded frame (or the resampler's tail when in is null) into a sample.
  Status Convert(const AVFrame* in, RObject<CAudioSample>& out) {
    if (in) {
      if (Status st = PrepareResampler(in); st != kOK) return st;
    } else if (!swr) {
      return kOK;  // nothing was decoded: no tail
    }
    const int inCount = in ? in->nb_samples : 0;
    const int maxOut = swr_get_out_samples(swr.get(), inCount);
    if (maxOut <= 0) return kOK;
    const size_t frameBytes = size_t(channels) * av_get_bytes_per_sample(outFormat);
    RObject<CBufferDataReference> buf(CBufferDataReference::Allocate(frameBytes * size_t(maxOut)));
    if (!buf) return kErrOutOfMemory;
    uint8_t* dst = buf->Data();
    int n =
        swr_convert(swr.get(), &dst, maxOut, in ? const_cast<const uint8_t**>(in->extended_data) : nullptr, inCount);
    if (n < 0) return kErrFailed;
    // An overlap with what came before is cut from the front and takes no time.
    uint8_t* kept = dst;
    if (cutNext > 0) {
      const int c = int(std::min<int64_t>(n, cutNext));
      cutNext -= c;
      n -= c;
      kept += size_t(c) * frameBytes;
    }
    int64_t first = position;
    position += n;
    const bool cut = end >= 0 && position > end;
    if (cut) n = int(std::max<int64_t>(0, end - first));
    int skip = 0;
    if (dropUntil > first) skip = int(std::min<int64_t>(n, dropUntil - first));
    if (n - skip <= 0) return kOK;
    RObject<CBufferDataReference> view = buf;
    if (skip > 0 || cut || kept != dst) {
      // A second reference over the kept part, sharing the allocation.
      buf->Acquire();
      std::shared_ptr<void> keeper(static_cast<void*>(buf.get()), [](void* p) { static_cast<CObject*>(p)->Release(); });
      view.Adopt(
          new CBufferDataReference(std::move(keeper), kept + size_t(skip) * frameBytes, size_t(n - skip) * frameBytes));
      if (!view) return kErrOutOfMemory;
    }
    RObject<CAudioSample> s(new CAudioSample());
    if (!s) return kErrOutOfMemory;
    s->SetTime(first + skip);
    s->SetDuration(n - skip);
    s->SetPackets(n - skip);
    s->SetDataReference(view.get());
    out = s;
    return kOK;
  }
};

CAssetAudioDecompressor::CAssetAudioDecompressor() noexcept : CAssetAudioReader(kType) {}
CAssetAudioDecompressor::~CAssetAudioDecompressor() = default;

CAssetAudioDecompressor* CAssetAudioDecompressor::Create(const Av::TrackSource& source, uint32_t format,
                                                         int32_t sampleRate) {
  try {
    const AVSampleFormat outFormat = Av::SampleFormatFromCode(format);
    if (outFormat == AV_SAMPLE_FMT_NONE || sampleRate < 0 || sampleRate > 768000) return nullptr;
    RObject<CAssetAudioDecompressor> r(new CAssetAudioDecompressor());
    if (!r) return nullptr;
    r->impl_ = std::make_unique<Impl>();
    Impl& m = *r->impl_;
    m.source = source;
    m.decoder = std::make_unique<Av::StreamDecoder>();
    if (m.decoder->Open(source.path.c_str(), source.streamIndex, false) != kOK) return nullptr;
    const AVCodecContext* c = m.decoder->Codec();
    if (c->codec_type != AVMEDIA_TYPE_AUDIO || c->sample_rate <= 0 || c->ch_layout.nb_channels <= 0) return nullptr;
    m.code = format;
    m.outFormat = outFormat;
    m.outRate = sampleRate > 0 ? sampleRate : c->sample_rate;
    m.frame = Av::NewFrame();
    if (!m.frame) return nullptr;
    m.pending = m.timeline.Find(*m.decoder, m.frame.get());
    m.ogg = std::strcmp(m.decoder->Format()->iformat->name, "ogg") == 0;
    m.FindDatedStep();
    // The output has the track's channels: as many as its indexer counts (which may be more than the
    // decoder knows when it opens: DTS in MP4 opens as 2 channels and decodes 6), laid out as the first
    // frame is, else as the decoder opened, else in the count's default order.
    const AVChannelLayout& opened = c->ch_layout;
    const AVChannelLayout* decoded = m.pending ? &m.frame->ch_layout : nullptr;
    m.channels = source.channels > 0                   ? source.channels
                 : decoded && decoded->nb_channels > 0 ? decoded->nb_channels
                                                       : opened.nb_channels;
    if (decoded && decoded->nb_channels == m.channels)
      av_channel_layout_copy(&m.layout, decoded);
    else if (opened.nb_channels == m.channels)
      av_channel_layout_copy(&m.layout, &opened);
    else
      av_channel_layout_default(&m.layout, m.channels);
    RObject<CAudioProperties> p(new CAudioProperties());
    if (!p) return nullptr;
    p->SetFormat(format);
    p->SetSampleRate(m.outRate);
    p->SetChannels(m.channels);
    p->SetBitsPerSample(Av::BitsOfCode(format));
    p->SetBytesPerFrame(m.channels * Av::BytesInMemory(format));
    p->SetBytesPerPacket(m.channels * Av::BytesInMemory(format));
    p->SetDuration(m.Length());
    for (int ch = 0; ch < m.channels && source.channelLabel; ++ch) p->SetChannelLabel(ch, source.channelLabel(ch));
    m.props = p;
    // Two ticks of the container's clock, and at least 10 ms: less than any lost frame, more than a
    // muxer's rounding or the jitter of a broadcast's clock, which playback must not hear as clicks.
    const AVRational tb = m.decoder->Stream()->time_base;
    m.tolerance = std::max<int64_t>(m.outRate / 100, 2 * av_rescale_rnd(m.outRate, tb.num, tb.den, AV_ROUND_UP));
    if (std::strncmp(m.decoder->Format()->iformat->name, "mov,", 4) == 0 && m.Length() != INT64_MAX) m.end = m.Length();
    return r.Detach();
  } catch (...) {
    return nullptr;
  }
}

Status CAssetAudioDecompressor::OnBegin() { return kOK; }

Status CAssetAudioDecompressor::OnEnd() { return kOK; }

Status CAssetAudioDecompressor::OnSeek(int64_t time, bool) {
  Impl& m = *impl_;
  if (time >= m.Length()) return EndStatus(m.source.IndexingFinished());
  const AVStream* st = m.decoder->Stream();
  const int inRate = m.decoder->Codec()->sample_rate;
  const int64_t preroll = kPrerollFrames + 4 * std::max(0, st->codecpar->seek_preroll);
  const int64_t from = av_rescale(time, inRate, m.outRate) - preroll;
  m.placeByIndex = m.ogg && from > 0;
  m.BuildLags();
  if (from <= 0) {
    // Near the start the decode begins as a decode from the start does, with a fresh decoder: a
    // flushed one keeps state a fresh one has not (AAC's window shapes) and drops no priming.
    auto fresh = std::make_unique<Av::StreamDecoder>();
    if (fresh->Open(m.source.path.c_str(), m.source.streamIndex, false) == kOK &&
        fresh->Codec()->sample_rate == inRate) {
      m.decoder = std::move(fresh);
    } else {
      m.decoder->SeekTo(INT64_MIN, true);
    }
  } else {
    m.decoder->SeekTo(m.timeline.origin + av_rescale_q(m.timeline.Dated(from), AVRational{1, inRate}, st->time_base));
  }
  m.swr.reset();  // samples held from before the seek must not come out after it
  m.pending = false;
  m.unplaced.clear();
  m.ready.clear();
  m.dropUntil = time;
  m.positioned = false;
  m.flushed = false;
  m.position = time;
  m.silence = m.cutNext = 0;
  return kOK;
}

int64_t CAssetAudioDecompressor::GetNextPosition() const { return impl_->position; }
int64_t CAssetAudioDecompressor::GetEndTime() const { return impl_->Length(); }
int64_t CAssetAudioDecompressor::GetIndexedLength() const { return impl_->Length(); }
int64_t CAssetAudioDecompressor::GetIndexedSampleCount() const { return impl_->Length(); }

Status CAssetAudioDecompressor::OnReadSample(CAudioSample*& out) {
  Impl& m = *impl_;
  for (;;) {
    RObject<CAudioSample> sample;
    Status st = kOK;
    if (m.silence > 0) {
      st = m.Silence(sample);
    } else if (!m.ready.empty()) {
      Av::FramePtr f = std::move(m.ready.front());
      m.ready.pop_front();
      st = m.Convert(f.get(), sample);
    } else {
      if (m.flushed) return kEndOfData;
      st = m.pending ? kOK : m.decoder->Receive(m.frame.get());
      m.pending = false;
      if (st == kEndOfData) {
        if (!m.unplaced.empty()) {
          m.Place(nullptr);  // no timestamp came: they follow the seek target
          continue;
        }
        m.flushed = true;
        st = m.Convert(nullptr, sample);
      } else if (st == kOK) {
        Av::FramePtr f(av_frame_clone(m.frame.get()));
        av_frame_unref(m.frame.get());
        if (!f) return kErrOutOfMemory;
        if (m.positioned) {
          // Ogg's timestamps are the granules' own (and misdated after a seek, see placeByIndex).
          if (!m.ogg) m.Follow(f.get());
          if (m.silence > 0) {
            m.ready.push_front(std::move(f));
            continue;
          }
          st = m.Convert(f.get(), sample);
        } else if (m.placeByIndex) {
          m.unplaced.push_back(std::move(f));
          if (m.unplaced.size() >= kMatchedFrames) m.Place(nullptr);
          continue;
        } else if (f->best_effort_timestamp == AV_NOPTS_VALUE) {
          m.unplaced.push_back(std::move(f));
          if (m.unplaced.size() > kMaxUnplacedFrames) m.Place(nullptr);
          continue;
        } else {
          m.Place(std::move(f));
          continue;
        }
      }
    }
    if (st != kOK) return st;
    if (sample) {
      out = sample.Detach();
      return kOK;
    }
  }
}

CAudioProperties* CAssetAudioDecompressor::GetProperties() const { return AddRef(impl_->props.get()); }

bool CAssetAudioDecompressor::IsType(uint32_t type) const noexcept {
  return type == kType || CAssetAudioReader::IsType(type);
}

}  // namespace Quillmarsh::Mox
