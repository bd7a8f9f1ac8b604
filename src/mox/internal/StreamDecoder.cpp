#include "mox/internal/StreamDecoder.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "mox/internal/AvStatus.h"
#include "mox/internal/NalUnits.h"
#include "mox/internal/TimeCodeMessages.h"

extern "C" {
#include <libavutil/cpu.h>
}

namespace Quillmarsh::Mox::Av {

namespace {
std::atomic<int> fixedDefaultThreads{0};  // SetDefaultDecoderThreads (0: none)
}  // namespace

void SetDefaultDecoderThreads(int threads) { fixedDefaultThreads.store(std::max(threads, 0)); }

int DefaultDecoderThreads(int cores, int width, int height) {
  cores = std::max(cores, 1);
  if (int64_t(width) * height > kLargePicturePixels) return cores;
  return std::min(cores >= 6 ? cores - 2 : cores, kMostSmallPictureThreads);
}

namespace {
// Consecutive undecodable packets after which the stream counts as broken.
constexpr int kMaxBadPackets = 64;

// False for an index of entries none of which is marked as a key frame (AVI writers that leave the
// flags of sound chunks out): FFmpeg's index search then finds nothing to seek to.
bool IndexMarksKeyFrames(AVStream* st) {
  const int n = avformat_index_get_entries_count(st);
  for (int i = 0; i < n; ++i) {
    const AVIndexEntry* e = avformat_index_get_entry(st, i);
    if (e && (e->flags & AVINDEX_KEYFRAME)) return true;
  }
  return n == 0;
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
  seekFlags_ =
      stream_->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && !IndexMarksKeyFrames(stream_) ? AVSEEK_FLAG_ANY : 0;
  threads_ = threads < 0 ? 0 : threads;
  return OpenCodec(threads_);
}

namespace {
// Decoders whose output depends on nothing but the packets since the last seek point, so that a decode
// after a seek gives the very samples of a decode from the start: MPEG audio's fixed-point decoders
// round with a running dither, its floating-point ones do not.
const AVCodec* FindDecoder(AVCodecID id) {
  const char* exact = id == AV_CODEC_ID_MP1 ? "mp1float" : id == AV_CODEC_ID_MP2 ? "mp2float" : nullptr;
  const AVCodec* dec = exact ? avcodec_find_decoder_by_name(exact) : nullptr;
  return dec ? dec : avcodec_find_decoder(id);
}
}  // namespace

Status StreamDecoder::OpenCodec(int threads) {
  const AVCodec* dec = FindDecoder(stream_->codecpar->codec_id);
  if (!dec) return kErrUnsupported;
  codec_.reset(avcodec_alloc_context3(dec));
  // The buffers of a previous context's threads are not kept for this one.
  framePool_.Reset();
  if (!codec_) return kErrOutOfMemory;
  if (avcodec_parameters_to_context(codec_.get(), stream_->codecpar) < 0) return kErrDecoder;
  codec_->pkt_timebase = stream_->time_base;
  const int fixed = fixedDefaultThreads.load();
  codec_->thread_count =
      threads > 0 ? threads
      : fixed > 0 ? fixed
                  : DefaultDecoderThreads(av_cpu_count(), stream_->codecpar->width, stream_->codecpar->height);
  codec_->thread_type = frameThreads_ ? (FF_THREAD_FRAME | FF_THREAD_SLICE) : FF_THREAD_SLICE;
  framePool_.Install(codec_.get());
  if (stream_->codecpar->codec_id == AV_CODEC_ID_H264) {
    const AVCodecParameters* par = stream_->codecpar;
    dropUnsent_ = H264FramesOnly(par->extradata, size_t(std::max(par->extradata_size, 0)));
    lengthSize_ = LengthSize(AV_CODEC_ID_H264, par->extradata, size_t(std::max(par->extradata_size, 0)));
  } else if (stream_->codecpar->codec_id == AV_CODEC_ID_HEVC) {
    // FFmpeg's HEVC decoder skips no picture for AVDISCARD_NONREF: those it would have decoded in full.
    const AVCodecParameters* par = stream_->codecpar;
    const size_t extraSize = size_t(std::max(par->extradata_size, 0));
    dropUnsent_ = HevcTemporalLayers(par->extradata, extraSize) == 1;
    lengthSize_ = LengthSize(AV_CODEC_ID_HEVC, par->extradata, extraSize);
    hevc_ = true;
  }
  ++opens_;
  // AC-3's zero-bit mantissas are filled with noise from a generator that runs on across frames; its
  // consistent mode seeds it from each frame, so that a decode after a seek gives the same samples.
  Dictionary options;
  if (dec->id == AV_CODEC_ID_AC3 || dec->id == AV_CODEC_ID_EAC3) options.Set("cons_noisegen", "1");
  const int err = avcodec_open2(codec_.get(), dec, options.Slot());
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
  threads_ = threads < 0 ? 0 : threads;
  return OpenCodec(threads_);
}

Status StreamDecoder::RestartOnSliceThreads() {
  frameThreads_ = false;
  if (Status st = OpenCodec(threads_); st != kOK) return st;
  LogError("decoding on frame threads after a broken packet; decoding again on slice threads", AVERROR_INVALIDDATA);
  const int64_t key = keysSent_.empty() ? AV_NOPTS_VALUE : keysSent_.front();
  keysSent_.clear();
  skipUntilPts_ = lastGivenPts_;
  if (key == AV_NOPTS_VALUE || av_seek_frame(input_.format.get(), stream_->index, key, AVSEEK_FLAG_BACKWARD) < 0) {
    // No key frame to go back to: on from where the demuxer stands.
    skipUntilPts_ = AV_NOPTS_VALUE;
    return kOK;
  }
  awaitingKey_ = true;
  return kOK;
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
    if (packet_->flags & AV_PKT_FLAG_KEY) {
      const int64_t key = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
      if (key != AV_NOPTS_VALUE) keysSent_.push_back(key);
    }
    if (decodeTimeContainer_ && packet_->pts == AV_NOPTS_VALUE && packet_->dts != AV_NOPTS_VALUE)
      decodeTimesOnly_ = true;
    if (droppable_) {
      const bool skip =
          packet_->pts != AV_NOPTS_VALUE && !(packet_->flags & AV_PKT_FLAG_KEY) && droppable_(packet_->pts);
      codec_->skip_frame = skip ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
      if (skip && (lastDroppable_ == AV_NOPTS_VALUE || packet_->pts > lastDroppable_)) lastDroppable_ = packet_->pts;
      // A skipped picture still takes a frame thread's turn, and the threads' output lags by a number
      // of packets: one never sent keeps every thread on pictures that count.
      if (skip && dropUnsent_ &&
          (hevc_ ? IsDisposableHevcPicture(packet_->data, size_t(packet_->size), lengthSize_)
                 : IsDisposableH264Picture(packet_->data, size_t(packet_->size), lengthSize_))) {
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
    if (frameThreads_ && codec_->codec_type == AVMEDIA_TYPE_VIDEO) return RestartOnSliceThreads();
    // A corrupt packet: skip it, unless the stream yields nothing decodable at all.
    if (++badPackets_ > kMaxBadPackets) return kErrDecoder;
  }
}

Status StreamDecoder::Receive(AVFrame* frame) {
  for (;;) {
    int err = avcodec_receive_frame(codec_.get(), frame);
    if (err >= 0) {
      const int64_t pts = frame->best_effort_timestamp;
      if (skipUntilPts_ != AV_NOPTS_VALUE && pts != AV_NOPTS_VALUE && pts <= skipUntilPts_) {
        av_frame_unref(frame);  // given before the restart
        continue;
      }
      skipUntilPts_ = AV_NOPTS_VALUE;
      if (pts != AV_NOPTS_VALUE) {
        lastGivenPts_ = pts;
        // Every frame after this one decodes from the last key frame at or before it, or a later one.
        while (keysSent_.size() >= 2 && keysSent_[1] <= pts) keysSent_.pop_front();
      }
      return kOK;
    }
    if (err == AVERROR_EOF) return kEndOfData;
    if (err != AVERROR(EAGAIN)) {
      if (err == AVERROR(ENOMEM)) return kErrOutOfMemory;
      if (frameThreads_ && codec_->codec_type == AVMEDIA_TYPE_VIDEO) {
        if (Status st = RestartOnSliceThreads(); st != kOK) return st;
        continue;
      }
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
  if (err < 0) err = av_seek_frame(input_.format.get(), stream_->index, pts, AVSEEK_FLAG_BACKWARD | seekFlags_);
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
  lastGivenPts_ = skipUntilPts_ = AV_NOPTS_VALUE;
  keysSent_.clear();
  return err < 0 ? StatusFromAv(err) : kOK;
}

}  // namespace Quillmarsh::Mox::Av
