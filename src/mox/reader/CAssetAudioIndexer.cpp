/*
 * Serves a track's compressed audio as one sample per coded frame, on the same time scale that a
 * decoded reader of the track would use. Create opens the demuxer and briefly a decoder, which
 * only helps to find where time 0 lies. Each read then takes a frame from a queue, and an empty
 * queue is refilled by demuxing one packet, which may yield several frames. A seek empties the
 * queue, moves the demuxer and leaves a mark by which the next reads skip the frames that end too
 * early.
 */
#include "mox/reader/CAssetAudioIndexer.h"

#include <deque>

#include "mox/internal/Ac3Frames.h"
#include "mox/internal/AudioTimeline.h"
#include "mox/internal/PacketDemuxer.h"
#include "mox/internal/StreamDecoder.h"
#include "mox/internal/TrackClock.h"
#include "mox/internal/TrackSource.h"
#include "mox/sample/CPacketDataReference.h"

namespace Quillmarsh::Mox {

struct CAssetAudioIndexer::Impl {
  Av::TrackSource source;
  Av::PacketDemuxer demuxer;
  Av::TrackClock clock;
  Av::AudioTimeline timeline;  // the decoded reader's: packets lie where their samples decode
  Av::PacketPtr packet;
  RObject<CAudioProperties> props;
  std::deque<RObject<CAudioSample>> pending;  // the further frames of the last packet
  // End of the last frame handed out, or the target of the last seek. It also places a packet that
  // carries no timestamp.
  int64_t nextPos = 0;
  int64_t dropBefore = -1;  // after a seek: frames that end before this are skipped
  bool ac3 = false;

  // The indexed length wins when the source supplies one, then the stream's own duration converted
  // to audio frames: 900000 ticks of 1/90000 s at 48 kHz give 480000. With neither, the end is
  // INT64_MAX, so OnSeek turns no ordinary time away.
  int64_t EndTime() const {
    const AVStream* st = demuxer.Stream();
    const int rate = int(clock.scale);
    if (source.indexedLength) return source.indexedLength();
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0 && rate > 0)
      return av_rescale_q(st->duration, st->time_base, AVRational{1, rate});
    return INT64_MAX;
  }

  int32_t DefaultFrames(const AVPacket* p) const {
    const AVStream* st = demuxer.Stream();
    // A coarse clock rounds the duration (21 ms for AAC's 1024 samples at 48 kHz).
    if (timeline.grid > 0 && st->codecpar->frame_size > 0) return st->codecpar->frame_size;
    // For example 1920 ticks of 1/90000 s at 48 kHz are 1024 audio frames.
    if (p->duration > 0) return int32_t(av_rescale_q(p->duration, st->time_base, AVRational{1, int(clock.scale)}));
    return st->codecpar->frame_size > 0 ? st->codecpar->frame_size : 1024;
  }

  // Turns the next packet into samples, queued in pending.
  Status Demux() {
    AVPacket* p = packet.get();
    Status st = demuxer.Read(p);
    if (st != kOK) return st;
    const int64_t pts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
    std::vector<Av::CodedFrame> frames;
    if (ac3 && p->data) frames = Av::SplitAc3Frames(p->data, size_t(p->size));
    // Reached for other codecs and also when the AC-3 split finds nothing: the whole packet
    // becomes one sample, so a successful call queues at least one.
    if (frames.empty()) frames.push_back({0, size_t(p->size), DefaultFrames(p)});
    // The timeline places the packet as a whole, so its total length must be known before the
    // first frame gets a time.
    int64_t samples = 0;
    for (const Av::CodedFrame& f : frames) samples += f.audioFrames;
    const AVStream* stream = demuxer.Stream();
    // OnReadSample calls this only with an empty queue, so nextPos is not behind frames that still
    // wait there.
    int64_t time = pts != AV_NOPTS_VALUE ? timeline.Start(pts, stream->time_base, int(clock.scale), samples) : nextPos;
    for (const Av::CodedFrame& f : frames) {
      RObject<CPacketDataReference> data(CPacketDataReference::Create(p, f.offset, f.length));
      RObject<CAudioSample> s(new CAudioSample());
      if (!data || !s) {
        av_packet_unref(p);
        return kErrOutOfMemory;
      }
      s->SetTime(time);
      s->SetDuration(f.audioFrames);
      s->SetPackets(1);
      s->SetFrameCount(f.audioFrames);
      s->SetKeyFrame(true);
      s->SetDataReference(data.get());
      pending.push_back(s);
      // Frames of one packet lie end to end: three of 1536 in a packet that starts at 4608 get the
      // times 4608, 6144 and 7680.
      time += f.audioFrames;
    }
    av_packet_unref(p);
    return kOK;
  }
};

CAssetAudioIndexer::CAssetAudioIndexer() noexcept : CAssetAudioReader(kType) {}
CAssetAudioIndexer::~CAssetAudioIndexer() = default;

