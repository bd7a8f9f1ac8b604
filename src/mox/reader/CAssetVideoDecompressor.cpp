#include "mox/reader/CAssetVideoDecompressor.h"

#include <algorithm>
#include <deque>

#include "mox/base/CValueList.h"
#include "mox/internal/PictureConverter.h"
#include "mox/internal/StreamCodes.h"
#include "mox/internal/StreamDecoder.h"
#include "mox/internal/TrackClock.h"
#include "mox/internal/TrackSource.h"
#include "mox/time/CTimeCodeMetadata.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace Quillmarsh::Mox {

namespace {
// A forward seek this close to the next frame decodes on instead of seeking (sequential playback).
constexpr int64_t kShortHopFrames = 12;
// Attempts, each starting further back, when the key frame found lies after the target.
constexpr int kSeekAttempts = 8;
// Reading backwards keeps the frames decoded on the way to a target (at most this many, in at most this
// many bytes), so the frames before it come without a new run from the key frame.
constexpr size_t kBehindFrames = 24;
constexpr size_t kBehindBytes = size_t(192) << 20;

struct Decoded {
  Av::FramePtr frame;
  int64_t time = 0;  // track units, on the frame grid
};
}  // namespace

struct CAssetVideoDecompressor::Impl {
  Av::TrackSource source;
  Av::StreamDecoder decoder;
  Av::TrackClock clock;
  Av::PictureConverter converter;
  std::deque<Decoded> queue;   // decoded frames not yet handed out, in presentation order
  std::deque<Decoded> behind;  // backwards: frames before the last target, ascending
  Decoded shown;               // the frame read last: a seek into it gives it again
  size_t behindBytes = 0;
  RObject<CVideoProperties> props;
  RObject<CVideoProperties> track;  // the indexer's description, base of props
  uint32_t format = 0;
  int32_t direction = 1;
  int64_t nextPos = 0;
  int64_t lastDecoded = -1;  // time of the last frame the decoder gave
  bool atEnd = false;        // the decoder drained since the last seek
  bool timeCodes = false;    // samples carry their time code (ReadMetadata)
  bool resync = false;       // turned forward after reading backwards: the decoder stands elsewhere

  int64_t FrameDuration() const { return clock.frameDuration; }

  // The decoder's picture format; some decoders learn it from the first picture only, which is then
  // decoded now and kept queued.
  AVPixelFormat SourceFormat() {
    AVPixelFormat pf = AVPixelFormat(decoder.Codec()->pix_fmt);
    if (pf == AV_PIX_FMT_NONE) pf = AVPixelFormat(decoder.Stream()->codecpar->format);
    if (pf == AV_PIX_FMT_NONE && queue.empty() && lastDecoded < 0) {
      Decoded d;
      if (DecodeOne(d) == kOK) {
        pf = AVPixelFormat(d.frame->format);
        queue.push_back(std::move(d));
      }
    }
    return pf;
  }

  void KeepBehind(Decoded&& d) {
    const AVFrame* f = d.frame.get();
    const int bytes = av_image_get_buffer_size(AVPixelFormat(f->format), f->width, f->height, 1);
    behindBytes += size_t(bytes > 0 ? bytes : 0);
    behind.push_back(std::move(d));
    while (behind.size() > kBehindFrames || (behindBytes > kBehindBytes && behind.size() > 1)) DropOldestBehind();
  }
  void DropOldestBehind() {
    const AVFrame* f = behind.front().frame.get();
    const int bytes = av_image_get_buffer_size(AVPixelFormat(f->format), f->width, f->height, 1);
    behindBytes -= std::min(behindBytes, size_t(bytes > 0 ? bytes : 0));
    behind.pop_front();
  }
  void ClearBehind() {
    behind.clear();
    behindBytes = 0;
  }
  // Backwards: a kept frame that contains t becomes the next one read (the later ones go).
  bool TakeBehind(int64_t t) {
    const int64_t fd = FrameDuration();
    for (size_t i = behind.size(); i-- > 0;) {
      if (behind[i].time > t) continue;
      if (t >= behind[i].time + fd) return false;
      queue.clear();
      queue.push_back(std::move(behind[i]));
      while (behind.size() > i) behind.pop_back();
      behindBytes = 0;
      for (const Decoded& d : behind) {
        const int bytes = av_image_get_buffer_size(AVPixelFormat(d.frame->format), d.frame->width, d.frame->height, 1);
        behindBytes += size_t(bytes > 0 ? bytes : 0);
      }
      nextPos = queue.front().time;
      return true;
    }
    return false;
  }

