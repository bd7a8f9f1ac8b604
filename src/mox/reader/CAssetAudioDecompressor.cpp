#include "mox/reader/CAssetAudioDecompressor.h"

#include <algorithm>
#include <cstring>

#include "mox/internal/AvStatus.h"
#include "mox/internal/BufferPool.h"
#include "mox/internal/PcmCodes.h"
#include "mox/internal/StreamDecoder.h"
#include "mox/internal/TrackClock.h"
#include "mox/internal/TrackSource.h"
#include "mox/sample/CBufferDataReference.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace Quillmarsh::Mox {

namespace {
// Input frames decoded before a seek target so that transform codecs (AAC, AC-3) have converged.
constexpr int64_t kPrerollFrames = 4096;
}  // namespace

struct CAssetAudioDecompressor::Impl {
  Av::TrackSource source;
  Av::StreamDecoder decoder;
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
  int64_t position = 0;     // output frame of the next converted sample
  int64_t dropUntil = -1;   // output frames before this are discarded (after a seek)
  bool positioned = false;  // position follows the timestamps of the next decoded frame
  bool flushed = false;     // the resampler has been drained at the end

  ~Impl() {
    av_channel_layout_uninit(&layout);
    av_channel_layout_uninit(&inLayout);
  }

  int64_t InputStart() const {
    const AVStream* st = decoder.Stream();
    return st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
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
    const AVStream* st = decoder.Stream();
    const int rate = decoder.Codec()->sample_rate > 0 ? decoder.Codec()->sample_rate : outRate;
    if (source.indexedLength) return av_rescale(source.indexedLength(), outRate, rate);
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
      return av_rescale_q(st->duration, st->time_base, AVRational{1, outRate});
    const AVFormatContext* fmt = decoder.Format();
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
    int64_t first = position;
    position += n;
    int skip = 0;
    if (dropUntil > first) skip = int(std::min<int64_t>(n, dropUntil - first));
    if (n - skip <= 0) return kOK;
    RObject<CBufferDataReference> view = buf;
    if (skip > 0) {
      // A second reference over the kept part, sharing the allocation.
      buf->Acquire();
      std::shared_ptr<void> keeper(static_cast<void*>(buf.get()), [](void* p) { static_cast<CObject*>(p)->Release(); });
      view.Adopt(
          new CBufferDataReference(std::move(keeper), dst + size_t(skip) * frameBytes, size_t(n - skip) * frameBytes));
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
    if (m.decoder.Open(source.path.c_str(), source.streamIndex, false) != kOK) return nullptr;
    const AVCodecContext* c = m.decoder.Codec();
    if (c->codec_type != AVMEDIA_TYPE_AUDIO || c->sample_rate <= 0 || c->ch_layout.nb_channels <= 0) return nullptr;
    m.code = format;
    m.outFormat = outFormat;
    m.outRate = sampleRate > 0 ? sampleRate : c->sample_rate;
    m.channels = c->ch_layout.nb_channels;
    av_channel_layout_copy(&m.layout, &c->ch_layout);
    m.frame = Av::NewFrame();
    if (!m.frame) return nullptr;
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
  const AVStream* st = m.decoder.Stream();
  const int inRate = m.decoder.Codec()->sample_rate;
  const int64_t from = std::max<int64_t>(0, av_rescale(time, inRate, m.outRate) - kPrerollFrames);
  m.decoder.SeekTo(m.InputStart() + av_rescale_q(from, AVRational{1, inRate}, st->time_base), from == 0);
  m.swr.reset();  // samples held from before the seek must not come out after it
  m.dropUntil = time;
  m.positioned = false;
  m.flushed = false;
  m.position = time;
  return kOK;
}

int64_t CAssetAudioDecompressor::GetNextPosition() const { return impl_->position; }
int64_t CAssetAudioDecompressor::GetEndTime() const { return impl_->Length(); }
int64_t CAssetAudioDecompressor::GetIndexedLength() const { return impl_->Length(); }
int64_t CAssetAudioDecompressor::GetIndexedSampleCount() const { return impl_->Length(); }

Status CAssetAudioDecompressor::OnReadSample(CAudioSample*& out) {
  Impl& m = *impl_;
  for (;;) {
    if (m.flushed) return kEndOfData;
    Status st = m.decoder.Receive(m.frame.get());
    RObject<CAudioSample> sample;
    if (st == kEndOfData) {
      m.flushed = true;
      st = m.Convert(nullptr, sample);
    } else if (st == kOK) {
      if (!m.positioned) {
        // The first frame after a seek places the output on the timeline.
        const int64_t pts = m.frame->best_effort_timestamp;
        if (pts != AV_NOPTS_VALUE)
          m.position = av_rescale_q(pts - m.InputStart(), m.decoder.Stream()->time_base, AVRational{1, m.outRate});
        m.positioned = true;
      }
      st = m.Convert(m.frame.get(), sample);
      av_frame_unref(m.frame.get());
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
