// The asset reader's index: the first packets the open reads (for the video tracks' timing and the
// sound's layouts), which the index starts with, and every other packet read on the indexing thread,
// each as an entry of its track's index in the track's units.
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/mathematics.h>
}

#include "mox/base/MoxLog.h"
#include "mox/internal/AudioLayoutProbe.h"
#include "mox/internal/AvStatus.h"
#include "mox/internal/QuickTimeBoxes.h"
#include "mox/internal/VideoTiming.h"
#include "mox/reader/CAssetReader2State.h"

namespace Quillmarsh::Mox {

namespace {

PacketInfo InfoOf(const AVPacket& p) {
  PacketInfo info{p.stream_index, p.pts, p.dts, p.duration, p.pos, p.size, p.flags};
  size_t size = 0;
  if (const uint8_t* skip = av_packet_get_side_data(&p, AV_PKT_DATA_SKIP_SAMPLES, &size); skip && size >= 4)
    info.skip = int64_t(AV_RL32(skip));
  return info;
}

// Packets and bytes the open reads for the timing at most (a video stream that has almost no packets).
constexpr size_t kMaxFirstPackets = size_t(1) << 18;
constexpr int64_t kMaxFirstBytes = int64_t(256) << 20;

// Packets read at most for the sound streams' first frames (a stream whose first packet comes later
// keeps the layout its container gives).
constexpr size_t kMaxLayoutProbePackets = 2048;

}  // namespace

FirstPackets ReadFirstPackets(AVFormatContext* ctx, const std::vector<int>& video, const std::atomic<bool>& stop,
                              Av::AudioLayoutProbe& layouts, const char* dataSkippedPath) {
  FirstPackets out;
  std::vector<int> wanted(ctx->nb_streams, 0);
  int streams = 0;
  for (int i : video) {
    wanted[size_t(i)] = Av::kTimingPackets;
    ++streams;
  }
  // And the first packet of each sound stream, which says what its decoder drops from its start.
  for (unsigned i = 0; i < ctx->nb_streams; ++i)
    if (ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && ctx->streams[i]->discard != AVDISCARD_ALL &&
        wanted[i] == 0) {
      wanted[i] = 1;
      ++streams;
    }
  Av::PacketPtr packet(av_packet_alloc());
  if (!packet) return out;
  std::unique_ptr<Av::qt::File> file;
  std::vector<uint8_t> bytesOfPacket;
  int64_t bytes = 0;
  const auto probing = [&] { return layouts.Pending() && out.packets.size() < kMaxLayoutProbePackets; };
  while ((streams > 0 || probing()) && out.packets.size() < kMaxFirstPackets && bytes < kMaxFirstBytes) {
    if (stop.load(std::memory_order_relaxed) || av_read_frame(ctx, packet.get()) < 0) {
      out.ended = true;
      break;
    }
    out.packets.push_back(InfoOf(*packet));
    bytes += packet->size;
    const int i = packet->stream_index;
    if (i >= 0 && unsigned(i) < wanted.size() && wanted[size_t(i)] > 0 && --wanted[size_t(i)] == 0) --streams;
    if (layouts.Wants(i)) {
      if (!dataSkippedPath) {
        layouts.Feed(i, packet->data, packet->size);
      } else if (packet->pos >= 0 && packet->size > 0 && packet->size <= Av::AudioLayoutProbe::kMaxPacketBytes) {
        if (!file) file = std::make_unique<Av::qt::File>(dataSkippedPath);
        bytesOfPacket.resize(size_t(packet->size));
        const bool read = file->Read(uint64_t(packet->pos), bytesOfPacket.data(), bytesOfPacket.size());
        layouts.Feed(i, read ? bytesOfPacket.data() : nullptr, packet->size);
      }
    }
    av_packet_unref(packet.get());
  }
  return out;
}

int64_t ToTrackUnits(const Track& t, int64_t ts) {
  if (ts == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
  return av_rescale_q_rnd(ts - t.start, t.timeBase, AVRational{1, int(t.scale)},
                          static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

int64_t ToTrackDuration(const Track& t, int64_t d) {
  return av_rescale_q_rnd(d, t.timeBase, AVRational{1, int(t.scale)},
                          static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

void CAssetReader2::State::AppendPacket(const Track& t, const PacketInfo& packet) {
  MediaIndexEntry entry;
  entry.dts = ToTrackUnits(t, packet.dts);
  entry.pts = ToTrackUnits(t, packet.pts);
  if (entry.pts == AV_NOPTS_VALUE) entry.pts = entry.dts;
  if (entry.dts == AV_NOPTS_VALUE) entry.dts = entry.pts;
  if (entry.pts == AV_NOPTS_VALUE) return;
  int64_t duration = packet.duration;
  // FFmpeg makes the last sample of a track without composition offsets last to the end of its edit,
  // also where the edit runs past the media: the sample table says how long it lasts.
  if (t.lastDuration > 0 && packet.dts == t.lastDts && duration > t.lastDuration) duration = t.lastDuration;
  const int64_t d = ToTrackDuration(t, duration);
  entry.duration = static_cast<int32_t>(std::clamp<int64_t>(d, 0, INT32_MAX));
  if (entry.duration == 0 && t.frameDuration > 0) entry.duration = static_cast<int32_t>(t.frameDuration);
  entry.size = packet.size;
  entry.position = packet.position;
  entry.key = (packet.flags & AV_PKT_FLAG_KEY) != 0;
  t.index->Append(entry);
}

// Indexes every packet once, starting with those the open read. A file whose header holds its whole
// sample table (HasCompleteHeaderIndex) is walked without reading sample data: its packets come from
// the table, with the times, sizes and flags a read of the file would give; others are read through in
// large blocks. Streams that are no media are skipped without reading their data.
void CAssetReader2::State::IndexPackets() {
  AVFormatContext* ctx = input.format.get();
  std::vector<int> trackOfStream(ctx->nb_streams, -1);
  for (size_t i = 0; i < tracks.size(); ++i) trackOfStream[tracks[i].streamIndex] = int(i);
  for (unsigned i = 0; i < ctx->nb_streams; ++i)
    if (trackOfStream[i] < 0) ctx->streams[i]->discard = AVDISCARD_ALL;
  const auto append = [&](const PacketInfo& p) {
    const int ti = p.stream >= 0 && unsigned(p.stream) < trackOfStream.size() ? trackOfStream[p.stream] : -1;
    if (ti >= 0 && !(p.flags & AV_PKT_FLAG_DISCARD)) AppendPacket(tracks[ti], p);
  };
  for (const PacketInfo& p : first.packets) append(p);
  first.packets = {};
  if (first.ended) return;
  Av::PacketPtr packet(av_packet_alloc());
  if (!packet) return;
  auto lastReport = std::chrono::steady_clock::now();
  const int64_t size = input.fileSize;
  while (!stop.load(std::memory_order_relaxed)) {
    const int e = av_read_frame(ctx, packet.get());
    if (e < 0) {
      if (e != AVERROR_EOF && e != AVERROR_EXIT) MoxLog("indexing stopped: %s", Av::ErrorText(e).c_str());
      break;
    }
    append(InfoOf(*packet));
    av_packet_unref(packet.get());
    const auto now = std::chrono::steady_clock::now();
    if (size > 0 && now - lastReport > std::chrono::milliseconds(100)) {
      lastReport = now;
      const int64_t at = avio_tell(ctx->pb);
      Report(std::clamp(double(at) / double(size), 0.0, 0.999), kProgressRunning);
    }
  }
}

}  // namespace Quillmarsh::Mox