  int64_t EndTime() const {
    if (source.indexedLength) return source.indexedLength();
    const AVStream* st = decoder.Stream();
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
      return clock.Snap(clock.ToUnits(st->start_time != AV_NOPTS_VALUE ? st->start_time + st->duration : st->duration));
    if (st->nb_frames > 0) return st->nb_frames * clock.frameDuration;
    const AVFormatContext* fmt = decoder.Format();
    if (fmt->duration > 0) return av_rescale(fmt->duration, clock.scale, AV_TIME_BASE);
    return INT64_MAX;
  }
  bool IndexingFinished() const { return source.IndexingFinished(); }

  // Next decoded frame with its grid time.
  Status DecodeOne(Decoded& out) {
    Av::FramePtr frame = Av::NewFrame();
    if (!frame) return kErrOutOfMemory;
    Status st = decoder.Receive(frame.get());
    if (st != kOK) {
      if (st == kEndOfData) atEnd = true;
      return st;
    }
    int64_t pts = frame->best_effort_timestamp;
    int64_t t = pts != AV_NOPTS_VALUE ? clock.Snap(clock.ToUnits(pts)) : lastDecoded + FrameDuration();
    if (lastDecoded >= 0 && t <= lastDecoded && pts == AV_NOPTS_VALUE) t = lastDecoded + FrameDuration();
    lastDecoded = t;
    out.frame = std::move(frame);
    out.time = t;
    return kOK;
  }

  // Decodes forward until the frame containing t is at the queue front. tooLate: the first frame
  // decoded already lies after t.
  Status DecodeTo(int64_t t, bool& tooLate) {
    tooLate = false;
    Decoded candidate;
    bool first = true;
    for (;;) {
      Decoded d;
      Status st = DecodeOne(d);
      if (st == kEndOfData) {
        if (candidate.frame) {
          nextPos = candidate.time;
          queue.push_back(std::move(candidate));
          return kOK;
        }
        return kEndOfData;
      }
      if (st != kOK) return st;
      if (first && d.time > t) {
        tooLate = true;
        queue.push_back(std::move(d));
        nextPos = queue.front().time;
        return kOK;
      }
      first = false;
      if (d.time + FrameDuration() <= t) {
        if (direction < 0 && candidate.frame) KeepBehind(std::move(candidate));
        candidate = std::move(d);  // the older candidate is dropped (or kept behind)
        continue;
      }
      if (d.time > t && candidate.frame) {
        // t lies in a gap between frames: the earlier frame covers it.
        queue.push_back(std::move(candidate));
      } else if (direction < 0 && candidate.frame) {
        KeepBehind(std::move(candidate));  // the frame read right after this one
      }
      queue.push_back(std::move(d));
      nextPos = queue.front().time;
      return kOK;
    }
  }

  // The frame just read holds t (the player seeks to the frame on screen): it is read again.
  bool TakeShown(int64_t t) {
    if (!shown.frame || t < shown.time) return false;
    int64_t end = shown.time + FrameDuration();
    if (!queue.empty() && queue.front().time > shown.time) end = std::min(end, queue.front().time);
    if (t >= end) return false;
    Decoded again;
    again.frame.reset(av_frame_clone(shown.frame.get()));
    if (!again.frame) return false;
    again.time = shown.time;
    if (!queue.empty() && queue.front().time < shown.time) queue.clear();  // backwards: an earlier frame
    queue.push_front(std::move(again));
    nextPos = shown.time;
    return true;
  }

