// Internal to the media layer, not part of its interface.
#pragma once
// The field order of video streams whose container leaves it unknown (H.264 in MP4 or QuickTime
// without a 'fiel' box, DV anywhere), read from the first pictures without decoding them: H.264's and
// MPEG-2's pictures as FFmpeg's parser reads their headers (field or frame pictures, the picture
// structure message, the first field), DV's from the video source control pack of its frame header.
// H.264 whose parameter sets code frames only and no picture structure is progressive from its
// configuration alone.
// The open feeds the first packets it reads anyway; a stream is read until its order is known or
// kMaxPackets packets, whichever comes first.

#include <cstdint>
#include <memory>
#include <vector>

#include "mox/internal/AvHandles.h"

namespace Quillmarsh::Mox::Av {

class FieldOrderProbe {
 public:
  static constexpr int kMaxPackets = 4;
  // The start of a packet is enough: the headers come first (a longer one is cut there).
  static constexpr int kMaxPacketBytes = 1 << 18;

  // Takes the listed streams (their numbers in ctx) that are video of such a codec whose field order
  // the container leaves unknown.
  void Begin(const AVFormatContext* ctx, const std::vector<int>& streams);
  // True while the stream's order is still to be read.
  bool Wants(int stream) const;
  // Reads the start of one packet of a stream it wants: size bytes of data (at most kMaxPacketBytes,
  // of a packet that may be longer).
  void Feed(int stream, const uint8_t* data, int size);
  // What the pictures said, or AV_FIELD_UNKNOWN (also for a stream not probed).
  AVFieldOrder Order(int stream) const;

 private:
  struct Probe {
    int stream = -1;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int height = 0;
    int lengthSize = 0;  // H.264 units after lengths of this many bytes (0: start codes)
    ParserPtr parser;
    CodecContextPtr context;
    int packets = 0;
    AVFieldOrder order = AV_FIELD_UNKNOWN;
    bool done = false;
  };
  std::vector<std::unique_ptr<Probe>> probes_;
  Probe* Find(int stream) const;
};

// The field order a DV frame's header gives, as FFmpeg's decoder gives it for each frame: 720-line
// pictures progressive, 1080-line upper field first where the pack says the first field is, standard
// definition interlaced lower field first unless the pack says otherwise; unknown without the pack.
AVFieldOrder DvFieldOrder(const uint8_t* frame, size_t size, int height);

}  // namespace Quillmarsh::Mox::Av
