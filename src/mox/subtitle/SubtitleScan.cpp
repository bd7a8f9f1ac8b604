#include "mox/subtitle/SubtitleScan.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <queue>
#include <string>

#include "mox/base/MoxLog.h"
#include "mox/internal/AvHandles.h"
#include "mox/internal/AvStatus.h"
#include "mox/internal/PacketDemuxer.h"
#include "mox/internal/StreamCodes.h"
#include "mox/subtitle/A53CaptionData.h"
#include "mox/subtitle/CaptionAssEvents.h"
#include "mox/subtitle/Cea608ChannelFilter.h"
#include "mox/subtitle/Cea708Decoder.h"
#include "mox/subtitle/SubtitleDrawing.h"
#include "mox/subtitle/TtmlReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace Quillmarsh::Mox::Av {

bool IsCaptionChannel(int32_t channel) noexcept {
  return (channel >= 0 && channel <= 3) || (channel >= kFirst708Channel && channel <= kLast708Channel);
}

void ScannedSubtitles::SetHeader(std::string header) {
  std::lock_guard lock(mutex_);
  header_ = std::move(header);
}

void ScannedSubtitles::SetPictureSize(int32_t width, int32_t height) {
  std::lock_guard lock(mutex_);
  pictureWidth_ = width;
  pictureHeight_ = height;
}

void ScannedSubtitles::GetPictureSize(int32_t& width, int32_t& height) const {
  std::lock_guard lock(mutex_);
  width = pictureWidth_;
  height = pictureHeight_;
}

namespace {

size_t HeldBytes(const ScannedSubtitles::Event& e) {
  size_t bytes = sizeof e + e.line.capacity() + e.bitmaps.capacity() * sizeof(e.bitmaps[0]);
  for (const auto& r : e.bitmaps) bytes += r.palette.capacity() * sizeof(r.palette[0]) + r.packed.capacity();
  return bytes;
}

}  // namespace

bool ScannedSubtitles::Add(int64_t start, int64_t end, Event event) {
  event.line.shrink_to_fit();
  event.bitmaps.shrink_to_fit();
  const size_t bytes = HeldBytes(event);
  std::lock_guard lock(mutex_);
  if (events_.size() >= SubtitleTimeline::kMaxEvents || bytes > kMaxKeptBytes - keptBytes_) return false;
  // The event is stored before the timeline can name it.
  event.start = start;
  events_.push_back(std::move(event));
  if (!timeline_.AddEvent(start, end, uint32_t(events_.size() - 1))) {
    events_.pop_back();
    return false;
  }
  keptBytes_ += bytes;
  lastEnd_ = std::max(lastEnd_, std::max(start, end));
  return true;
}

size_t ScannedSubtitles::KeptBytes() const {
  std::lock_guard lock(mutex_);
  return keptBytes_;
}

void ScannedSubtitles::Finish(int64_t duration, Status status) {
  {
    std::lock_guard lock(mutex_);
    end_ = std::max(duration, lastEnd_);
    timeline_.Finish(end_, status);
    done_ = true;
  }
  finished_.notify_all();
}

Status ScannedSubtitles::WaitFinished(int64_t timeoutMs) const {
  std::unique_lock lock(mutex_);
  if (timeoutMs < 0) {
    finished_.wait(lock, [this] { return done_; });
    return kOK;
  }
  return finished_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return done_; }) ? kOK : kErrTimedOut;
}

std::string ScannedSubtitles::Header() const {
  std::lock_guard lock(mutex_);
  return header_;
}

std::vector<ScannedSubtitles::Event> ScannedSubtitles::Events(const std::vector<uint32_t>& ids) const {
  std::vector<uint32_t> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  std::lock_guard lock(mutex_);
  std::vector<Event> out;
  for (uint32_t id : sorted)
    if (id < events_.size()) out.push_back(events_[id]);
  return out;
}

int64_t ScannedSubtitles::LastEnd() const {
  std::lock_guard lock(mutex_);
  return lastEnd_;
}

int64_t ScannedSubtitles::FinishedEnd() const {
  std::lock_guard lock(mutex_);
  return done_ ? end_ : -1;
}

