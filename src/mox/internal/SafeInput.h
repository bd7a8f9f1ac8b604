// Internal to the media layer, not part of its interface.
#pragma once
// Opens a media file for reading under the layer's safety rules:
// - the path is opened as a local file: the "file" protocol alone, never a URL or a pipe;
// - the demuxer may open no other file or URL (playlists, concat lists, external data references):
//   nested opens are refused, and demuxers whose purpose is to follow other files are refused outright;
// - no single FFmpeg allocation exceeds kMaxAllocation (sizes read from a damaged header);
// - the number of streams FFmpeg creates is bounded;
// - a stop flag interrupts every blocking read (closing a reader while it indexes).

#include <atomic>

#include "mox/base/Status.h"
#include "mox/internal/AvHandles.h"
#include "mox/internal/FileReader.h"

namespace Quillmarsh::Mox::Av {

inline constexpr int kMaxStreamsPerKind = 64;
inline constexpr int kMaxChannels = 64;
// The largest single allocation FFmpeg may make in this process (bytes).
inline constexpr size_t kMaxAllocation = size_t(512) << 20;

// Owns the demuxer and the file it reads (the demuxer does not own our I/O context). Members are
// declared so that the demuxer is closed before the file.
struct SafeInput {
  std::unique_ptr<FileReader> file;
  FormatContextPtr format;
  int64_t fileSize = 0;
};

// stop may be null; when it becomes true, reads fail with AVERROR_EXIT.
Status OpenSafeInput(const char* path, const std::atomic<bool>* stop, SafeInput& out);

// OpenSafeInput without a stop flag, with the streams' parameters filled by probing when the header
// does not give them (StreamsIncomplete), as the asset reader opened the file: the same streams at the
// same indices.
Status OpenInput(const char* path, SafeInput& out);

// True when the header leaves streams or their parameters to the packets: streams that appear only as
// packets arrive (FLV, MPEG program streams), streams of no known codec (LATM AAC in MPEG-TS before
// its first packet), pictures without a size, sound without a rate or channels.
bool StreamsIncomplete(const AVFormatContext* ctx);
// Reads and decodes the start of the file to learn what the header does not say, bounded by
// kProbeBytes and kProbeSeconds; a failure is kErrDecoder (or the stop).
inline constexpr int64_t kProbeBytes = int64_t(16) << 20;
inline constexpr int kProbeSeconds = 5;
Status ProbeStreams(AVFormatContext* ctx);

// True for demuxers that keep a full sample table in the header (the index is ready after the open).
bool HasHeaderIndex(const AVInputFormat* format);

}  // namespace Quillmarsh::Mox::Av
