// The asset reader's open: the file's container, chapters and streams (probed where the header does
// not tell), the first packets, and the tracks handed to the reader before its indexing thread
// starts; a timed-text document, which no demuxer opens, is read whole at once.
#include <algorithm>
#include <cctype>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mathematics.h>
}

#include "mox/base/MoxLog.h"
#include "mox/internal/AudioLayoutProbe.h"
#include "mox/internal/CleanAperture.h"
#include "mox/internal/HeaderIndex.h"
#include "mox/internal/LastSampleDurations.h"
#include "mox/internal/SafeInput.h"
#include "mox/internal/StreamCodes.h"
#include "mox/internal/TimeCodeTracks.h"
#include "mox/internal/VideoTiming.h"
#include "mox/format/ContainerFormat.h"
#include "mox/format/SubtitleFormat.h"
#include "mox/subtitle/TtmlReader.h"
#include "mox/time/CTimeScale.h"
#include "mox/reader/OpenedFile.h"

namespace Quillmarsh::Mox {

namespace {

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

AVRational FrameRate(const AVStream* st) {
  if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0) return st->avg_frame_rate;
  if (st->r_frame_rate.num > 0 && st->r_frame_rate.den > 0) return st->r_frame_rate;
  return AVRational{0, 1};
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

}  // namespace Quillmarsh::Mox
