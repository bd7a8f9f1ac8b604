#include "mox/reader/CAssetVideoDecompressor.h"

#include <algorithm>
#include <array>
#include <deque>

#include "mox/base/CValueList.h"
#include "mox/internal/BackStepPrefetcher.h"
#include "mox/internal/DecodedFrame.h"
#include "mox/internal/PictureAhead.h"
#include "mox/internal/PictureConverter.h"
#include "mox/internal/SharedPicture.h"
#include "mox/internal/StreamCodes.h"
#include "mox/internal/StreamDecoder.h"
#include "mox/internal/TrackClock.h"
#include "mox/internal/TrackSource.h"
#include "mox/internal/VideoTiming.h"
#include "mox/reader/MediaIndex.h"
#include "mox/time/CTimeCodeMetadata.h"

extern "C" {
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
// When reading backwards comes this close to the first kept frame, the frames before it are decoded on
// a worker (at most this many, within what the kept ones leave of the bytes), so no step waits for a
// run from the key frame.
constexpr size_t kPrefetchLead = kBehindFrames;
constexpr size_t kPrefetchFrames = 48;
// Index entries at the end of a track looked at for a picture a drained decode did not give.
constexpr size_t kLastEntries = 64;

using Decoded = Av::DecodedFrame;
}  // namespace

struct CAssetVideoDecompressor::Impl {
  Av::TrackSource source;
  Av::StreamDecoder decoder;
  Av::TrackClock clock;
  Av::PictureConverter converter;
  // Reading on, the next picture converts on its own thread while the decoder gives the one after;
  // declared after the converter it uses, so that it stops first.
  Av::PictureAhead ahead;
  int sequentialReads = 0;     // forward reads since the last seek: the second on converts ahead
  std::deque<Decoded> queue;   // decoded frames not yet handed out, in presentation order
  std::deque<Decoded> behind;  // backwards: frames before the last target, ascending
  Decoded shown;               // the frame read last: a seek into it gives it again
  size_t behindBytes = 0;
  RObject<CVideoProperties> props;
  RObject<CVideoProperties> track;  // the indexer's description, base of props
  uint32_t format = 0;
  int32_t direction = 1;
  int64_t nextPos = 0;
  Av::DecodePosition where;                          // of the decoder: the last frame it gave, whether it drained
  std::unique_ptr<Av::BackStepPrefetcher> prefetch;  // made when first reading backwards
  bool timeCodes = false;                            // samples carry their time code (ReadMetadata)
  bool resync = false;        // turned forward after reading backwards: the decoder stands elsewhere
  bool matrixApplied = true;  // pictures come turned as the track's display matrix shows them
  bool seekedRun = false;     // the decoder started at a key frame a seek found, not at the start
  int64_t recovered = -1;     // the lost picture decoded again since the last seek (RecoverLostEnd)

  // How the pictures handed out are turned from the stored ones.
  DisplayOrientation Turn() const {
    return matrixApplied && track ? track->GetDisplayOrientation() : DisplayOrientation();
  }

  int64_t FrameDuration() const { return clock.frameDuration; }

  // The decoder's picture format; some decoders learn it from the first picture only, which is then
  // decoded now and kept queued.
  AVPixelFormat SourceFormat() {
    AVPixelFormat pf = AVPixelFormat(decoder.Codec()->pix_fmt);
    if (pf == AV_PIX_FMT_NONE) pf = AVPixelFormat(decoder.Stream()->codecpar->format);
    if (pf == AV_PIX_FMT_NONE && queue.empty() && where.lastDecoded < 0) {
      Decoded d;
      if (DecodeOne(d) == kOK) {
        pf = AVPixelFormat(d.frame->format);
        queue.push_back(std::move(d));
      }
    }
    return pf;
  }

