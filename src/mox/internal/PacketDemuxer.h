// Internal to the media layer, not part of its interface.
// One stream of one file as compressed packets in file order, with seeking to the key frame at or
// before a timestamp. Owns its own demuxer. One thread at a time.
#pragma once

#include "mox/internal/SafeInput.h"

namespace Quillmarsh::Mox::Av {

class PacketDemuxer {
public:
  Status Open(const char* path, int streamIndex);
  AVFormatContext* Format() const { return input_.format.get(); }
  AVStream* Stream() const { return stream_; }

  // The next packet of the stream (the caller unreferences it); kEndOfData at the end of the file.
  Status Read(AVPacket* packet);
  // To the key frame at or before the stream timestamp (the start when there is none).
  Status SeekTo(int64_t pts);

private:
  Av::SafeInput input_;
  AVStream* stream_ = nullptr;
};

}  // namespace Quillmarsh::Mox::Av
