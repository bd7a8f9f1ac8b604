#include "mox/internal/StreamDecoder.h"

#include <algorithm>
#include <cstring>

#include "mox/internal/AvStatus.h"
#include "mox/internal/NalUnits.h"
#include "mox/internal/TimeCodeMessages.h"

extern "C" {
#include <libavutil/cpu.h>
}

namespace Quillmarsh::Mox::Av {

namespace {
// Consecutive undecodable packets after which the stream counts as broken.
constexpr int kMaxBadPackets = 64;

// Decoder threads: one per core, less two where there are six or more, for the reader's conversion
// (on slice threads of its own) and its caller. FFmpeg's own choice, one more than the cores, gains no
// speed then: each frame thread holds a decoder state of its own, faulted in afresh, and holds back
// the output by one more picture, both of which an exact seek pays in full (on 8 cores 6 threads seek
// a 1080p H.264 group of pictures in a sixth less time than 9, and decode as fast).
int DecoderThreads() {
  const int cores = av_cpu_count();
  return cores >= 6 ? cores - 2 : std::max(cores, 1);
}
}  // namespace

Status StreamDecoder::Open(const char* path, int streamIndex, bool frameThreads, int threads) {
  Status st = OpenInput(path, input_);
  AVFormatContext* fmt = input_.format.get();
  if (st != kOK) return st;
  if (streamIndex < 0 || unsigned(streamIndex) >= fmt->nb_streams) return kErrInvalidArg;
  stream_ = fmt->streams[streamIndex];
  for (unsigned i = 0; i < fmt->nb_streams; ++i)
    input_.format->streams[i]->discard = int(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  packet_ = NewPacket();
  if (!packet_) return kErrOutOfMemory;
  // AVI gives decode times only, which the reordering delay corrects; frame threads would publish that
  // delay only after the first frames are out.
  decodeTimeContainer_ = std::strcmp(fmt->iformat->name, "avi") == 0;
  frameThreads_ = frameThreads && !decodeTimeContainer_;
  return OpenCodec(threads < 0 ? 0 : threads);
}

Status StreamDecoder::OpenCodec(int threads) {
  const AVCodec* dec = avcodec_find_decoder(stream_->codecpar->codec_id);
  if (!dec) return kErrUnsupported;
  codec_.reset(avcodec_alloc_context3(dec));
  // The buffers of a previous context's threads are not kept for this one.
  framePool_.Reset();
  if (!codec_) return kErrOutOfMemory;
  if (avcodec_parameters_to_context(codec_.get(), stream_->codecpar) < 0) return kErrDecoder;
  codec_->pkt_timebase = stream_->time_base;
  codec_->thread_count = threads > 0 ? threads : DecoderThreads();
  codec_->thread_type = frameThreads_ ? (FF_THREAD_FRAME | FF_THREAD_SLICE) : FF_THREAD_SLICE;
  framePool_.Install(codec_.get());
  if (stream_->codecpar->codec_id == AV_CODEC_ID_H264) {
    const AVCodecParameters* par = stream_->codecpar;
    dropUnsent_ = H264FramesOnly(par->extradata, size_t(std::max(par->extradata_size, 0)));
    lengthSize_ = LengthSize(AV_CODEC_ID_H264, par->extradata, size_t(std::max(par->extradata_size, 0)));
  }
  ++opens_;
  const int err = avcodec_open2(codec_.get(), dec, nullptr);
  if (err < 0) {
    LogError("opening the decoder", err);
    return err == AVERROR(ENOMEM) ? kErrOutOfMemory : kErrDecoder;
  }
  draining_ = false;
  badPackets_ = 0;
  return kOK;
}

int StreamDecoder::Threads() const { return codec_ ? codec_->thread_count : 0; }

Status StreamDecoder::SetThreadLimit(int threads) {
  if (!stream_) return kErrNotInitialized;
  return OpenCodec(threads < 0 ? 0 : threads);
}

Status StreamDecoder::Feed() {
  for (;;) {
    int err = av_read_frame(input_.format.get(), packet_.get());
    if (err < 0) {
      // End of file or a read error at the end of a truncated file: drain what the decoder holds.
      draining_ = true;
      avcodec_send_packet(codec_.get(), nullptr);
      return err == AVERROR_EOF || err == AVERROR_INVALIDDATA || err == AVERROR(EIO) ? kOK : StatusFromAv(err);
    }
    if (packet_->stream_index != stream_->index || (awaitingKey_ && !(packet_->flags & AV_PKT_FLAG_KEY))) {
      av_packet_unref(packet_.get());
      continue;
    }
    awaitingKey_ = false;
    if (decodeTimeContainer_ && packet_->pts == AV_NOPTS_VALUE && packet_->dts != AV_NOPTS_VALUE)
      decodeTimesOnly_ = true;
    if (droppable_) {
      const bool skip =
          packet_->pts != AV_NOPTS_VALUE && !(packet_->flags & AV_PKT_FLAG_KEY) && droppable_(packet_->pts);
      codec_->skip_frame = skip ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
      if (skip && (lastDroppable_ == AV_NOPTS_VALUE || packet_->pts > lastDroppable_)) lastDroppable_ = packet_->pts;
      // A skipped picture still takes a frame thread's turn, and the threads' output lags by a number
      // of packets: one never sent keeps every thread on pictures that count.
      if (skip && dropUnsent_ && IsDisposableH264Picture(packet_->data, size_t(packet_->size), lengthSize_)) {
        av_packet_unref(packet_.get());
        continue;
      }
    }
    err = avcodec_send_packet(codec_.get(), packet_.get());
    av_packet_unref(packet_.get());
    if (err >= 0) {
      badPackets_ = 0;
      return kOK;
    }
    if (err == AVERROR(ENOMEM)) return kErrOutOfMemory;
    // A corrupt packet: skip it, unless the stream yields nothing decodable at all.
    if (++badPackets_ > kMaxBadPackets) return kErrDecoder;
  }
}

Status StreamDecoder::Receive(AVFrame* frame) {
  for (;;) {
    int err = avcodec_receive_frame(codec_.get(), frame);
    if (err >= 0) return kOK;
    if (err == AVERROR_EOF) return kEndOfData;
    if (err != AVERROR(EAGAIN)) {
      if (err == AVERROR(ENOMEM)) return kErrOutOfMemory;
      if (++badPackets_ > kMaxBadPackets) return kErrDecoder;
      continue;
    }
    if (draining_) return kEndOfData;
    Status st = Feed();
    if (st != kOK) return st;
  }
}

Status StreamDecoder::SeekTo(int64_t pts, bool toStart) {
  int err = -1;
  if (toStart && !(input_.format->iformat->flags & AVFMT_NO_BYTE_SEEK) && input_.format->iformat->read_timestamp)
    err = av_seek_frame(input_.format.get(), -1, 0, AVSEEK_FLAG_BYTE);
  // The start: a time far before the first packet. Aiming at the first packet's own time fails where
  // an edit starts ahead of the first key frame, and the demuxer then stays where it stood.
  if (err < 0 && toStart)
    err = av_seek_frame(input_.format.get(), stream_->index, pts - (int64_t(1) << 40), AVSEEK_FLAG_BACKWARD);
  if (err < 0) err = av_seek_frame(input_.format.get(), stream_->index, pts, AVSEEK_FLAG_BACKWARD);
  if (err < 0) {
    // Before the first key frame, or a container without an index: the key frame nearest the time,
    // else the first byte.
    err = avformat_seek_file(input_.format.get(), stream_->index, INT64_MIN, pts, INT64_MAX, 0);
    if (err < 0) err = av_seek_frame(input_.format.get(), stream_->index, 0, AVSEEK_FLAG_BYTE);
  }
  avcodec_flush_buffers(codec_.get());
  codec_->skip_frame = AVDISCARD_DEFAULT;
  draining_ = false;
  badPackets_ = 0;
  awaitingKey_ = startAtKey_ && !toStart;
  return err < 0 ? StatusFromAv(err) : kOK;
}

}  // namespace Quillmarsh::Mox::Av