  void KeepBehind(Decoded&& d) {
    behindBytes += Av::PictureBytes(d.frame.get());
    behind.push_back(std::move(d));
    while (behind.size() > kBehindFrames || (behindBytes > kBehindBytes && behind.size() > 1)) DropOldestBehind();
  }
  void DropOldestBehind() {
    behindBytes -= std::min(behindBytes, Av::PictureBytes(behind.front().frame.get()));
    behind.pop_front();
  }
  void ClearBehind() {
    behind.clear();
    behindBytes = 0;
  }
  // Backwards: a kept frame that holds t becomes the next one read (the later ones go). A kept frame
  // ends where the next kept one starts; the last where the frame read after it starts.
  bool TakeBehind(int64_t t) {
    for (size_t i = behind.size(); i-- > 0;) {
      if (behind[i].time > t) continue;
      const int64_t end = i + 1 < behind.size()                        ? behind[i + 1].time
                          : shown.frame && shown.time > behind[i].time ? shown.time
                                                                       : behind[i].time + FrameDuration();
      if (t >= end) return false;
      queue.clear();
      queue.push_back(std::move(behind[i]));
      while (behind.size() > i) behind.pop_back();
      behindBytes = 0;
      for (const Decoded& d : behind) behindBytes += Av::PictureBytes(d.frame.get());
      nextPos = queue.front().time;
      return true;
    }
    return false;
  }

  // Backwards: where the kept frames start (the frame read last when none is kept; -1: nothing read).
  int64_t KeptStart() const { return !behind.empty() ? behind.front().time : shown.frame ? shown.time : -1; }
  // Backwards, near the first kept frame: the frames before it are decoded on the worker.
  void PrefetchBefore() {
    const int64_t start = KeptStart();
    if (start <= 0 || behind.size() > kPrefetchLead) return;
    if (!prefetch) prefetch = std::make_unique<Av::BackStepPrefetcher>(source.path, source.streamIndex, clock);
    if (prefetch->Requested() == start) return;
    const size_t left = kBehindBytes - std::min(kBehindBytes, behindBytes);
    prefetch->Request(start, left, kPrefetchFrames);
  }
  // Backwards past the first kept frame: the worker's frames before it join the kept ones (the oldest
  // go beyond the byte bound) and one holding t is taken.
  bool TakePrefetched(int64_t t) {
    const int64_t start = KeptStart();
    if (!prefetch || start < 0 || t >= start) return false;
    std::deque<Decoded> stretch;
    if (!prefetch->Take(start, stretch) || t < stretch.front().time) return false;
    for (auto it = stretch.rbegin(); it != stretch.rend(); ++it) {
      behindBytes += Av::PictureBytes(it->frame.get());
      behind.push_front(std::move(*it));
    }
    while (behindBytes > kBehindBytes && behind.size() > 1) DropOldestBehind();
    return TakeBehind(t);
  }
  void CancelPrefetch() {
    if (prefetch) prefetch->Cancel();
  }

  int64_t EndTime() const {
    if (source.indexedLength) return source.indexedLength();
    const AVStream* st = decoder.Stream();
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
      return clock.ToUnits(st->start_time != AV_NOPTS_VALUE ? st->start_time + st->duration : st->duration);
    if (st->nb_frames > 0) return st->nb_frames * clock.frameDuration;
    const AVFormatContext* fmt = decoder.Format();
    if (fmt->duration > 0) return av_rescale(fmt->duration, clock.scale, AV_TIME_BASE);
    return INT64_MAX;
  }
  bool IndexingFinished() const { return source.IndexingFinished(); }

  Status DecodeOne(Decoded& out) { return Av::DecodeNextFrame(decoder, clock, where, out); }

