#include "mox/reader/CAssetReader2.h"

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/mathematics.h>
}

#include "mox/base/MoxLog.h"
#include "mox/base/Utf8.h"
#include "mox/internal/AudioLayoutProbe.h"
#include "mox/internal/AvStatus.h"
#include "mox/internal/CleanAperture.h"
#include "mox/internal/FrameTimeCode.h"
#include "mox/internal/HeaderIndex.h"
#include "mox/internal/LastSampleDurations.h"
#include "mox/internal/QuickTimeBoxes.h"
#include "mox/internal/SafeInput.h"
#include "mox/internal/StreamCodes.h"
#include "mox/internal/TimeCodeTracks.h"
#include "mox/internal/VideoTiming.h"
#include "mox/format/AudioFormat.h"
#include "mox/format/ContainerFormat.h"
#include "mox/format/SubtitleFormat.h"
#include "mox/subtitle/TtmlReader.h"
#include "mox/props/ContainerProperty.h"
#include "mox/props/MetadataKeys.h"
#include "mox/time/CTimeScale.h"

namespace Quillmarsh::Mox {

namespace {

// One media of the file and how its packet times map into the track's time scale.
struct Track {
  uint32_t kind = 0;
  int streamIndex = -1;
  AVRational timeBase{0, 1};  // the stream's
  int64_t start = 0;          // the stream's start time (track time 0), in its time base
  long long scale = 0;        // the track's units per second
  int64_t frameDuration = 0;  // video: the duration of a packet that carries none
  int64_t declaredEnd = -1;   // video in MP4/QuickTime: the media header's length, in track units
  // Video in MP4/QuickTime: the decoding time of the stream's last sample and the duration its sample
  // table gives it (0: none), in the stream's time base.
  int64_t lastDts = AV_NOPTS_VALUE;
  int64_t lastDuration = 0;
  // Sound: the samples its decoder drops from the first packet, as the packet says (an edit list that
  // starts inside it), when the open read it.
  int64_t leadingSkip = 0;
  std::shared_ptr<MediaIndex> index;
};

// What the index keeps of a packet (read at the open, before the tracks' timing is known).
struct PacketInfo {
  int stream = -1;
  int64_t pts = AV_NOPTS_VALUE, dts = AV_NOPTS_VALUE, duration = 0, position = -1;
  int size = 0;
  int flags = 0;
  int64_t skip = 0;  // sound: samples the decoder drops from its start
};

PacketInfo InfoOf(const AVPacket& p) {
  PacketInfo info{p.stream_index, p.pts, p.dts, p.duration, p.pos, p.size, p.flags};
  size_t size = 0;
  if (const uint8_t* skip = av_packet_get_side_data(&p, AV_PKT_DATA_SKIP_SAMPLES, &size); skip && size >= 4)
    info.skip = int64_t(AV_RL32(skip));
  return info;
}

// The first packets of the file, until every video stream has given the packets its timing is taken
// from (or the end, or the stop). They are kept for the index, which starts with them.
struct FirstPackets {
  std::vector<PacketInfo> packets;
  bool ended = false;  // nothing more to read: the end, an error or the stop
};

// Packets and bytes the open reads for the timing at most (a video stream that has almost no packets).
constexpr size_t kMaxFirstPackets = size_t(1) << 18;
constexpr int64_t kMaxFirstBytes = int64_t(256) << 20;

// Packets read at most for the sound streams' first frames (a stream whose first packet comes later
// keeps the layout its container gives).
constexpr size_t kMaxLayoutProbePackets = 2048;

// Also feeds the sound streams the probe waits for; where the packets are walked without their data
// (a complete header index), their bytes are read from the file at path.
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

// A stream timestamp as track time: units of the track's scale from the stream's start (the time of
// its first presented sample, as decoded frames count it).
int64_t ToTrackUnits(const Track& t, int64_t ts) {
  if (ts == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
  return av_rescale_q_rnd(ts - t.start, t.timeBase, AVRational{1, int(t.scale)},
                          static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

int64_t ToTrackDuration(const Track& t, int64_t d) {
  return av_rescale_q_rnd(d, t.timeBase, AVRational{1, int(t.scale)},
                          static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

std::string Text(const char* bytes) { return SanitizeUtf8(bytes ? bytes : ""); }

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

// Where the file's chapters start, in ticks from the start of its media, ascending, with their titles.
std::vector<CContainerReader::Chapter> Chapters(const AVFormatContext* ctx) {
  const int64_t origin = ctx->start_time != AV_NOPTS_VALUE ? ctx->start_time : 0;
  std::vector<CContainerReader::Chapter> chapters;
  for (unsigned i = 0; i < ctx->nb_chapters; ++i) {
    const AVChapter* chapter = ctx->chapters[i];
    if (chapter->start == AV_NOPTS_VALUE || chapter->time_base.num <= 0 || chapter->time_base.den <= 0) continue;
    const int64_t start = av_rescale_q(chapter->start, chapter->time_base, AVRational{1, int(kTicksPerSecond)}) -
                          av_rescale_q(origin, AV_TIME_BASE_Q, AVRational{1, int(kTicksPerSecond)});
    const AVDictionaryEntry* title = av_dict_get(chapter->metadata, "title", nullptr, 0);
    chapters.push_back({std::max<int64_t>(0, start), title && title->value ? title->value : ""});
  }
  std::stable_sort(
      chapters.begin(), chapters.end(),
      [](const CContainerReader::Chapter& a, const CContainerReader::Chapter& b) { return a.ticks < b.ticks; });
  return chapters;
}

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

AVRational FrameRate(const AVStream* st) {
  if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0) return st->avg_frame_rate;
  if (st->r_frame_rate.num > 0 && st->r_frame_rate.den > 0) return st->r_frame_rate;
  return AVRational{0, 1};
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

bool NeedsProbe(const AVFormatContext* ctx) {
  if (!Av::HasHeaderIndex(ctx->iformat) || Av::StreamsIncomplete(ctx)) return true;
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    const AVCodecParameters* par = ctx->streams[i]->codecpar;
    // No decoder would learn more of a codec FFmpeg does not know than its sample description says.
    if (par->codec_id == AV_CODEC_ID_NONE) continue;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(ctx->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      if (par->width <= 0 || par->height <= 0) return true;
      if (Av::PixelFormat(par, Av::VideoCode(par, true)) == AV_PIX_FMT_NONE) return true;
      if (FrameRate(ctx->streams[i]).num <= 0) return true;
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
      if (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0) return true;
    }
  }
  return false;
}

}  // namespace

struct CAssetReader2::State {
  mutable std::mutex mutex;
  bool opened = false;                               // guarded by mutex
  RObject<CString> path;                             // guarded by mutex
  RObject<CContainerReader> container;               // guarded by mutex
  std::vector<RObject<CVideoIndexer>> video;         // guarded by mutex
  std::vector<RObject<CAudioIndexer>> audio;         // guarded by mutex
  std::vector<RObject<CSubtitleIndexer>> subtitles;  // guarded by mutex
  std::vector<Track> tracks;                         // set by Open before the indexing thread starts
  double estimatedDuration = 0;                      // guarded by mutex
  int64_t bitRate = 0;                               // guarded by mutex

  // Progress: the registration and each call hold progressMutex, so removal is final. Recursive, so
  // that a progress function may remove itself or drop the last reference to the reader.
  std::recursive_mutex progressMutex;
  ProgressFunction progress = nullptr;  // guarded by progressMutex
  void* progressContext = nullptr;      // guarded by progressMutex

  std::atomic<bool> stop{false};
  mutable std::mutex finishMutex;
  std::condition_variable finishCondition;
  bool finished = false;  // guarded by finishMutex
  std::thread thread;
  Av::SafeInput input;  // owned by the indexing thread once it runs
  FirstPackets first;   // read by Open, indexed first by the indexing thread

  void Report(double fraction, int32_t state) {
    std::lock_guard lock(progressMutex);
    if (progress) progress(fraction, state, progressContext);
  }
  bool IsFinished() const {
    std::lock_guard lock(finishMutex);
    return finished;
  }
  // 'done' is delivered in the same critical section that makes the end visible, so a function is told
  // exactly once: here when it was registered before, by SetProgressFunction when after.
  void Finish() {
    for (Track& t : tracks) {
      // A last sample the sample table gives no duration (a still of a phone's motion photo) is given a
      // typical frame's by FFmpeg: the track still ends where its media header ends it.
      if (t.declaredEnd >= 0) t.index->EndLastEntryBy(t.declaredEnd);
      t.index->Finish();
    }
    {
      std::lock_guard progressLock(progressMutex);
      {
        std::lock_guard lock(finishMutex);
        finished = true;
      }
      if (progress) progress(1.0, kProgressDone, progressContext);
    }
    finishCondition.notify_all();
  }

  void IndexPackets();
  static void AppendPacket(const Track& t, const PacketInfo& packet);
  void RunIndexer() {
    IndexPackets();
    input.format.reset();
    input.file.reset();
    Finish();
  }
};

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

CAssetReader2::CAssetReader2() noexcept : CObject(kType) {
  try {
    state_ = std::make_shared<State>();
  } catch (...) {
    state_.reset();
  }
}

CAssetReader2::~CAssetReader2() {
  if (!state_) return;
  state_->stop.store(true);
  {
    std::lock_guard lock(state_->progressMutex);
    state_->progress = nullptr;
  }
  if (state_->thread.joinable()) {
    // A last release from the progress function runs on the indexing thread: let it end by itself
    // (it holds the state alive).
    if (state_->thread.get_id() == std::this_thread::get_id()) {
      state_->thread.detach();
    } else {
      state_->thread.join();
    }
  }
}

CAssetReader2* CAssetReader2::Create(CString* path) noexcept {
  auto* reader = new CAssetReader2;
  if (!reader) return nullptr;
  if (reader->Open(path) != kOK) {
    reader->Release();
    return nullptr;
  }
  return reader;
}

namespace {

// What Open learns of the file before the reader takes it: the container, and the media of each kind
// with the tracks the indexer fills. One Add function per kind; Describe is the part every kind shares.
struct OpenedFile {
  AVFormatContext* ctx = nullptr;
  const char* path = nullptr;
  bool quickTime = false;
  const char* containerTimeCode = nullptr;
  std::vector<Av::TrackCleanAperture> apertures;
  std::vector<Av::TimeCodeTrack> timeCodeTracks;
  std::vector<Av::TrackChannelLabels> channelLabels;
  std::vector<Av::TrackLastSampleDuration> lastDurations;
  std::vector<Av::VideoTiming> timing;            // by stream number: of the first packets the open read
  const Av::AudioLayoutProbe* layouts = nullptr;  // the sound streams' first decoded frames
  RObject<CContainerReader> container;
  std::vector<Track> tracks;
  std::vector<RObject<CVideoIndexer>> video;
  std::vector<RObject<CAudioIndexer>> audio;
  std::vector<RObject<CSubtitleIndexer>> subtitles;

  // Each adds the stream's media and track, or leaves both out (with a log line saying why).
  Status AddVideo(const AVStream* st, Track t);
  Status AddAudio(const AVStream* st, Track t);
  Status AddSubtitle(const AVStream* st, Track t);

  // The stream's length in its time base, from the stream or else the file.
  int64_t StreamDuration(const AVStream* st) const {
    if (st->duration != AV_NOPTS_VALUE) return st->duration;
    return ctx->duration > 0 ? av_rescale_q(ctx->duration, AV_TIME_BASE_Q, st->time_base) : 0;
  }
  // Bit rate, duration, language and metadata, and the track's index, for any kind.
  void Describe(CMediaProperties* p, const AVStream* st, Track& t) const {
    p->SetBitRate(st->codecpar->bit_rate > 0 ? st->codecpar->bit_rate : 0);
    p->SetDuration(av_rescale_q(StreamDuration(st), st->time_base, AVRational{1, int(t.scale)}));
    SetLanguage(p, st->metadata);
    CopyMetadata(p->Metadata(), st->metadata, false);
    t.index = std::make_shared<MediaIndex>(t.scale);
  }
  // The estimate of the file's length in seconds, before indexing.
  double EstimatedDuration() const {
    double estimate = ctx->duration > 0 ? double(ctx->duration) / AV_TIME_BASE : 0.0;
    if (estimate <= 0) {
      for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        if (st->duration > 0) estimate = std::max(estimate, st->duration * av_q2d(st->time_base));
      }
    }
    return std::isfinite(estimate) ? estimate : 0.0;
  }
  // The whole file's bits per second as FFmpeg gives it (the container's figure, or the size over
  // the duration it finds); else the size over the estimated duration.
  int64_t BitRate() const {
    if (ctx->bit_rate > 0) return ctx->bit_rate;
    const int64_t size = ctx->pb ? avio_size(ctx->pb) : -1;
    const double seconds = EstimatedDuration();
    if (size <= 0 || seconds <= 0) return 0;
    const double rate = double(size) * 8.0 / seconds;
    return rate <= double(INT64_MAX) ? int64_t(rate) : 0;
  }
};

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

// TTML (.xml) and ITT (.itt) documents are read by our own reader; no demuxer opens them.
bool IsTimedTextPath(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == "xml" || ext == "itt";
}

// A timed-text document as one subtitle medium in milliseconds, indexed by its cues at once (nothing
// is left to index on a thread). kErrUnsupported when the file is no TTML document.
Status OpenTimedText(CAssetReader2::State& s, CString* path) {
  Av::TtmlDocument document;
  std::string error;
  if (Status st = Av::ReadTtmlFile(path->GetChars(), document, error); st != kOK) {
    MoxLog("timed text not read: %s", error.c_str());
    return st;
  }
  Track t;
  t.kind = CAssetReader2::kSubtitle;
  t.streamIndex = 0;
  t.timeBase = AVRational{1, 1000};
  t.scale = 1000;
  t.index = std::make_shared<MediaIndex>(t.scale);
  for (const Av::TtmlCue& cue : document.cues) {
    MediaIndexEntry entry;
    entry.pts = entry.dts = int64_t(cue.begin * 1000 + 0.5);
    if (cue.end > cue.begin) entry.duration = int32_t(std::min(double(INT32_MAX), (cue.end - cue.begin) * 1000 + 0.5));
    t.index->Append(entry);
  }
  RObject<CSubtitleProperties> p(new CSubtitleProperties);
  RObject<CContainerReader> container(new CContainerReader(ContainerFormat::TTML));
  if (!p || !container) return kErrOutOfMemory;
  p->SetFormat(document.legacyNamespace ? SubtitleFormat::DFXP : SubtitleFormat::TTML);
  p->SetTimeScale(t.scale);
  p->SetDuration(t.index->GetEndTime());
  RObject<CSubtitleIndexer> indexer(new CSubtitleIndexer(p.get(), t.index, t.streamIndex));
  if (!indexer) return kErrOutOfMemory;
  s.path.SafeAcquire(path);
  s.estimatedDuration = double(t.index->GetEndTime()) / 1000.0;
  s.container = std::move(container);
  s.subtitles.push_back(std::move(indexer));
  s.tracks.push_back(std::move(t));
  s.opened = true;
  s.Finish();
  return kOK;
}

}  // namespace

Status CAssetReader2::Open(CString* path) noexcept {
  if (!state_) return kErrNotInitialized;
  if (!path) return kErrInvalidArg;
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  if (s.opened) return kErrWrongState;
  if (IsTimedTextPath(path->GetChars())) {
    try {
      return OpenTimedText(s, path);
    } catch (...) {
      return kErrOutOfMemory;
    }
  }
  try {
    Av::SafeInput input;
    Status status = Av::OpenSafeInput(path->GetChars(), &s.stop, input);
    if (status != kOK) return status;
    AVFormatContext* ctx = input.format.get();
    if (NeedsProbe(ctx)) {
      // Decoding a little is the only way to learn some streams' parameters (MPEG-TS, raw streams).
      if (Status probed = Av::ProbeStreams(ctx); probed != kOK) return probed;
    }
    OpenedFile file;
    file.ctx = ctx;
    file.path = path->GetChars();
    file.quickTime = Av::IsQuickTimeFamily(ctx);
    if (file.quickTime) {
      file.apertures = Av::ReadCleanApertures(file.path);
      file.timeCodeTracks = Av::ReadTimeCodeTracks(file.path);
      file.channelLabels = Av::ReadChannelLabels(file.path);
      file.lastDurations = Av::ReadLastSampleDurations(file.path);
    }
    // The streams that may become tracks. Their index comes from the header where it holds the whole
    // sample table; else the file is read through (in large blocks).
    std::vector<int> media, video;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
      const AVStream* st = ctx->streams[i];
      const AVMediaType type = st->codecpar->codec_type;
      // A cover picture is no track, and no packet of the file.
      if (st->time_base.num <= 0 || st->time_base.den <= 0 || (st->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
      if (type == AVMEDIA_TYPE_VIDEO) video.push_back(int(i));
      if (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO || type == AVMEDIA_TYPE_SUBTITLE ||
          Av::MovTimedTextOf(st->codecpar) != Av::MovTimedText::kNone)
        media.push_back(int(i));
      else
        ctx->streams[i]->discard = AVDISCARD_ALL;
    }
    // Track time 0 is the stream's start as the header gives it, as for the decoding readers, which
    // open the file afresh: reading the first packets may settle a start the header left open.
    std::vector<int64_t> starts(ctx->nb_streams);
    for (unsigned i = 0; i < ctx->nb_streams; ++i) starts[i] = ctx->streams[i]->start_time;
    const bool walked = Av::WalkHeaderIndex(ctx, file.path, media, *input.file);
    // The video tracks' timing is that of their first packets, which the index then starts with; the
    // sound streams' layouts that only a decoder tells are those of their first frames.
    Av::AudioLayoutProbe layouts;
    layouts.Begin(ctx, media);
    FirstPackets first = ReadFirstPackets(ctx, video, s.stop, layouts, walked ? file.path : nullptr);
    file.layouts = &layouts;
    file.timing.resize(ctx->nb_streams);
    for (int i : video) {
      std::vector<int64_t> pts, durations;
      for (const PacketInfo& p : first.packets) {
        if (p.stream != i) continue;
        pts.push_back(p.pts);
        durations.push_back(p.duration);
        if (pts.size() >= size_t(Av::kTimingPackets)) break;
      }
      const AVStream* st = ctx->streams[i];
      file.timing[size_t(i)] = Av::TimingOf(st->time_base, st->r_frame_rate, st->avg_frame_rate, pts, durations);
    }
    file.container.Adopt(new CContainerReader(Av::ContainerCode(ctx, file.path)));
    if (!file.container) return kErrOutOfMemory;
    CopyMetadata(file.container->Metadata(), ctx->metadata, file.quickTime);
    file.container->SetChapters(Chapters(ctx));
    if (const AVDictionaryEntry* tc = av_dict_get(ctx->metadata, "timecode", nullptr, 0))
      file.containerTimeCode = tc->value;

    // Only the streams the header gave become tracks: one that a damaged file announces while its
    // first packets are read was never indexed, and has no start of its own.
    for (unsigned i = 0; i < starts.size(); ++i) {
      const AVStream* st = ctx->streams[i];
      Track t;
      t.streamIndex = int(i);
      t.timeBase = st->time_base;
      if (t.timeBase.num <= 0 || t.timeBase.den <= 0) continue;
      t.start = starts[i] != AV_NOPTS_VALUE ? starts[i] : 0;
      // A first packet the index keeps (a discarded one, wholly before the edit, takes its skip with it).
      for (const PacketInfo& p : first.packets)
        if (p.stream == int(i)) {
          if (!(p.flags & AV_PKT_FLAG_DISCARD)) t.leadingSkip = p.skip;
          break;
        }
      // Data, time-code and attachment streams are no media.
      Status added = kOK;
      const AVMediaType type = st->codecpar->codec_type;
      if (type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
        added = file.AddVideo(st, std::move(t));
      else if (type == AVMEDIA_TYPE_AUDIO)
        added = file.AddAudio(st, std::move(t));
      else if (type == AVMEDIA_TYPE_SUBTITLE || Av::MovTimedTextOf(st->codecpar) != Av::MovTimedText::kNone)
        added = file.AddSubtitle(st, std::move(t));
      if (added != kOK) return added;
    }

    s.path.SafeAcquire(path);
    s.estimatedDuration = file.EstimatedDuration();
    s.bitRate = file.BitRate();
    s.container = std::move(file.container);
    s.video = std::move(file.video);
    s.audio = std::move(file.audio);
    s.subtitles = std::move(file.subtitles);
    s.tracks = std::move(file.tracks);
    s.input = std::move(input);
    s.first = std::move(first);
    s.opened = true;
  } catch (...) {
    return kErrOutOfMemory;
  }
  // Indexing runs after the open, on its own thread; the thread keeps the state alive.
  try {
    std::shared_ptr<State> keep = state_;
    s.thread = std::thread([keep] { keep->RunIndexer(); });
  } catch (...) {
    s.RunIndexer();  // no thread to be had: index here
  }
  return kOK;
}

CString* CAssetReader2::GetPath() const noexcept {
  if (!state_) return nullptr;
  std::lock_guard lock(state_->mutex);
  return AddRef(state_->path.get());
}

CContainerReader* CAssetReader2::GetContainerReader() const noexcept {
  if (!state_) return nullptr;
  std::lock_guard lock(state_->mutex);
  return AddRef(state_->container.get());
}

double CAssetReader2::GetEstimatedMaxDuration() const noexcept {
  if (!state_) return 0.0;
  std::lock_guard lock(state_->mutex);
  return state_->estimatedDuration;
}

int64_t CAssetReader2::GetBitRate() const noexcept {
  if (!state_) return 0;
  std::lock_guard lock(state_->mutex);
  return state_->bitRate;
}

long CAssetReader2::GetVideoMediaCount() const noexcept {
  if (!state_) return 0;
  std::lock_guard lock(state_->mutex);
  return long(state_->video.size());
}

long CAssetReader2::GetAudioMediaCount() const noexcept {
  if (!state_) return 0;
  std::lock_guard lock(state_->mutex);
  return long(state_->audio.size());
}

long CAssetReader2::GetSubtitleMediaCount() const noexcept {
  if (!state_) return 0;
  std::lock_guard lock(state_->mutex);
  return long(state_->subtitles.size());
}

namespace {
template <class T>
T* At(const std::vector<RObject<T>>& list, long i) {
  return i >= 0 && size_t(i) < list.size() ? AddRef(list[size_t(i)].get()) : nullptr;
}
}  // namespace

CVideoIndexer* CAssetReader2::GetVideoIndexer(long media) const noexcept {
  if (!state_) return nullptr;
  std::lock_guard lock(state_->mutex);
  return At(state_->video, media);
}

CAudioIndexer* CAssetReader2::GetAudioIndexer(long media) const noexcept {
  if (!state_) return nullptr;
  std::lock_guard lock(state_->mutex);
  return At(state_->audio, media);
}

CSubtitleIndexer* CAssetReader2::GetSubtitleIndexer(long media) const noexcept {
  if (!state_) return nullptr;
  std::lock_guard lock(state_->mutex);
  return At(state_->subtitles, media);
}

int32_t CAssetReader2::GetStreamIndex(uint32_t kind, long media) const noexcept {
  RObject<CMediaIndexer> indexer;
  if (kind == kVideo) indexer.Adopt(GetVideoIndexer(media));
  if (kind == kAudio) indexer.Adopt(GetAudioIndexer(media));
  if (kind == kSubtitle) indexer.Adopt(GetSubtitleIndexer(media));
  return indexer ? indexer->GetStreamIndex() : -1;
}

bool CAssetReader2::GetIndexerFinished() const noexcept {
  if (!state_) return false;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->opened) return false;
  }
  return state_->IsFinished();
}

void CAssetReader2::SetProgressFunction(ProgressFunction function, void* context) noexcept {
  if (!state_) return;
  std::lock_guard lock(state_->progressMutex);
  state_->progress = function;
  state_->progressContext = function ? context : nullptr;
  // Indexing that ended before the registration (a file indexed from its header) still reports 'done'.
  if (function && state_->IsFinished()) function(1.0, kProgressDone, context);
}

bool CAssetReader2::HasProgressFunction() const noexcept {
  if (!state_) return false;
  std::lock_guard lock(state_->progressMutex);
  return state_->progress != nullptr;
}

Status CAssetReader2::WaitForIndexer(int64_t timeoutMs) const noexcept {
  if (!state_) return kErrNotInitialized;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->opened) return kErrWrongState;
  }
  std::unique_lock lock(state_->finishMutex);
  const auto done = [this] { return state_->finished; };
  if (timeoutMs < 0) {
    state_->finishCondition.wait(lock, done);
    return kOK;
  }
  return state_->finishCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs), done) ? kOK : kErrTimedOut;
}

Status CAssetReader2::GetLabelsForProperties(int8_t labels[16], int32_t& count,
                                             const CAudioProperties* properties) noexcept {
  count = 0;
  if (!labels || !properties) return kErrInvalidArg;
  std::memset(labels, 0, 16);
  const int32_t n = std::min<int32_t>(properties->GetChannels(), 16);
  for (int32_t c = 0; c < n; ++c) {
    int32_t label = 0;
    properties->GetChannelLabel(c, label);
    labels[c] = static_cast<int8_t>(label >= 0 && label <= 127 ? label : 0);
  }
  count = n;
  return kOK;
}

}  // namespace Quillmarsh::Mox
