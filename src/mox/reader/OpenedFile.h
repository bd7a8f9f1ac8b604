#pragma once
// Internal to the media layer, not part of its interface.
// What the asset reader's open learns of a file while it lists its tracks (CAssetReader2Tracks.cpp),
// before the reader takes the container, the tracks and their indexers over.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include "mox/internal/CleanAperture.h"
#include "mox/internal/LastSampleDurations.h"
#include "mox/internal/TimeCodeTracks.h"
#include "mox/internal/VideoTiming.h"
#include "mox/reader/CAssetReader2State.h"

namespace Quillmarsh::Mox {

namespace Av {
class AudioLayoutProbe;
}

// The language a stream's metadata names (three lower-case letters), as its media's; every entry of
// metadata as text (QuickTime's generic keys by the names we use), for a media or the container.
void SetLanguage(CMediaProperties* p, const AVDictionary* metadata);
void CopyMetadata(CPropertySet& to, const AVDictionary* metadata, bool quickTime);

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

}  // namespace Quillmarsh::Mox