  // Decodes forward until the frame holding t (the last one starting at or before it) is at the queue
  // front, followed by the frame after it when there is one: frames end where the next one starts.
  // from: a decoded frame at or before t to go on from. tooLate: the first frame decoded already lies
  // after t.
  Status DecodeTo(int64_t t, bool& tooLate, Decoded from = {}) {
    tooLate = false;
    Decoded candidate = std::move(from);
    bool first = !candidate.frame;
    for (;;) {
      Decoded d;
      Status st = DecodeOne(d);
      if (st == kEndOfData) {
        if (!candidate.frame) return kEndOfData;
        nextPos = candidate.time;
        queue.push_back(std::move(candidate));
        return kOK;
      }
      if (st != kOK) return st;
      if (first && d.time > t) {
        tooLate = true;
        queue.push_back(std::move(d));
        nextPos = queue.front().time;
        return kOK;
      }
      first = false;
      if (d.time <= t) {
        if (direction < 0 && candidate.frame) KeepBehind(std::move(candidate));
        candidate = std::move(d);  // the older candidate is dropped (or kept behind)
        continue;
      }
      queue.push_back(std::move(candidate));
      queue.push_back(std::move(d));
      nextPos = queue.front().time;
      return kOK;
    }
  }

  // A frame ends where the next one starts: decodes that one when the decoder stands right after the
  // frame at time (it gave nothing since) and nothing is queued after it. False when the end is not
  // known that way.
  bool DecodeNextAfter(int64_t time) {
    if (where.atEnd || where.lastDecoded != time) return false;
    Decoded d;
    if (DecodeOne(d) != kOK) return where.atEnd;  // at the end: the frame lasts to the end of the track
    queue.push_back(std::move(d));
    return true;
  }

  // The queue front holds t: it starts at or before t and the frame after it starts after t.
  bool FrontHolds(int64_t t) {
    if (queue.empty() || t < queue.front().time) return false;
    if (queue.size() < 2 && !DecodeNextAfter(queue.front().time)) return t < queue.front().time + FrameDuration();
    return queue.size() < 2 || t < queue[1].time;
  }