CAssetAudioIndexer* CAssetAudioIndexer::Create(const Av::TrackSource& source, const CAudioProperties* track) {
  try {
    RObject<CAssetAudioIndexer> r(new CAssetAudioIndexer());
    if (!r) return nullptr;
    r->impl_ = std::make_unique<Impl>();
    Impl& m = *r->impl_;
    m.source = source;
    if (m.demuxer.Open(source.path.c_str(), source.streamIndex) != kOK) return nullptr;
    const AVStream* st = m.demuxer.Stream();
    // A track without a sound description has no rate of its own: its media's clock is the rate.
    if (st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO || (st->codecpar->sample_rate <= 0 && st->time_base.num != 1))
      return nullptr;
    m.clock.Init(st, 0, 0, false);
    // Time 0 as the decoded reader has it; a stream without a decoder counts from its start.
    m.timeline.origin = m.clock.start;
    // The decoder lives only for this probe. If it cannot open, or runs at another rate than the
    // stream declares (48000 against 24000, say), the origin stays at the clock's start, since its
    // sample counts would not match this reader's times.
    Av::StreamDecoder decoder;
    Av::FramePtr first = Av::NewFrame();
    if (first && decoder.Open(source.path.c_str(), source.streamIndex, false) == kOK &&
        decoder.Codec()->sample_rate == st->codecpar->sample_rate)
      m.timeline.Find(decoder, first.get());
    m.ac3 = st->codecpar->codec_id == AV_CODEC_ID_AC3 || st->codecpar->codec_id == AV_CODEC_ID_EAC3;
    m.packet = Av::NewPacket();
    m.props.Adopt(track ? new CAudioProperties(track) : new CAudioProperties());
    if (!m.packet || !m.props) return nullptr;
    // Without properties from the caller, only the rate and the channel count are filled in from
    // the stream.
    if (!track) {
      m.props->SetSampleRate(int32_t(m.clock.scale));
      m.props->SetChannels(st->codecpar->ch_layout.nb_channels);
    }
    return r.Detach();
  } catch (...) {
    return nullptr;
  }
}

Status CAssetAudioIndexer::OnBegin() { return kOK; }

Status CAssetAudioIndexer::OnEnd() {
  impl_->pending.clear();
  return kOK;
}

Status CAssetAudioIndexer::OnSeek(int64_t time, bool) {
  Impl& m = *impl_;
  // Tested before anything changes: a seek at or past the end leaves the queue and the position as
  // they were, and the status depends on whether indexing has finished.
  if (time >= m.EndTime()) return EndStatus(m.source.IndexingFinished());
  m.pending.clear();
  const AVStream* stream = m.demuxer.Stream();
  // Turns audio frames into stream ticks and adds the origin: at 48 kHz with a 1/90000 clock, time
  // 48000 becomes origin + 90000.
  Status st =
      m.demuxer.SeekTo(m.timeline.origin + av_rescale_q(time, AVRational{1, int(m.clock.scale)}, stream->time_base));
  m.dropBefore = time;
  m.nextPos = time;
  return st;
}

int64_t CAssetAudioIndexer::GetNextPosition() const { return impl_->nextPos; }
int64_t CAssetAudioIndexer::GetEndTime() const { return impl_->EndTime(); }
int64_t CAssetAudioIndexer::GetIndexedLength() const { return impl_->EndTime(); }
int64_t CAssetAudioIndexer::GetIndexedSampleCount() const { return impl_->EndTime(); }

Status CAssetAudioIndexer::OnReadSample(CAudioSample*& out) {
  Impl& m = *impl_;
  for (;;) {
    while (m.pending.empty()) {
      Status st = m.Demux();
      if (st != kOK) return st;
    }
    RObject<CAudioSample> s = m.pending.front();
    m.pending.pop_front();
    // Frame ends are exclusive. After a seek to 2000 with frames of 1024, the frame 0 to 1024 is
    // dropped and 1024 to 2048 is returned, so the sample's time may lie before the time asked
    // for.
    if (m.dropBefore >= 0 && s->GetTime() + s->GetDuration() <= m.dropBefore) continue;
    // The first frame kept ends the skipping until the next seek.
    m.dropBefore = -1;
    m.nextPos = s->GetTime() + s->GetDuration();
    out = s.Detach();
    return kOK;
  }
}

CAudioProperties* CAssetAudioIndexer::GetProperties() const { return AddRef(impl_->props.get()); }

const AVCodecParameters* CAssetAudioIndexer::GetCodecParameters() const { return impl_->demuxer.Stream()->codecpar; }

bool CAssetAudioIndexer::IsIndexFinished() const { return impl_->source.IndexingFinished(); }

bool CAssetAudioIndexer::IsType(uint32_t type) const noexcept {
  return type == kType || CAssetAudioReader::IsType(type);
}

}  // namespace Quillmarsh::Mox
