#include "mox/internal/PacketDemuxer.h"

#include "mox/internal/AvStatus.h"

namespace Quillmarsh::Mox::Av {

Status PacketDemuxer::Open(const char* path, int streamIndex) {
  Status st = OpenInput(path, input_);
  if (st != kOK) return st;
  AVFormatContext* fmt = input_.format.get();
  if (streamIndex < 0 || unsigned(streamIndex) >= fmt->nb_streams) return kErrInvalidArg;
  stream_ = fmt->streams[streamIndex];
  for (unsigned i = 0; i < fmt->nb_streams; ++i)
    fmt->streams[i]->discard = int(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  return kOK;
}

Status PacketDemuxer::Read(AVPacket* packet) {
  for (;;) {
    int err = av_read_frame(input_.format.get(), packet);
    // A read error at the end of a truncated file ends the data like the end of the file.
    if (err == AVERROR_EOF || err == AVERROR_INVALIDDATA || err == AVERROR(EIO)) return kEndOfData;
    if (err < 0) return StatusFromAv(err);
    if (packet->stream_index == stream_->index) return kOK;
    av_packet_unref(packet);
  }
}

Status PacketDemuxer::SeekTo(int64_t pts) {
  int err = av_seek_frame(input_.format.get(), stream_->index, pts, AVSEEK_FLAG_BACKWARD);
  // Before the first key frame: the key frame nearest the time.
  if (err < 0) err = avformat_seek_file(input_.format.get(), stream_->index, INT64_MIN, pts, INT64_MAX, 0);
  if (err < 0) err = av_seek_frame(input_.format.get(), stream_->index, 0, AVSEEK_FLAG_BYTE);
  return err < 0 ? StatusFromAv(err) : kOK;
}

}  // namespace Quillmarsh::Mox::Av