  // The frame just read holds t (the player seeks to the frame on screen): it is read again.
  bool TakeShown(int64_t t) {
    if (!shown.frame || t < shown.time) return false;
    const bool known = queue.empty() && !resync && DecodeNextAfter(shown.time);
    int64_t end = shown.time + FrameDuration();
    if (!queue.empty() && queue.front().time > shown.time)
      end = queue.front().time;
    else if (known)
      end = INT64_MAX;  // the last frame of the track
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

  // After a decode that drained: the index lists a picture later than the one found for t and at or
  // before t (only the stream's last pictures are looked at: where the drain ends).
  bool LostBefore(int64_t t) const {
    const MediaIndex* index = source.index.get();
    // Decode times (AVI) name no picture's own time.
    if (!index || queue.empty() || decoder.DecodeTimesOnly()) return false;
    const int64_t found = queue.front().time;
    const size_t count = index->GetCount();
    MediaIndexEntry e;
    for (size_t i = count, n = 0; i-- > 0 && n < kLastEntries && index->GetEntry(i, e); ++n)
      if (e.pts > found && e.pts <= t) return true;
    return false;
  }

  // The earliest picture the index lists after `after` among the stream's last ones: where a drain
  // ends before it.
  bool LostAfter(int64_t after, int64_t& lost) const {
    const MediaIndex* index = source.index.get();
    if (!index || decoder.DecodeTimesOnly()) return false;
    lost = INT64_MAX;
    MediaIndexEntry e;
    for (size_t i = index->GetCount(), n = 0; i-- > 0 && n < kLastEntries && index->GetEntry(i, e); ++n)
      if (e.pts > after) lost = std::min(lost, e.pts);
    return lost != INT64_MAX;
  }

  // Started at an open GOP's key frame, FFmpeg's H.264 decoder drops at the end of the stream the
  // pictures it decoded after that key frame but before it gave it out (it never counts them as
  // recovered), which a decode from further back gives. A forward decode that drained short of the
  // last pictures the index lists seeks to the first one missing, which lands on the same key frame
  // and then starts further back as an exact seek does, until it starts before that key frame (more
  // than one step back where the first, a second or a frame, stays inside its group: a clock of one
  // frame a second); true when a picture after the last one read is queued.
  bool RecoverLostEnd() {
    int64_t lost = 0;
    const int64_t last = where.lastDecoded;
    if (!seekedRun || direction < 0 || !where.atEnd || !LostAfter(last, lost) || lost == recovered) return false;
    recovered = lost;
    // A seek from a key frame: not a decode on, nor the frame read last again.
    Decoded read = std::move(shown);
    resync = true;
    const Status st = SeekExact(lost);
    resync = false;
    shown = std::move(read);
    while (!queue.empty() && queue.front().time <= last) queue.pop_front();
    return st == kOK && !queue.empty();
  }

  Status SeekExact(int64_t t) {
    const int64_t fd = FrameDuration();
    // Reading on inside what is decoded: queued frames that end before t go.
    if (!resync) {
      while (queue.size() >= 2 && queue[1].time <= t && queue.front().time <= t) queue.pop_front();
      if (FrontHolds(t)) {
        nextPos = queue.front().time;
        return kOK;
      }
    }
    if (TakeShown(t)) return kOK;
    if (direction < 0 && (TakeBehind(t) || TakePrefetched(t))) return kOK;
    // Reading on: decode forward from where the decoder stands (the last queued frame is the earliest
    // that may hold t).
    if (!resync && !where.atEnd && where.lastDecoded >= 0 && t >= where.lastDecoded &&
        t < where.lastDecoded + kShortHopFrames * fd) {
      Decoded from;
      if (!queue.empty()) from = std::move(queue.back());
      queue.clear();
      bool tooLate = false;
      return DecodeTo(t, tooLate, std::move(from));
    }
    queue.clear();
    CancelPrefetch();
    int64_t backoff = 0;
    Status st = kOK;
    bool dropping = true;
    for (int attempt = 0; attempt < kSeekAttempts; ++attempt) {
      const int64_t from = t - backoff > 0 ? t - backoff : 0;
      queue.clear();
      ClearBehind();
      where.lastDecoded = -1;
      where.atEnd = false;
      st = decoder.SeekTo(clock.ToPts(from), from == 0);
      seekedRun = from != 0;
      if (st != kOK) break;  // decoding on from where the demuxer stands would give the wrong frames
      // Backwards, the frames just before the target are wanted too (they are read next).
      const int64_t wanted = direction < 0 ? t - int64_t(kBehindFrames) * fd : t;
      if (dropping) decoder.SetDroppable([this, wanted, fd](int64_t pts) { return clock.ToUnits(pts) + fd <= wanted; });
      bool tooLate = false;
      st = DecodeTo(t, tooLate);
      const int64_t dropped = decoder.LastDroppablePts();
      decoder.SetDroppable(nullptr);
      // Frames are dropped by the typical frame duration; where they run longer (a variable rate) a
      // dropped one may have held t: decode that run again whole.
      if (st == kOK && !tooLate && dropping && dropped != AV_NOPTS_VALUE) {
        const int64_t at = clock.ToUnits(dropped);
        if (at > queue.front().time && at <= t) {
          dropping = false;
          --attempt;
          continue;
        }
      }
      // Landing at the end with nothing decoded also means the demuxer's seek overshot; so does a
      // decode that drained short of a picture the index lists at or before t (H.264 gives no picture
      // after the leading ones of an open GOP's key frame it starts from when the stream ends there).
      if ((st == kEndOfData && from > 0) || (st == kOK && !tooLate && from > 0 && where.atEnd && LostBefore(t)))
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
    if (!track || !p->GetFrameRate().IsValid()) {
      const bool known = clock.frameRate.num > 0 && clock.frameRate.den > 0;
      p->SetFrameRate(known ? Rational<long>{long(clock.frameRate.num), long(clock.frameRate.den)}
                            : Rational<long>{long(clock.scale), long(clock.frameDuration)});
    }
    p->SetFormat(code);
    p->SetStride(Av::ContiguousLayout(code, par->width, par->height).stride[0]);
    p->SetDuration(EndTime());
    if (track) {
      if (const DisplayOrientation turn = Turn(); !turn.IsIdentity()) {
        // The pictures as shown: their size, pixel shape and aperture turned, the matrix applied.
        if (turn.SwapsSides()) {
          p->SetWidth(par->height);
          p->SetHeight(par->width);
          const Rational<long> ratio = track->GetPixelAspectRatio();
          p->SetPixelAspectRatio(Rational<long>(ratio.denominator, ratio.numerator));
        }
        p->SetStride(Av::ContiguousLayout(code, p->GetWidth(), p->GetHeight()).stride[0]);
        const Rectangle32 clean = track->GetCleanAperture();
        const std::array<int32_t, 4> edges =
            turn.ShownEdges<int32_t>({clean.left, clean.top, clean.right, clean.bottom});
        p->SetCleanAperture(Rectangle32{edges[1], edges[3], edges[0], edges[2]});
        p->SetDisplayMatrix(nullptr);
      }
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

CAssetVideoDecompressor* CAssetVideoDecompressor::Create(const Av::TrackSource& source, const CVideoProperties* track,
                                                         int32_t threads) {
  try {
    RObject<CAssetVideoDecompressor> r(new CAssetVideoDecompressor());
    if (!r) return nullptr;
    r->impl_ = std::make_unique<Impl>();
    Impl& m = *r->impl_;
    m.source = source;
    if (track) m.track.Adopt(new CVideoProperties(track));
    if (m.decoder.Open(source.path.c_str(), source.streamIndex, true, threads) != kOK) return nullptr;
    if (m.decoder.Stream()->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) return nullptr;
    m.decoder.SetStartAtKeyFrames(true);
    if (source.timeScale > 0 && source.frameDuration > 0) {
      m.clock.Init(m.decoder.Stream(), source.timeScale, source.frameDuration, true, source.streamStart);
    } else {
      const Av::VideoTiming timing = Av::ReadVideoTiming(source.path, source.streamIndex);
      m.clock.Init(m.decoder.Stream(), timing.scale, timing.frameDuration, true, source.streamStart);
      m.clock.frameRate = timing.frameRate;
    }
    m.converter.SetOrientation(m.Turn());
    if (track && track->GetFrameRate().IsValid()) {
      const Rational<long long> rate = track->GetFrameRate();
      av_reduce(&m.clock.frameRate.num, &m.clock.frameRate.den, rate.numerator, rate.denominator, INT32_MAX);
    }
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
  if (!impl_->Turn().IsIdentity()) {
    list->Add(FourCC("BGRA"));
    return list.Detach();
  }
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
  if (!impl_->Turn().IsIdentity() && fourcc != FourCC("BGRA")) return kErrUnsupported;
  impl_->format = fourcc;
  if (impl_->props) impl_->BuildProperties(fourcc);
  return kOK;
}

Status CAssetVideoDecompressor::SetDisplayMatrixApplied(bool applied) {
  if (IsBegun()) return kErrWrongState;
  Impl& m = *impl_;
  m.matrixApplied = applied;
  m.ahead.Drop();
  m.converter.SetOrientation(m.Turn());
  // A turned picture is made in 'BGRA' only: another format set before goes.
  if (!m.Turn().IsIdentity() && m.format != FourCC("BGRA")) m.format = 0;
  if (m.props) m.BuildProperties(ChosenFormat());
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
  impl_->ahead.Drop();
  impl_->converter.SetSurfacePool(pool);
  return kOK;
}

Status CAssetVideoDecompressor::SetDecoderThreads(int32_t threads) {
  Impl& m = *impl_;
  m.CancelPrefetch();
  m.ahead.Drop();
  m.sequentialReads = 0;
  m.queue.clear();
  m.shown = {};
  m.ClearBehind();
  Status st = m.decoder.SetThreadLimit(threads);
  // Whatever was decoded went with the old decoder: the demuxer goes back to the start (a picture
  // decoded for its format is then the first) and the next read seeks to its position.
  if (st == kOK) st = m.decoder.SeekTo(m.clock.ToPts(0), true);
  m.where = {};
  m.seekedRun = false;
  m.resync = true;
  return st;
}

int32_t CAssetVideoDecompressor::GetDecoderThreads() const { return impl_->decoder.Threads(); }

int32_t CAssetVideoDecompressor::GetDecoderStarts() const { return impl_->decoder.Opens(); }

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
  impl_->ahead.Drop();
  impl_->sequentialReads = 0;
  impl_->CancelPrefetch();
  impl_->queue.clear();
  impl_->shown = {};
  impl_->ClearBehind();
  return kOK;
}

Status CAssetVideoDecompressor::OnSeek(int64_t time, bool) {
  Impl& m = *impl_;
  m.resync = false;
  m.recovered = -1;
  m.sequentialReads = 0;
  m.ahead.Drop();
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
    if (st == kOK)
      m.queue.push_back(std::move(d));
    else if (st != kEndOfData || !m.RecoverLostEnd())
      return st;
  }
  Decoded& d = m.queue.front();
  if (!m.IndexingFinished() && d.time >= m.EndTime()) return kNotYetAvailable;
  CPixelDataReference* ref = nullptr;
  // A picture already in the format asked for goes on as the decoder's own (no copy); a surface pool
  // bounds the pictures in flight through its own memory, and a turned picture is made anew.
  Status st = kErrUnsupported;
  if (!m.converter.GetSurfacePool() && m.Turn().IsIdentity())
    st = Av::ShareDecodedPicture(d.frame.get(), m.format, ref);
  const bool converted = st != kOK;
  if (converted && m.ahead.Holds(d.frame.get(), m.format)) {
    // The next frame decodes while the worker finishes this one's conversion.
    if (m.direction > 0 && m.queue.size() < 2) m.DecodeNextAfter(d.time);
    st = m.ahead.Take(ref);
  } else if (converted) {
    m.ahead.Drop();
    st = m.converter.ToReference(d.frame.get(), m.format, 0, 0, ref);
  }
  // A full surface pool: the frame stays first in line for the next read.
  if (st == kNotYetAvailable) return st;
  const int64_t time = d.time;
  m.shown = std::move(d);
  m.queue.pop_front();
  if (st != kOK) return st;
  RObject<CPixelDataReference> held(ref);
  RObject<CVideoSample> sample(new CVideoSample());
  if (!sample) return kErrOutOfMemory;
  // Forward, the next position is the next frame's own time (decoded now when none is queued).
  int64_t next = time + fd;
  if (m.direction > 0) {
    if (m.queue.empty()) m.DecodeNextAfter(time);
    if (m.queue.empty()) m.RecoverLostEnd();
    if (!m.queue.empty() && m.queue.front().time > time) next = m.queue.front().time;
  }
  sample->SetTime(time);
  sample->SetDuration(int32_t(std::clamp<int64_t>(next - time, 1, INT32_MAX)));
  sample->SetFrameNumber(int32_t(m.clock.FrameNumber(time)));
  sample->SetDataReference(ref);
  CTimeCode code;
  if (m.timeCodes && m.source.timeCodeAt(time, code) == kOK) {
    RObject<CTimeCodeMetadata> metadata(new CTimeCodeMetadata(code));
    sample->SetMetadata(metadata.get());
  }
  if (m.direction < 0) {
    next = m.behind.empty() ? time - fd : m.behind.back().time;
    if (next < 0 && time > 0) next = 0;
    m.PrefetchBefore();
  }
  m.nextPos = next;
  // Reading on (not one frame after a seek, which would pay for a conversion it may never use): the
  // next frame converts now. A surface pool's pictures are taken at the read, as it bounds them.
  m.sequentialReads = m.direction > 0 ? m.sequentialReads + 1 : 0;
  if (converted && m.sequentialReads >= 2 && !m.converter.GetSurfacePool() && !m.queue.empty())
    m.ahead.Start(&m.converter, m.queue.front().frame.get(), m.format);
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
  if (direction > 0) {
    impl_->ClearBehind();
    impl_->CancelPrefetch();
  }
  return kOK;
}

bool CAssetVideoDecompressor::IsType(uint32_t type) const noexcept {
  return type == kType || CAssetVideoReader::IsType(type);
}

}  // namespace Quillmarsh::Mox
