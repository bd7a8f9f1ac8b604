// Internal to the media layer, not part of its interface.
// One stream of one file, demuxed and decoded in FFmpeg's loop shape: read, send, receive until
// EAGAIN/EOF, drain at the end, flush after a seek. Owns its own demuxer. One thread at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "mox/internal/DecoderFramePool.h"
#include "mox/internal/SafeInput.h"

namespace Quillmarsh::Mox::Av {

// Pictures of more than 1920x1088 pixels.
inline constexpr int64_t kLargePicturePixels = int64_t(1920) * 1088;
inline constexpr int kMostSmallPictureThreads = 8;

// The decoder threads of a decoder opened without a count. Up to 1080p: one per core, less two where
// there are six or more, for the reader's conversion (on threads of its own) and its caller, and at
// most kMostSmallPictureThreads; FFmpeg's own choice, one more than the cores, gains no speed there, as
// each frame thread holds a decoder state of its own, faulted in afresh, and holds back the output by
// one more picture, both of which an exact seek pays in full (on 8 cores 6 threads seek a 1080p H.264
// group of pictures in a sixth less time than 9, and decode as fast; on 16 cores beside other work, 8
// threads seek in a sixth less time than 14 and decode a fifth faster). Larger pictures: one per core,
// as a picture's decode then outweighs a thread's state (on 6 cores a 2160p HEVC exact seek 137 frames
// into its group takes a fifth less time on 6 threads than on 4; on 16 cores 16 threads decode it
// faster than 12).
int DefaultDecoderThreads(int cores, int width, int height);

// Fixes the thread count of every decoder opened from now on without a count of its own (0: sized by
// the machine's cores again, as above). What a decode gives never depends on the count; the tests that
// compare decodes run at several counts to show it, whatever the machine's cores.
void SetDefaultDecoderThreads(int threads);

class StreamDecoder {
 public:
  // Opens the file's stream and its decoder on at most `threads` threads (0: the default count).
  Status Open(const char* path, int streamIndex, bool frameThreads, int threads = 0);
  AVFormatContext* Format() const { return input_.format.get(); }
  AVStream* Stream() const { return stream_; }
  AVCodecContext* Codec() const { return codec_.get(); }
  // Reopens the decoder with at most this many threads (0: the default count). Every
  // frame it held is gone and the demuxer stays where it stands: the next frames need a seek first.
  Status SetThreadLimit(int threads);
  // The threads the open decoder runs on, as FFmpeg settled them (1 for a decoder without threads).
  int Threads() const;
  // How often the decoder was opened: once by Open, once more by each SetThreadLimit.
  int Opens() const { return opens_; }

  // The next decoded frame in presentation order; kEndOfData once drained.
  Status Receive(AVFrame* frame);
  // Seeks to the key frame at or before the stream timestamp and flushes the decoder; toStart goes to
  // the first byte where the container allows it (timestamp searches in MPEG-TS may skip the first GOP).
  Status SeekTo(int64_t pts, bool toStart = false);
  // Video: after a seek (not to the start) packets are dropped up to the first that the demuxer's
  // parser marks as a key frame, so that no picture is decoded from missing references (MPEG-TS seeks
  // land on the packet nearest the time, whatever it holds).
  void SetStartAtKeyFrames(bool on) { startAtKey_ = on; }
  // While set, packets whose timestamp the predicate calls droppable are decoded with non-reference
  // frames skipped (they would be dropped anyway): exact seeking costs only the reference frames.
  // H.264 packets that hold only a non-reference picture are then not sent at all.
  void SetDroppable(std::function<bool(int64_t pts)> droppable) {
    droppable_ = std::move(droppable);
    lastDroppable_ = AV_NOPTS_VALUE;
  }
  // The latest timestamp of a packet decoded with non-reference frames skipped since SetDroppable
  // (AV_NOPTS_VALUE: none).
  int64_t LastDroppablePts() const { return lastDroppable_; }
  // True once a packet of a container that stores decode times (AVI) came without a presentation time:
  // the frames' times are then decode times, late by the decoder's reordering delay. Elsewhere a packet
  // without one (MPEG program streams leave some out) says nothing of the others.
  bool DecodeTimesOnly() const { return decodeTimesOnly_; }

 private:
  Status Feed();
  Status OpenCodec(int threads);
  // A packet that fails to decode on frame threads leaves the pictures decoded after it on other
  // threads with a reference that never was (the threads after it took its references, which a decode
  // on one thread drops with it): the decoder starts again on slice threads from the key frame of the
  // first frame not given yet and gives the frames after the last one given, as a decode on one
  // thread does.
  Status RestartOnSliceThreads();

  Av::SafeInput input_;
  // Before the context: it gives out buffers until the context is closed.
  DecoderFramePool framePool_;
  CodecContextPtr codec_;
  PacketPtr packet_;
  AVStream* stream_ = nullptr;
  bool draining_ = false;
  int badPackets_ = 0;
  std::function<bool(int64_t)> droppable_;
  int64_t lastDroppable_ = AV_NOPTS_VALUE;
  bool startAtKey_ = false;
  bool decodeTimesOnly_ = false;
  bool decodeTimeContainer_ = false;
  bool frameThreads_ = false;
  int seekFlags_ = 0;         // AVSEEK_FLAG_ANY for sound whose index marks no key frame: every packet starts one
  bool awaitingKey_ = false;  // since the last seek no key frame came
  int threads_ = 0;           // asked of SetThreadLimit (0: the default count)
  // Of the key-frame packets sent since the last seek, the one at or before the last frame given and
  // those after it. A failure surfaces only once the threads after it took their packets, which may
  // reach past the next key frames: the decoder starts again from the first of these, not the last.
  std::deque<int64_t> keysSent_;
  int64_t lastGivenPts_ = AV_NOPTS_VALUE;  // of the last frame given out
  int64_t skipUntilPts_ = AV_NOPTS_VALUE;  // after a restart, frames up to this were given already
  // H.264 of frame pictures, HEVC of one sub-layer: droppable packets of non-reference pictures are not
  // sent at all.
  bool dropUnsent_ = false;
  int lengthSize_ = 0;  // of its units (0: start codes)
  bool hevc_ = false;   // dropUnsent_ checks HEVC units (else H.264)
  int opens_ = 0;
};

}  // namespace Quillmarsh::Mox::Av