  Status SeekExact(int64_t t) {
    const int64_t fd = FrameDuration();
    if (!queue.empty() && queue.front().time <= t && t < queue.front().time + fd) {
      nextPos = queue.front().time;
      return kOK;
    }
    if (TakeShown(t)) return kOK;
    if (direction < 0 && TakeBehind(t)) return kOK;
    // Reading on: decode forward from where the decoder stands.
    if (!atEnd && lastDecoded >= 0 && t > lastDecoded && t < lastDecoded + kShortHopFrames * fd) {
      while (!queue.empty() && queue.front().time + fd <= t) queue.pop_front();
      if (!queue.empty()) {
        nextPos = queue.front().time;
        return kOK;
      }
      bool tooLate = false;
      return DecodeTo(t, tooLate);
    }
    queue.clear();
    int64_t backoff = 0;
    Status st = kOK;
    for (int attempt = 0; attempt < kSeekAttempts; ++attempt) {
      const int64_t from = t - backoff > 0 ? t - backoff : 0;
      queue.clear();
      ClearBehind();
      lastDecoded = -1;
      atEnd = false;
      decoder.SeekTo(clock.ToPts(from), from == 0);
      // Backwards, the frames just before the target are wanted too (they are read next).
      const int64_t wanted = direction < 0 ? t - int64_t(kBehindFrames) * fd : t;
      decoder.SetDroppable([this, wanted, fd](int64_t pts) { return clock.Snap(clock.ToUnits(pts)) + fd <= wanted; });
      bool tooLate = false;
      st = DecodeTo(t, tooLate);
      decoder.SetDroppable(nullptr);
      // Landing at the end with nothing decoded also means the demuxer's seek overshot.
      if (st == kEndOfData && from > 0)
        tooLate = true;
      else if (st != kOK || !tooLate || from == 0)
        break;
      // The key frame found lies after the target (open GOP, coarse index): start further back.
      backoff = backoff ? backoff * 2 : (clock.scale > fd ? clock.scale : fd);
    }
    decoder.Codec()->skip_frame = AVDISCARD_DEFAULT;
    return st;
  }

  void BuildProperties(uint32_t code) {
    const AVCodecParameters* par = decoder.Stream()->codecpar;
    RObject<CVideoProperties> p(track ? new CVideoProperties(track.get()) : new CVideoProperties());
    if (!p) return;
    p->SetWidth(par->width);
    p->SetHeight(par->height);
    p->SetTimeScale(clock.scale);
    p->SetFrameDuration(clock.frameDuration);
    if (!track || !p->GetFrameRate().IsValid())
      p->SetFrameRate(Rational<long>{long(clock.scale), long(clock.frameDuration)});
    p->SetFormat(code);
    p->SetStride(Av::ContiguousLayout(code, par->width, par->height).stride[0]);
    p->SetDuration(EndTime());
    if (track) {
      props = p;
      return;
    }
    p->SetFieldOrder(Av::FieldOrderCode(par->field_order));
    p->SetPixelAspectRatio(Av::PixelAspectRatio(par->sample_aspect_ratio));
    props = p;
  }
};

CAssetVideoDecompressor::CAssetVideoDecompressor() noexcept : CAssetVideoReader(kType) {}
CAssetVideoDecompressor::~CAssetVideoDecompressor() = default;

CAssetVideoDecompressor* CAssetVideoDecompressor::Create(const Av::TrackSource& source, const CVideoProperties* track) {
  try {
    RObject<CAssetVideoDecompressor> r(new CAssetVideoDecompressor());
    if (!r) return nullptr;
    r->impl_ = std::make_unique<Impl>();
    Impl& m = *r->impl_;
    m.source = source;
    if (track) m.track.Adopt(new CVideoProperties(track));
    if (m.decoder.Open(source.path.c_str(), source.streamIndex, true) != kOK) return nullptr;
    if (m.decoder.Stream()->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) return nullptr;
    m.clock.Init(m.decoder.Stream(), source.timeScale, source.frameDuration, true);
    CAssetVideoDecompressor* out = r.get();
    out->Acquire();
    return out;
  } catch (...) {
    return nullptr;
  }
}

CValueList<unsigned>* CAssetVideoDecompressor::GetOutputFormats() const {
  RObject<CValueList<unsigned>> list(new CValueList<unsigned>());
  if (!list) return nullptr;
  const AVPixelFormat pf = impl_->SourceFormat();
  const uint32_t native = Av::CodeFromPixelFormat(pf);
  if (native) list->Add(native);
  if (native == FourCC("I420")) list->Add(FourCC("YV12"));
  list->Add(FourCC("BGRA"));
  CValueList<unsigned>* out = list.get();
  out->Acquire();
  return out;
}

Status CAssetVideoDecompressor::SetOutputFormat(uint32_t fourcc) {
  if (Av::PixelFormatFromCode(fourcc) == AV_PIX_FMT_NONE) return kErrUnsupported;
  impl_->format = fourcc;
  if (impl_->props) impl_->BuildProperties(fourcc);
  return kOK;
}

Status CAssetVideoDecompressor::ReadMetadata(int32_t) {
  impl_->timeCodes = static_cast<bool>(impl_->source.timeCodeAt);
  return kOK;
}

