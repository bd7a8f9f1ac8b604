// Internal to the media layer, not part of its interface.
#pragma once
// The channels of audio streams as their decoder gives them on the first decoded frame, for streams
// whose container names a count and no layout: DTS and MPEG audio in MP4 come with no layout and a
// count of 2 whatever they hold, and AAC with parametric stereo is configured as mono yet decodes to
// stereo. The open feeds the first packets it reads anyway; a stream is decoded until its first frame
// or kMaxPackets packets, whichever comes first.

#include <memory>
#include <vector>

#include "mox/internal/AvHandles.h"

namespace Quillmarsh::Mox::Av {

class AudioLayoutProbe {
 public:
  static constexpr int kMaxPackets = 8;
  static constexpr int kMaxPacketBytes = 1 << 20;

  // Takes the listed streams (their numbers in ctx) that are sound of a codec FFmpeg decodes and whose
  // layout the container leaves unspecified.
  void Begin(const AVFormatContext* ctx, const std::vector<int>& streams);
  // True while the stream waits for its first frame.
  bool Wants(int stream) const;
  // True while any stream does.
  bool Pending() const;
  // Decodes one packet of a stream it wants (data and size as stored).
  void Feed(int stream, const uint8_t* data, int size);
  // The first decoded frame's layout, or null when none came (or the stream was not probed).
  const AVChannelLayout* Layout(int stream) const;

 private:
  struct Probe {
    int stream = -1;
    CodecContextPtr codec;
    int packets = 0;
    bool done = false;
    ChannelLayout layout;
    bool found = false;
  };
  std::vector<std::unique_ptr<Probe>> probes_;
  Probe* Find(int stream) const;
};

}  // namespace Quillmarsh::Mox::Av