namespace {

// Cue clearing codes decode to subtitles without text; decoders without ends show a cue until the
// next. Such cues are held here until their end is known, and what is settled follows them.
class EventCollector {
 public:
  explicit EventCollector(ScannedSubtitles& out) : out_(out) {}

  // The lines and bitmaps of one decoded subtitle from start (track units); end < 0: until the next.
  // Nothing: a clear at start.
  bool Take(int64_t start, int64_t end, const std::vector<std::string>& lines,
            std::vector<CSubtitleGraphicsDataReference::BitmapRect> bitmaps = {}) {
    if (!CloseAt(start)) return false;
    std::vector<ScannedSubtitles::Event> taken;
    // Our read order, so libass keeps every line of the track apart.
    for (const std::string& text : lines) taken.push_back({start, std::to_string(readOrder_++) + text, {}});
    if (!bitmaps.empty()) taken.push_back({start, {}, std::move(bitmaps)});
    for (ScannedSubtitles::Event& e : taken) {
      if (end < 0) {
        open_.push_back(std::move(e));
      } else if (!out_.Add(start, end, std::move(e))) {
        return false;
      }
    }
    return true;
  }

  // Every event starting before time has been decoded.
  void Settle(int64_t time) {
    for (const auto& e : open_) time = std::min(time, e.start);
    out_.SetScanned(time);
  }

  // Held cues that started before time end there.
  bool CloseAt(int64_t time) {
    bool ok = true;
    for (auto it = open_.begin(); it != open_.end();) {
      if (it->start < time) {
        ok = out_.Add(it->start, time, std::move(*it)) && ok;
        it = open_.erase(it);
      } else {
        ++it;
      }
    }
    return ok;
  }

  // End of the track: held cues last until end (track units), or the timeline's end when end < 0.
  void Flush(int64_t end = -1) {
    for (auto& e : open_) out_.Add(e.start, end > e.start ? end : -1, std::move(e));
    open_.clear();
  }

  int NextReadOrder() { return readOrder_++; }

 private:
  ScannedSubtitles& out_;
  std::vector<ScannedSubtitles::Event> open_;
  int readOrder_ = 0;
};

// The ASS lines of a decoded subtitle without their ReadOrder field (text rectangles with text only).
std::vector<std::string> AssLines(const AVSubtitle& sub) {
  std::vector<std::string> lines;
  for (unsigned i = 0; i < sub.num_rects; ++i) {
    const AVSubtitleRect* rect = sub.rects[i];
    if (rect->type != SUBTITLE_ASS || !rect->ass) continue;
    const char* rest = std::strchr(rect->ass, ',');
    if (!rest) continue;
    const char* text = rest;
    for (int commas = 0; *text && commas < 8; ++text)
      if (*text == ',') ++commas;
    if (*text) lines.emplace_back(rest);
  }
  return lines;
}

// The palette rectangles of a decoded subtitle, packed; damaged ones and those past the caps are left out.
std::vector<CSubtitleGraphicsDataReference::BitmapRect> BitmapRects(const AVSubtitle& sub) {
  std::vector<CSubtitleGraphicsDataReference::BitmapRect> rects;
  for (unsigned i = 0; i < sub.num_rects && rects.size() < size_t(kMaxBitmapRects); ++i) {
    const AVSubtitleRect* rect = sub.rects[i];
    if (rect->type != SUBTITLE_BITMAP || !rect->data[0] || !rect->data[1]) continue;
    CSubtitleGraphicsDataReference::BitmapRect packed;
    if (PackBitmapRect(rect->data[0], rect->linesize[0], rect->x, rect->y, rect->w, rect->h,
                       reinterpret_cast<const uint32_t*>(rect->data[1]), rect->nb_colors, packed))
      rects.push_back(std::move(packed));
  }
  return rects;
}

// Times of the file as track units: from the first video stream's start (where the player's time 0
// is), in the source's scale.
struct TrackTime {
  int64_t originUs = 0;
  long long scale = 1000;

