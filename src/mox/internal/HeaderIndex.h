// Internal to the media layer, not part of its interface.
#pragma once
// Files whose index the demuxer holds whole once the header is read: QuickTime and MP4 movies keep every
// sample's position, size, times and sync flag in their sample tables. Such a file's packets can be
// walked without reading their data (FileReader::SkipDataFromNowOn), giving the very packets a read of
// the whole file would, composition offsets and edit lists applied.

#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace Quillmarsh::Mox::Av {

class FileReader;

// True when the header's sample table covers every listed stream (streams: their numbers in the file):
// a movie that is not fragmented (its fragments would be read as data), where each listed stream has
// entries, and a codec the demuxer hands on as stored (for others it parses or rewrites the data).
bool HasCompleteHeaderIndex(const AVFormatContext* ctx, const char* path, const std::vector<int>& streams);

// For a file of a complete header index, before its first packet is read: from now on its packets are
// walked without their data, with no parser (one would read the undefined data; the sample table's
// sync flags stand instead of the parser's), and true. Otherwise the file is read in large blocks, for
// the scan, and false.
bool WalkHeaderIndex(AVFormatContext* ctx, const char* path, const std::vector<int>& streams, FileReader& file);

// Off makes every file be scanned packet by packet (the oracle of the tests). On by default.
void SetHeaderIndexEnabled(bool enabled);

}  // namespace Quillmarsh::Mox::Av
