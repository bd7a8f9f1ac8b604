// Internal to the media layer, not part of its interface.
// Secondary subtitle files beside a movie (.scc, .srt, .vtt, .txt and the like) read through FFmpeg's
// text-subtitle demuxers only: a file any other demuxer claims is refused before it is opened. All
// events are decoded once into ASS event lines (TTML and ITT files go to the TTML reader instead).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "mox/base/Status.h"

namespace Quillmarsh::Mox::Av {

// The demuxers a secondary text file may be read with.
inline constexpr const char* kTextSubtitleDemuxers = "scc,srt,webvtt,ass,microdvd,mpl2,vplayer,subviewer,aqtitle,pjs";
inline constexpr int64_t kMaxTextSubtitleBytes = int64_t(32) << 20;

struct TextSubtitleEvent {
  int64_t start = 0;  // milliseconds
  int64_t end = -1;   // milliseconds; -1: until the next event
  std::string ass;    // event line: ReadOrder, Layer, Style, Name, MarginL, MarginR, MarginV, Effect, Text
};

struct TextSubtitleTrack {
  std::string demuxer;                    // FFmpeg's demuxer name ("srt", "scc", ...)
  std::string codec;                      // FFmpeg's decoder name ("subrip", "cc_dec", ...)
  std::string header;                     // the decoder's ASS script header
  int64_t duration = 0;                   // milliseconds: the end of the last event
  std::vector<TextSubtitleEvent> events;  // in start order
};

// True when the demuxer name is one of kTextSubtitleDemuxers.
bool IsTextSubtitleDemuxer(const char* name);

// Opens the file and decodes every event of its first subtitle stream. kErrUnsupported when no text
// subtitle demuxer claims it (an unknown .txt), kErrDecoder when it is over kMaxTextSubtitleBytes or
// holds more events than a timeline keeps. stop (may be null) cancels with kErrCancelled.
Status ReadTextSubtitleFile(const char* path, const std::atomic<bool>* stop, TextSubtitleTrack& out);

}  // namespace Quillmarsh::Mox::Av