  TrackTime(const AVFormatContext* ctx, long long units, int videoStream, std::optional<int64_t> videoStart)
      : scale(units > 0 ? units : 1000) {
    if (videoStart && videoStream >= 0 && unsigned(videoStream) < ctx->nb_streams) {
      originUs = av_rescale_q(*videoStart, ctx->streams[videoStream]->time_base, AV_TIME_BASE_Q);
      return;
    }
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
      const AVStream* st = ctx->streams[i];
      if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (st->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
      if (st->start_time != AV_NOPTS_VALUE) originUs = av_rescale_q(st->start_time, st->time_base, AV_TIME_BASE_Q);
      break;
    }
  }
  int64_t FromUs(int64_t us) const {
    return av_rescale_q_rnd(us - originUs, AV_TIME_BASE_Q, AVRational{1, int(scale)},
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
  }
  int64_t FromStream(int64_t ts, AVRational tb) const {
    return ts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : FromUs(av_rescale_q(ts, tb, AV_TIME_BASE_Q));
  }
  int64_t FromMs(int64_t ms) const { return av_rescale(ms, scale, 1000); }
};

int64_t PacketTime(const AVPacket& p) { return p.pts != AV_NOPTS_VALUE ? p.pts : p.dts; }

// FFmpeg's 608 decoder behind the channel filter: cc_data triples of one channel in, screens out.
class Channel608Decoder {
 public:
  Status Open(int32_t channel, AVRational packetTimeBase) {
    if (channel < 0 || channel > 3) return kErrUnsupported;  // 608 data has no 708 services
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_EIA_608);
    if (!codec) return kErrUnsupported;
    codec_.reset(avcodec_alloc_context3(codec));
    packet_ = NewPacket();
    if (!codec_ || !packet_) return kErrOutOfMemory;
    codec_->pkt_timebase = packetTimeBase;
    const int e = avcodec_open2(codec_.get(), codec, nullptr);
    if (e < 0) return StatusFromAv(e);
    filter_.emplace(channel);
    return kOK;
  }

  std::string Header() const { return HeaderOf(*codec_); }

  // The triples at pts (packet time base); true and sub when a screen ended.
  bool Decode(const uint8_t* triples, size_t size, int64_t pts, AVSubtitle*& sub) {
    bytes_.clear();
    filter_->FilterTriples(triples, size, bytes_);
    return !bytes_.empty() && Send(pts, sub);
  }

  // The decoder hands a screen out only when the next one replaces it: an erase at pts ends the last.
  bool EndScreen(int64_t pts, AVSubtitle*& sub) {
    bytes_ = {0xFC, 0x94, 0x2C, 0xFC, 0x94, 0x2C};  // erase displayed memory, sent twice as 608 does
    return Send(pts, sub);
  }

  static std::string HeaderOf(const AVCodecContext& codec) {
    if (!codec.subtitle_header || codec.subtitle_header_size <= 0) return {};
    return std::string(reinterpret_cast<const char*>(codec.subtitle_header), size_t(codec.subtitle_header_size));
  }

 private:
  bool Send(int64_t pts, AVSubtitle*& sub) {
    av_packet_unref(packet_.get());
    if (av_new_packet(packet_.get(), int(bytes_.size())) < 0) return false;
    std::memcpy(packet_->data, bytes_.data(), bytes_.size());
    packet_->pts = packet_->dts = pts;
    int got = 0;
    sub = subtitle_.Slot();
    return avcodec_decode_subtitle2(codec_.get(), sub, &got, packet_.get()) >= 0 && got;
  }

  CodecContextPtr codec_;
  std::optional<Cea608ChannelFilter> filter_;
  PacketPtr packet_;
  std::vector<uint8_t> bytes_;
  DecodedSubtitle subtitle_;
};

// A subtitle decoder over FFmpeg's: text decoders as they are, 608 data through Channel608Decoder.
class StreamSubtitleDecoder {
 public:
  Status Open(const AVStream* stream, int32_t channel) {
    if (stream->codecpar->codec_id == AV_CODEC_ID_EIA_608) {
      cc608_.emplace();
      return cc608_->Open(channel, stream->time_base);
    }
    // WebVTT in MP4: the cues' text goes to the decoder of WebVTT files.
    boxedCues_ = MovTimedTextOf(stream->codecpar) == MovTimedText::kWebVtt;
    const AVCodec* codec = avcodec_find_decoder(boxedCues_ ? AV_CODEC_ID_WEBVTT : stream->codecpar->codec_id);
    if (!codec) return kErrUnsupported;
    codec_.reset(avcodec_alloc_context3(codec));
    if (!codec_) return kErrOutOfMemory;
    int e = boxedCues_ ? 0 : avcodec_parameters_to_context(codec_.get(), stream->codecpar);
    if (e < 0) return StatusFromAv(e);
    codec_->pkt_timebase = stream->time_base;
    e = avcodec_open2(codec_.get(), codec, nullptr);
    return e < 0 ? StatusFromAv(e) : kOK;
  }

