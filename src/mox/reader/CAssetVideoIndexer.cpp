#include "mox/reader/CAssetVideoIndexer.h"

#include "mox/internal/PacketDemuxer.h"
#include "mox/internal/TrackClock.h"
#include "mox/internal/TrackSource.h"
#include "mox/reader/CVideoIndexer.h"
#include "mox/sample/CPacketDataReference.h"
#include "mox/time/CTimeCodeMetadata.h"

namespace Quillmarsh::Mox {

struct CAssetVideoIndexer::Impl {
  Av::TrackSource source;
  Av::PacketDemuxer demuxer;
  Av::TrackClock clock;
  Av::PacketPtr packet;
  RObject<CVideoProperties> props;
  RObject<CVideoIndexer> indexer;
  int64_t nextPos = 0;
  int64_t lastTime = -1;

  int64_t EndTime() const {
    if (source.indexedLength) return source.indexedLength();
    const AVStream* st = demuxer.Stream();
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
      return av_rescale_q(st->duration, st->time_base, AVRational{1, int(clock.scale)});
    if (st->nb_frames > 0) return st->nb_frames * clock.frameDuration;
    return INT64_MAX;
  }
};

CAssetVideoIndexer::CAssetVideoIndexer() noexcept : CAssetVideoReader(kType) {}
CAssetVideoIndexer::~CAssetVideoIndexer() = default;

CAssetVideoIndexer* CAssetVideoIndexer::Create(const Av::TrackSource& source, const CVideoProperties* track,
                                               CVideoIndexer* indexer) {
  try {
    RObject<CAssetVideoIndexer> r(new CAssetVideoIndexer());
    if (!r) return nullptr;
    r->impl_ = std::make_unique<Impl>();
    Impl& m = *r->impl_;
    m.source = source;
    m.indexer.SafeAcquire(indexer);
    if (m.demuxer.Open(source.path.c_str(), source.streamIndex) != kOK) return nullptr;
    const AVStream* st = m.demuxer.Stream();
    if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) return nullptr;
    m.clock.Init(st, source.timeScale, source.frameDuration, true, source.streamStart);
    m.packet = Av::NewPacket();
    m.props.Adopt(track ? new CVideoProperties(track) : new CVideoProperties());
    if (!m.packet || !m.props) return nullptr;
    if (!track) {
      m.props->SetWidth(st->codecpar->width);
      m.props->SetHeight(st->codecpar->height);
      m.props->SetTimeScale(m.clock.scale);
      m.props->SetFrameDuration(m.clock.frameDuration);
    }
    return r.Detach();
  } catch (...) {
    return nullptr;
  }
}

Status CAssetVideoIndexer::GetFirstSampleTimeCode(CTimeCode& out) {
  return impl_->indexer ? impl_->indexer->GetFirstSampleTimeCode(out) : kErrUnsupported;
}

Status CAssetVideoIndexer::GetTimeCode(CTimeCode& out, const CVideoProperties* properties, CObject* metadata) noexcept {
  (void)properties;
  if (!metadata) return kErrInvalidArg;
  if (!metadata->IsType(CTimeCodeMetadata::kType)) return kErrUnsupported;
  out = static_cast<CTimeCodeMetadata*>(metadata)->GetTimeCodeValue();
  return kOK;
}

Status CAssetVideoIndexer::OnBegin() { return kOK; }

Status CAssetVideoIndexer::OnEnd() { return kOK; }

Status CAssetVideoIndexer::OnSeek(int64_t time, bool) {
  Impl& m = *impl_;
  if (time >= m.EndTime()) return EndStatus(m.source.IndexingFinished());
  Status st = m.demuxer.SeekTo(m.clock.ToPts(time));
  m.nextPos = time;
  m.lastTime = -1;
  return st;
}

int64_t CAssetVideoIndexer::GetNextPosition() const { return impl_->nextPos; }
int64_t CAssetVideoIndexer::GetEndTime() const { return impl_->EndTime(); }
int64_t CAssetVideoIndexer::GetIndexedLength() const { return impl_->EndTime(); }

Status CAssetVideoIndexer::OnReadSample(CVideoSample*& out) {
  Impl& m = *impl_;
  Status st = m.demuxer.Read(m.packet.get());
  if (st != kOK) return st;
  AVPacket* p = m.packet.get();
  const int64_t fd = m.clock.frameDuration;
  const int64_t pts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
  int64_t time = pts != AV_NOPTS_VALUE ? m.clock.ToUnits(pts) : m.lastTime + fd;
  const int64_t decode = p->dts != AV_NOPTS_VALUE ? m.clock.ToUnits(p->dts) : time;
  int64_t duration = p->duration > 0
                         ? av_rescale_q(p->duration, m.demuxer.Stream()->time_base, AVRational{1, int(m.clock.scale)})
                         : fd;
  if (duration <= 0 || duration > INT32_MAX) duration = fd;
  RObject<CPacketDataReference> data(CPacketDataReference::Create(p, 0, size_t(p->size)));
  const bool key = p->flags & AV_PKT_FLAG_KEY;
  av_packet_unref(p);
  if (!data) return kErrOutOfMemory;
  RObject<CVideoSample> sample(new CVideoSample());
  if (!sample) return kErrOutOfMemory;
  sample->SetTime(time);
  sample->SetDecodeTime(decode);
  sample->SetDuration(int32_t(duration));
  sample->SetKeyFrame(key);
  sample->SetFrameNumber(fd > 0 ? int32_t(time / fd) : -1);
  sample->SetDataReference(data.get());
  m.lastTime = time;
  m.nextPos = time + duration;
  out = sample.Detach();
  return kOK;
}

CVideoProperties* CAssetVideoIndexer::GetProperties() const { return AddRef(impl_->props.get()); }

Status CAssetVideoIndexer::SetDirection(int32_t direction) { return direction == 1 ? kOK : kErrUnsupported; }

const AVCodecParameters* CAssetVideoIndexer::GetCodecParameters() const { return impl_->demuxer.Stream()->codecpar; }

bool CAssetVideoIndexer::IsIndexFinished() const { return impl_->source.IndexingFinished(); }

bool CAssetVideoIndexer::IsType(uint32_t type) const noexcept {
  return type == kType || CAssetVideoReader::IsType(type);
}

}  // namespace Quillmarsh::Mox