bool CAssetVideoDecompressor::HasAlpha() const {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(impl_->SourceFormat());
  return d && (d->flags & AV_PIX_FMT_FLAG_ALPHA);
}

Status CAssetVideoDecompressor::SetSurfacePool(CGraphicsSurfacePool* pool) {
  impl_->converter.SetSurfacePool(pool);
  return kOK;
}

uint32_t CAssetVideoDecompressor::ChosenFormat() const {
  if (impl_->format) return impl_->format;
  RObject<CValueList<unsigned>> formats(GetOutputFormats());
  return formats && formats->GetHead() ? formats->GetHead()->value->Get() : FourCC("BGRA");
}

Status CAssetVideoDecompressor::OnBegin() {
  Impl& m = *impl_;
  m.format = ChosenFormat();
  m.BuildProperties(m.format);
  if (!m.props) return kErrOutOfMemory;
  return kOK;
}

Status CAssetVideoDecompressor::OnEnd() {
  impl_->queue.clear();
  impl_->shown = {};
  impl_->ClearBehind();
  return kOK;
}

Status CAssetVideoDecompressor::OnSeek(int64_t time, bool) {
  Impl& m = *impl_;
  m.resync = false;
  const int64_t end = m.EndTime();
  if (time >= end) return EndStatus(m.IndexingFinished());
  return m.SeekExact(time);
}

int64_t CAssetVideoDecompressor::GetNextPosition() const { return impl_->nextPos; }
int64_t CAssetVideoDecompressor::GetEndTime() const { return impl_->EndTime(); }
int64_t CAssetVideoDecompressor::GetIndexedLength() const { return impl_->EndTime(); }

Status CAssetVideoDecompressor::OnReadSample(CVideoSample*& out) {
  Impl& m = *impl_;
  const int64_t fd = m.FrameDuration();
  if (m.direction < 0 || m.resync) {
    if (m.nextPos < 0) return kEndOfData;
    Status st = m.SeekExact(m.nextPos);
    if (st != kOK) return st;
    m.resync = false;
  }
  if (m.queue.empty()) {
    Decoded d;
    Status st = m.DecodeOne(d);
    if (st != kOK) return st;
    m.queue.push_back(std::move(d));
  }
  Decoded& d = m.queue.front();
  if (!m.IndexingFinished() && d.time >= m.EndTime()) return kNotYetAvailable;
  CPixelDataReference* ref = nullptr;
  Status st = m.converter.ToReference(d.frame.get(), m.format, 0, 0, ref);
  // A full surface pool: the frame stays first in line for the next read.
  if (st == kNotYetAvailable) return st;
  const int64_t time = d.time;
  m.shown = std::move(d);
  m.queue.pop_front();
  if (st != kOK) return st;
  RObject<CPixelDataReference> held(ref);
  RObject<CVideoSample> sample(new CVideoSample());
  if (!sample) return kErrOutOfMemory;
  sample->SetTime(time);
  sample->SetDuration(int32_t(fd));
  sample->SetFrameNumber(int32_t(time / fd));
  sample->SetDataReference(ref);
  CTimeCode code;
  if (m.timeCodes && m.source.timeCodeAt(time, code) == kOK) {
    RObject<CTimeCodeMetadata> metadata(new CTimeCodeMetadata(code));
    sample->SetMetadata(metadata.get());
  }
  m.nextPos = m.direction < 0 ? time - fd : time + fd;
  out = sample.get();
  out->Acquire();
  return kOK;
}

CVideoProperties* CAssetVideoDecompressor::GetProperties() const {
  // Before Begin: what Begin will give, in the format it will choose (callers compare the picture
  // size with their writer's before they start).
  if (!impl_->props) impl_->BuildProperties(ChosenFormat());
  CVideoProperties* p = impl_->props.get();
  if (p) p->Acquire();
  return p;
}

Status CAssetVideoDecompressor::SetDirection(int32_t direction) {
  if (direction != 1 && direction != -1) return kErrInvalidArg;
  if (direction > 0 && impl_->direction < 0) impl_->resync = true;
  impl_->direction = direction;
  if (direction > 0) impl_->ClearBehind();
  return kOK;
}

bool CAssetVideoDecompressor::IsType(uint32_t type) const noexcept {
  return type == kType || CAssetVideoReader::IsType(type);
}

}  // namespace Quillmarsh::Mox