  std::string Header() const { return cc608_ ? cc608_->Header() : Channel608Decoder::HeaderOf(*codec_); }

  // Decodes one packet; false when it gave no subtitle.
  bool Decode(AVPacket& packet, AVSubtitle*& sub) {
    if (cc608_) return cc608_->Decode(packet.data, size_t(packet.size), PacketTime(packet), sub);
    if (boxedCues_) return DecodeBoxedCues(packet, sub);
    int got = 0;
    sub = subtitle_.Slot();
    return avcodec_decode_subtitle2(codec_.get(), sub, &got, &packet) >= 0 && got;
  }

  // The picture bitmap subtitles are placed in: the decoder's (from the track), else the video's.
  int PictureWidth() const { return codec_ && codec_->width > 0 ? codec_->width : videoWidth_; }
  int PictureHeight() const { return codec_ && codec_->height > 0 ? codec_->height : videoHeight_; }
  void SetVideoSize(const AVFormatContext* ctx) {
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
      const AVCodecParameters* par = ctx->streams[i]->codecpar;
      if (par->codec_type == AVMEDIA_TYPE_VIDEO && par->width > 0 && par->height > 0) {
        videoWidth_ = par->width;
        videoHeight_ = par->height;
        return;
      }
    }
  }

  // The screen still shown at the end of the stream, ended at pts; false for none.
  bool Drain(int64_t pts, AVSubtitle*& sub) { return cc608_ && cc608_->EndScreen(pts, sub); }

 private:
  // A WebVTT sample of MP4: the text of each cue box ('vttc', its 'payl'), one line each, for the
  // sample's time; an empty cue ('vtte') or none is a gap.
  bool DecodeBoxedCues(const AVPacket& packet, AVSubtitle*& sub) {
    std::string text;
    const auto boxes = [](const uint8_t* at, const uint8_t* end, auto&& each) {
      while (end - at >= 8) {
        const uint32_t size = uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
        if (size < 8 || size > uint64_t(end - at)) return;
        each(at + 4, at + 8, at + size);
        at += size;
      }
    };
    boxes(packet.data, packet.data + packet.size, [&](const uint8_t* type, const uint8_t* body, const uint8_t* end) {
      if (std::memcmp(type, "vttc", 4) != 0) return;
      boxes(body, end, [&](const uint8_t* childType, const uint8_t* childBody, const uint8_t* childEnd) {
        if (std::memcmp(childType, "payl", 4) != 0) return;
        if (!text.empty()) text += '\n';
        text.append(reinterpret_cast<const char*>(childBody), size_t(childEnd - childBody));
      });
    });
    if (text.empty()) return false;
    PacketPtr cue = NewPacket();
    if (!cue || av_new_packet(cue.get(), int(text.size())) < 0) return false;
    std::memcpy(cue->data, text.data(), text.size());
    cue->pts = packet.pts;
    cue->dts = packet.dts;
    cue->duration = packet.duration;
    int got = 0;
    sub = subtitle_.Slot();
    return avcodec_decode_subtitle2(codec_.get(), sub, &got, cue.get()) >= 0 && got;
  }

  bool boxedCues_ = false;
  std::optional<Channel608Decoder> cc608_;
  CodecContextPtr codec_;
  DecodedSubtitle subtitle_;
  int videoWidth_ = 720;  // a DVD picture when nothing says otherwise
  int videoHeight_ = 576;
};

