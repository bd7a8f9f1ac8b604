/*
 * Hands out the compressed packets of one video track as samples, without decoding them. Create
 * opens the demuxer, sets up the clock that converts stream timestamps to track units, and decides
 * whether the file's decoding times can be kept. Where they can, a read turns one packet into one
 * sample; where they cannot, samples wait in a queue until the timeline has worked out a decoding
 * time for the first. Both paths share the state in Impl, which a seek resets as a whole.
 */
#include "mox/reader/CAssetVideoIndexer.h"

#include <cstring>
#include <deque>
#include <optional>
#include <vector>

#include "mox/internal/DecodeTimeline.h"
#include "mox/internal/PacketDemuxer.h"
#include "mox/internal/TrackClock.h"
#include "mox/internal/TrackSource.h"
#include "mox/reader/CVideoIndexer.h"
#include "mox/reader/MediaIndex.h"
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
  // Presentation time of the last packet read, from which a packet without timestamps gets its
  // time. With a timeline this runs ahead of the sample last returned.
  int64_t lastTime = -1;
  // Decoding times of our own where the file's cannot be written (see DecodeTimeline): the samples
  // read ahead until their times are known.
  std::optional<Av::DecodeTimeline> timeline;
  std::deque<RObject<CVideoSample>> ahead;
  bool ended = false;

  Status ReadPacket(RObject<CVideoSample>& out);

  // Takes the best source there is: the indexed length, then the stream's duration, then the frame
  // count (300 frames of 1001 units give 300300). With none of them the end is INT64_MAX, so
  // OnSeek does not refuse a time merely because the length is unknown.
  int64_t EndTime() const {
    if (source.indexedLength) return source.indexedLength();
    const AVStream* st = demuxer.Stream();
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
      return av_rescale_q(st->duration, st->time_base, AVRational{1, int(clock.scale)});
    if (st->nb_frames > 0) return st->nb_frames * clock.frameDuration;
    return INT64_MAX;
  }
};

namespace {

// Packets of the track's index that tell whether its decoding times can be kept.
constexpr size_t kDecodeTimePackets = 256;

// The reordering depth for decoding times of our own, or nothing where the file's are kept: Matroska
// stores presentation times only (FFmpeg guesses decoding times, none for the first packets), and a
// file whose first packets decode out of order or after they show (a transport stream without its
// decoding times) cannot be written as it is.
std::optional<int> OwnDecodeTimes(const Av::TrackSource& source, const Av::PacketDemuxer& demuxer) {
  std::vector<int64_t> presentation, decoding;
  if (source.index) {
    MediaIndexEntry e;
    // Stops early when the index has fewer entries; without an index both lists stay empty.
    for (size_t i = 0; i < kDecodeTimePackets && source.index->GetEntry(i, e); ++i) {
      presentation.push_back(e.pts);
      decoding.push_back(e.dts);
    }
  }
  // FFmpeg's name for this demuxer is a list that also covers WebM, hence the substring search.
  const bool presentationOnly = std::strstr(demuxer.Format()->iformat->name, "matroska") != nullptr;
  if (!presentationOnly && Av::DecodeTimeline::Usable(presentation, decoding)) return std::nullopt;
  // The larger depth wins: a codec delay of 1 and a measured depth of 2 give 2.
  return std::max(demuxer.Stream()->codecpar->video_delay, Av::DecodeTimeline::ReorderDepth(presentation));
}

}  // namespace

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
    // Needs the clock initialised, because the timeline is built with its frame duration.
    if (const std::optional<int> depth = OwnDecodeTimes(source, m.demuxer); depth)
      m.timeline.emplace(*depth, m.clock.frameDuration);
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
  // Refused before anything changes, so the reader keeps its position. The status depends on
  // whether indexing has finished, as the end may still move until then.
  if (time >= m.EndTime()) return EndStatus(m.source.IndexingFinished());
  Status st = m.demuxer.SeekTo(m.clock.ToPts(time));
  m.nextPos = time;
  m.lastTime = -1;
  // Queue and timeline must be emptied together: each queued sample has one time pushed, and
  // leftovers would pair new samples with old times.
  m.ahead.clear();
  m.ended = false;
  if (m.timeline) m.timeline->Reset();
  return st;
}

int64_t CAssetVideoIndexer::GetNextPosition() const { return impl_->nextPos; }
int64_t CAssetVideoIndexer::GetEndTime() const { return impl_->EndTime(); }
int64_t CAssetVideoIndexer::GetIndexedLength() const { return impl_->EndTime(); }

Status CAssetVideoIndexer::Impl::ReadPacket(RObject<CVideoSample>& out) {
  Status st = demuxer.Read(packet.get());
  if (st != kOK) return st;
  AVPacket* p = packet.get();
  const int64_t fd = clock.frameDuration;
  const int64_t pts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
  int64_t time = pts != AV_NOPTS_VALUE ? clock.ToUnits(pts) : lastTime + fd;
  const int64_t decode = p->dts != AV_NOPTS_VALUE ? clock.ToUnits(p->dts) : time;
  // Converted from the stream's time base: 3003 ticks of 1/90000 s at a scale of 30000 give 1001.
  // A missing, zero or oversized duration becomes one frame.
  int64_t duration =
      p->duration > 0 ? av_rescale_q(p->duration, demuxer.Stream()->time_base, AVRational{1, int(clock.scale)}) : fd;
  if (duration <= 0 || duration > INT32_MAX) duration = fd;
  RObject<CPacketDataReference> data(CPacketDataReference::Create(p, 0, size_t(p->size)));
  const bool key = p->flags & AV_PKT_FLAG_KEY;
  // Unreferencing resets the packet's fields, so the key flag and data are taken first. Doing it
  // before the null check releases the packet on failure too.
  av_packet_unref(p);
  if (!data) return kErrOutOfMemory;
  RObject<CVideoSample> sample(new CVideoSample());
  if (!sample) return kErrOutOfMemory;
  sample->SetTime(time);
  sample->SetDecodeTime(decode);
  sample->SetDuration(int32_t(duration));
  sample->SetKeyFrame(key);
  // Rounds down: time 2500 with 1001 units per frame is frame 2.
  sample->SetFrameNumber(fd > 0 ? int32_t(time / fd) : -1);
  sample->SetDataReference(data.get());
  lastTime = time;
  out = std::move(sample);
  return kOK;
}

Status CAssetVideoIndexer::OnReadSample(CVideoSample*& out) {
  Impl& m = *impl_;
  RObject<CVideoSample> sample;
  if (!m.timeline) {
    if (Status st = m.ReadPacket(sample); st != kOK) return st;
  } else {
    // Read ahead until the first sample's decoding time is known.
    while (!m.timeline->Ready(m.ended)) {
      RObject<CVideoSample> next;
      const Status st = m.ReadPacket(next);
      if (st == kEndOfData) {
        m.ended = true;
        break;
      }
      // Samples already queued stay there, so a later read continues from them.
      if (st != kOK) return st;
      m.timeline->Push(next->GetTime());
      m.ahead.push_back(std::move(next));
    }
    // After the end of the file the queue drains one sample per call, and only then is the end
    // reported.
    if (m.ahead.empty()) return kEndOfData;
    sample = std::move(m.ahead.front());
    m.ahead.pop_front();
    sample->SetDecodeTime(m.timeline->Take());
  }
  // Follows presentation time while samples come in decoding order, so it can step back: a frame
  // at 3003 gives 4004, a reordered one at 1001 after it gives 2002.
  m.nextPos = sample->GetTime() + sample->GetDuration();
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