// A decoded subtitle into the collector: its start and end from its own times, else the packet's.
bool TakeSubtitle(const AVSubtitle& sub, const AVPacket& packet, AVRational packetTb, const TrackTime& time,
                  EventCollector& events) {
  const int64_t baseUs = sub.pts != AV_NOPTS_VALUE
                             ? sub.pts
                             : av_rescale_q(std::max<int64_t>(0, PacketTime(packet)), packetTb, AV_TIME_BASE_Q);
  const int64_t start = time.FromUs(baseUs + int64_t(sub.start_display_time) * 1000);
  int64_t end = -1;
  if (sub.end_display_time != UINT32_MAX && sub.end_display_time > sub.start_display_time)
    end = time.FromUs(baseUs + int64_t(sub.end_display_time) * 1000);
  return events.Take(start, end, AssLines(sub), BitmapRects(sub));
}

// Every packet of a subtitle stream of the open demuxer.
Status ScanStream(PacketDemuxer& demuxer, const TrackTime& time, int32_t channel, const std::atomic<bool>& stop,
                  ScannedSubtitles& out) {
  StreamSubtitleDecoder decoder;
  if (Status st = decoder.Open(demuxer.Stream(), channel); st != kOK) return st;
  decoder.SetVideoSize(demuxer.Format());
  out.SetHeader(decoder.Header());
  out.SetPictureSize(decoder.PictureWidth(), decoder.PictureHeight());
  EventCollector events(out);
  PacketPtr packet = NewPacket();
  if (!packet) return kErrOutOfMemory;
  const AVRational tb = demuxer.Stream()->time_base;
  int64_t lastEnd = AV_NOPTS_VALUE;  // of the last packet's data, stream time base
  for (;;) {
    if (stop.load(std::memory_order_relaxed)) return kErrCancelled;
    const Status st = demuxer.Read(packet.get());
    if (st == kEndOfData) break;
    if (st != kOK) return st;
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> unref(packet.get(), av_packet_unref);
    AVSubtitle* sub = nullptr;
    if (decoder.Decode(*packet, sub) && !TakeSubtitle(*sub, *packet, tb, time, events)) return kErrDecoder;
    if (PacketTime(*packet) != AV_NOPTS_VALUE) {
      events.Settle(time.FromStream(PacketTime(*packet), tb));
      lastEnd = PacketTime(*packet) + std::max<int64_t>(0, packet->duration);
    }
  }
  // A screen still shown at the end lasts as long as the data that brought it (a 608 track's last sample).
  AVSubtitle* last = nullptr;
  av_packet_unref(packet.get());
  packet->pts = packet->dts = lastEnd;
  if (lastEnd != AV_NOPTS_VALUE && decoder.Drain(lastEnd, last) && !TakeSubtitle(*last, *packet, tb, time, events))
    return kErrDecoder;
  events.Flush();
  return kOK;
}

// The caption triples of one picture, ordered by presentation time.
struct CaptionPicture {
  int64_t pts;
  int64_t duration;
  std::vector<uint8_t> triples;
  bool operator>(const CaptionPicture& o) const { return pts > o.pts; }
};

// Pictures are decoded ahead of their display (B-frames); this many are enough to put them in order.
constexpr size_t kReorderPictures = 32;

std::optional<CaptionCarrier> CarrierOf(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_H264: return CaptionCarrier::kH264;
    case AV_CODEC_ID_HEVC: return CaptionCarrier::kHevc;
    case AV_CODEC_ID_MPEG2VIDEO:
    case AV_CODEC_ID_MPEG1VIDEO: return CaptionCarrier::kMpeg2;
    default: return std::nullopt;
  }
}

// One 608 channel or 708 service of the pictures' triples, in presentation order.
class CaptionDecoder {
 public:
  CaptionDecoder(int32_t channel, ScannedSubtitles& out) : out_(out), events_(out), channel_(channel) {}

  Status Open() {
    if (channel_ >= kFirst708Channel) {
      decoder708_.emplace(channel_ - kFirst708Channel + 1);
      return kOK;
    }
    // The 608 decoder works in microseconds here, the pictures' times as the clock gives them.
    cc608_.emplace();
    if (Status st = cc608_->Open(channel_, AV_TIME_BASE_Q); st != kOK) return st;
    out_.SetHeader(cc608_->Header());
    return (packet_ = NewPacket()) ? kOK : kErrOutOfMemory;
  }

  bool Decode(int64_t us, int64_t time, const std::vector<uint8_t>& triples, const TrackTime& clock) {
    if (decoder708_) {
      decoder708_->Decode(time, triples.data(), triples.size());
      if (!Take708(false)) return false;
      int64_t settled = time;
      for (const Cea708Cue& cue : open708_) settled = std::min(settled, cue.start);
      out_.SetScanned(settled);
      return true;
    }
    AVSubtitle* sub = nullptr;
    if (cc608_->Decode(triples.data(), triples.size(), us, sub) && !TakeAt(*sub, us, clock)) return false;
    events_.Settle(time);
    return true;
  }

  void Finish(int64_t endUs, int64_t end, const TrackTime& clock) {
    if (decoder708_) {
      decoder708_->Flush(end);
      Take708(true);
      return;
    }
    AVSubtitle* sub = nullptr;
    if (cc608_->EndScreen(endUs, sub)) TakeAt(*sub, endUs, clock);
    events_.Flush();
  }

 private:
  bool TakeAt(const AVSubtitle& sub, int64_t us, const TrackTime& clock) {
    packet_->pts = packet_->dts = us;
    return TakeSubtitle(sub, *packet_, AV_TIME_BASE_Q, clock, events_);
  }

  bool Take708(bool all) {
    open708_.clear();
    for (Cea708Cue& cue : decoder708_->TakeCues()) {
      if (cue.end < 0 && !all) {
        open708_.push_back(std::move(cue));
        continue;
      }
      if (!out_.Add(cue.start, cue.end, {cue.start, Cea708AssEvent(cue, events_.NextReadOrder()), {}})) return false;
    }
    return true;
  }

  ScannedSubtitles& out_;
  EventCollector events_;
  int32_t channel_;
  std::optional<Cea708Decoder> decoder708_;
  std::vector<Cea708Cue> open708_;
  std::optional<Channel608Decoder> cc608_;
  PacketPtr packet_;
};

// The A/53 captions of a video stream. found tells whether any picture carried caption data; while
// there is a fallback and none has been found, nothing is settled (the fallback may still fill it).
Status ScanCaptions(PacketDemuxer& demuxer, const TrackTime& time, int32_t channel, bool hasFallback,
                    const std::atomic<bool>& stop, ScannedSubtitles& out, bool& found) {
  found = false;
  const AVStream* stream = demuxer.Stream();
  const std::optional<CaptionCarrier> carrier = CarrierOf(stream->codecpar->codec_id);
  if (!carrier) return kOK;
  const int nalLength = NalLengthSizeFromExtradata(*carrier, stream->codecpar->extradata,
                                                   size_t(std::max(0, stream->codecpar->extradata_size)));
  CaptionDecoder decoder(channel, out);
  if (Status st = decoder.Open(); st != kOK) return st;
  std::priority_queue<CaptionPicture, std::vector<CaptionPicture>, std::greater<>> pending;
  int64_t endUs = 0;  // of the last picture
  auto emit = [&](const CaptionPicture& picture) {
    const int64_t us = av_rescale_q(picture.pts, stream->time_base, AV_TIME_BASE_Q);
    endUs = std::max(endUs, av_rescale_q(picture.pts + picture.duration, stream->time_base, AV_TIME_BASE_Q));
    const int64_t lastTime = time.FromUs(us);
    if (!found && hasFallback) return true;
    return decoder.Decode(us, lastTime, picture.triples, time);
  };
  PacketPtr packet = NewPacket();
  if (!packet) return kErrOutOfMemory;
  for (;;) {
    if (stop.load(std::memory_order_relaxed)) return kErrCancelled;
    const Status st = demuxer.Read(packet.get());
    if (st == kEndOfData) break;
    if (st != kOK) return st;
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> unref(packet.get(), av_packet_unref);
    if (PacketTime(*packet) == AV_NOPTS_VALUE) continue;
    CaptionPicture picture{PacketTime(*packet), std::max<int64_t>(0, packet->duration), {}};
    AppendA53CaptionData(*carrier, packet->data, size_t(packet->size), nalLength, picture.triples);
    found = found || !picture.triples.empty();
    pending.push(std::move(picture));
    if (pending.size() > kReorderPictures) {
      if (!emit(pending.top())) return kErrDecoder;
      pending.pop();
    }
  }
  for (; !pending.empty(); pending.pop())
    if (!emit(pending.top())) return kErrDecoder;
  if (found || !hasFallback) decoder.Finish(endUs, time.FromUs(endUs), time);
  return kOK;
}

Status ScanTtml(const SubtitleSource& source, const std::atomic<bool>& stop, ScannedSubtitles& out) {
  TtmlDocument document;
  std::string error;
  if (Status st = ReadTtmlFile(source.path.c_str(), document, error); st != kOK) return st;
  int readOrder = 0;
  for (const TtmlCue& cue : document.cues) {
    if (stop.load(std::memory_order_relaxed)) return kErrCancelled;
    const auto units = [&](double seconds) { return int64_t(seconds * double(source.timeScale) + 0.5); };
    const std::string line = TtmlAssEvent(cue, document.FindRegion(cue.region), readOrder++);
    if (!out.Add(units(cue.begin), cue.end < 0 ? -1 : units(cue.end), {0, line, {}})) return kErrDecoder;
  }
  return kOK;
}

// TTML in MP4: each sample a document, read as a TTML file is, its times on the track's media clock.
Status ScanTtmlSamples(PacketDemuxer& demuxer, const TrackTime& time, const std::atomic<bool>& stop,
                       ScannedSubtitles& out) {
  PacketPtr packet = NewPacket();
  if (!packet) return kErrOutOfMemory;
  const AVRational tb = demuxer.Stream()->time_base;
  int readOrder = 0;
  for (;;) {
    if (stop.load(std::memory_order_relaxed)) return kErrCancelled;
    const Status st = demuxer.Read(packet.get());
    if (st == kEndOfData) break;
    if (st != kOK) return st;
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> unref(packet.get(), av_packet_unref);
    TtmlDocument document;
    std::string error;
    if (ReadTtml(reinterpret_cast<const char*>(packet->data), size_t(packet->size), document, error) != kOK) {
      MoxLog("TTML sample at %lld not read: %s", static_cast<long long>(PacketTime(*packet)), error.c_str());
      continue;
    }
    for (const TtmlCue& cue : document.cues) {
      const auto units = [&](double seconds) { return time.FromUs(int64_t(seconds * 1e6 + 0.5)); };
      const std::string line = TtmlAssEvent(cue, document.FindRegion(cue.region), readOrder++);
      if (!out.Add(units(cue.begin), cue.end < 0 ? -1 : units(cue.end), {0, line, {}})) return kErrDecoder;
    }
    if (PacketTime(*packet) != AV_NOPTS_VALUE) out.SetScanned(time.FromStream(PacketTime(*packet), tb));
  }
  return kOK;
}

Status Scan(const SubtitleSource& source, int32_t channel, const std::atomic<bool>& stop, ScannedSubtitles& out) {
  if (source.kind == SubtitleSource::Kind::kTtml) return ScanTtml(source, stop, out);
  PacketDemuxer demuxer;
  if (Status st = demuxer.Open(source.path.c_str(), source.streamIndex); st != kOK) return st;
  const TrackTime time(demuxer.Format(), source.timeScale, source.videoStreamIndex, source.videoStart);
  if (source.kind == SubtitleSource::Kind::kSubtitleStream) {
    if (MovTimedTextOf(demuxer.Stream()->codecpar) == MovTimedText::kTtml)
      return ScanTtmlSamples(demuxer, time, stop, out);
    return ScanStream(demuxer, time, channel, stop, out);
  }
  bool found = false;
  if (!IsCaptionChannel(channel)) return kErrInvalidArg;
  Status st = ScanCaptions(demuxer, time, channel, source.fallbackStreamIndex >= 0, stop, out, found);
  if (st != kOK || found || source.fallbackStreamIndex < 0) return st;
  // No caption data in the pictures: the file's 608 track is the source.
  PacketDemuxer fallback;
  if (channel > 3 || fallback.Open(source.path.c_str(), source.fallbackStreamIndex) != kOK) return kOK;
  return ScanStream(fallback, time, channel, stop, out);
}

}  // namespace

void ScanSubtitles(const SubtitleSource& source, int32_t channel, const std::atomic<bool>& stop,
                   ScannedSubtitles& out) {
  Status st = kErrOutOfMemory;
  try {
    st = Scan(source, channel, stop, out);
  } catch (...) {
  }
  out.Finish(source.duration, st);
}

}  // namespace Quillmarsh::Mox::Av
