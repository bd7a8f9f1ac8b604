// Writes the caption and bitmap-subtitle files the media-layer tests and benchmarks read, which the
// ffmpeg command cannot make: it attaches no A/53 caption data to the pictures it encodes (and its
// HEVC encoder none at all), and it encodes DVD subtitles only from bitmaps.
//
//   captions <file> h264|mpeg2|hevc [seconds [width height]]
//     30 fps video whose every picture carries cc_data (libx264 with B-frames writes it as SEI,
//     mpeg2video as picture user data; for libx265 with B-frames this program writes the prefix SEI
//     of each picture itself). A cycle of 5 s repeats: CC1 "CC one" 1-2 s, CC2 "CC two" 3-4 s, CC3
//     "CC three" 1.5-2.5 s, CC4 "CC four" 3.5-4.5 s (pop-on 608 captions shown by their
//     end-of-caption code), and the six 708 services: service 1 "Service one" 0.5-1.5 s, 2 "Service
//     two" 2.5-3.5 s, 3 "Service three" 1-2 s, 4 "Service four" 3-4 s, 5 "Service five" 1.5-2.5 s and
//     6 "Service six" 3.5-4.5 s. Services 5 and 6 share their caption channel packets with the
//     blocks of services 1 and 2.
//   dvdsub <file> <events>
//     A Matroska file of one 720x576 DVD subtitle track: event i from 3.6 i s to 3.6 i + 3 s, a 720x96
//     rectangle at y 460 of glyph-like runs that differ per event.
//
// A program of the build, not of the library; it exits non-zero with a message on any failure.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mox/internal/AvHandles.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

using namespace Quillmarsh::Mox::Av;

namespace {

constexpr int kFps = 30;
constexpr int kCycleFrames = 5 * kFps;
// cc_data triples per picture: A/53 allows 20 at 30 fps, one pair for each 608 field and 18 for DTVCC.
constexpr int kTriplesPerPicture = 20;
constexpr int kDtvccTriples = kTriplesPerPicture - 2;

[[noreturn]] void Fail(const char* what, int err = 0) {
  char text[AV_ERROR_MAX_STRING_SIZE] = "";
  if (err < 0) av_strerror(err, text, sizeof text);
  std::fprintf(stderr, "SubtitleFixtureMaker: %s %s\n", what, text);
  std::exit(1);
}

void Check(int err, const char* what) {
  if (err < 0) Fail(what, err);
}

uint8_t OddParity(uint8_t b) {
  b &= 0x7F;
  int bits = 0;
  for (int i = 0; i < 7; ++i) bits += (b >> i) & 1;
  return bits % 2 == 0 ? uint8_t(b | 0x80) : b;
}

using Pair = std::pair<uint8_t, uint8_t>;

// The 608 byte pairs of one field over a cycle; padding where nothing is sent.
struct Field608 {
  std::vector<Pair> pairs = std::vector<Pair>(kCycleFrames, Pair{0x80, 0x80});

  // A pop-on caption of a channel (1 or 2) of the field, shown from frame show until frame clear.
  // miscHigh is the first byte of the channel-1 miscellaneous control codes: 0x14 on field 1, 0x15
  // on field 2; channel 2 sets bit 3 of every control code's first byte.
  void PopOn(int channel, uint8_t miscHigh, const std::string& text, int show, int clear) {
    const uint8_t chan = channel == 2 ? 0x08 : 0x00;
    const auto code = [&](uint8_t hi, uint8_t lo) { return Pair{OddParity(hi | chan), OddParity(lo)}; };
    std::vector<Pair> load = {code(miscHigh, 0x20), code(miscHigh, 0x20),  // resume caption loading
                              code(miscHigh, 0x2E), code(miscHigh, 0x2E),  // erase non-displayed memory
                              code(0x14, 0x60),     code(0x14, 0x60)};     // row 15, column 0, white
    for (size_t i = 0; i < text.size(); i += 2)
      load.push_back({OddParity(uint8_t(text[i])), OddParity(i + 1 < text.size() ? uint8_t(text[i + 1]) : 0)});
    int at = show - int(load.size());
    for (const Pair& p : load) pairs.at(size_t(at++)) = p;
    pairs.at(size_t(show)) = pairs.at(size_t(show + 1)) = code(miscHigh, 0x2F);    // end of caption: shown
    pairs.at(size_t(clear)) = pairs.at(size_t(clear + 1)) = code(miscHigh, 0x2C);  // erase displayed memory
  }
};

// The DTVCC service blocks sent in each frame of a cycle, one caption channel packet a frame.
struct Dtvcc {
  std::vector<std::vector<uint8_t>> blocks = std::vector<std::vector<uint8_t>>(kCycleFrames);

  void Block(int frame, int service, const std::vector<uint8_t>& data) {
    std::vector<uint8_t>& sent = blocks.at(size_t(frame));
    sent.push_back(uint8_t(service << 5 | int(data.size())));
    sent.insert(sent.end(), data.begin(), data.end());
  }

  // Window 0 of the service defined visible with the text (bottom centre), then deleted.
  void Caption(int service, const std::string& text, int show, int clear) {
    std::vector<uint8_t> define = {0x98,         // DF0
                                   0x20,         // visible, priority 0
                                   74,           // anchor row 74 (absolute)
                                   105,          // anchor column 105 of 210
                                   0x70,         // anchor point bottom centre, one row
                                   31,           // 32 columns
                                   1 << 3 | 1};  // window and pen style 1
    define.insert(define.end(), text.begin(), text.end());
    Block(show, service, define);
    Block(clear, service, {0x8C, 0x01});  // DLW window 0
  }

  // The caption channel packet of each frame of the cycle (empty where none is sent), with its
  // sequence number left 0: the frame's number within the whole file sets it (Numbered).
  std::vector<std::vector<uint8_t>> Packets() const {
    std::vector<std::vector<uint8_t>> packets(blocks.size());
    for (size_t f = 0; f < blocks.size(); ++f) {
      if (blocks[f].empty()) continue;
      std::vector<uint8_t> p = {0};
      p.insert(p.end(), blocks[f].begin(), blocks[f].end());
      if (p.size() % 2) p.push_back(0);  // a null block header pads to the packet's even size
      if (p.size() > size_t(kDtvccTriples) * 2) Fail("caption channel packet too long for a picture");
      p[0] = uint8_t(p.size() / 2);
      packets[f] = std::move(p);
    }
    return packets;
  }
};

struct CaptionCycle {
  Field608 field1, field2;
  std::vector<std::vector<uint8_t>> dtvcc;
  // How many caption channel packets a cycle sends before each frame, and in all.
  std::vector<int> packetsBefore = std::vector<int>(kCycleFrames);
  int packetsPerCycle = 0;

  CaptionCycle() {
    field1.PopOn(1, 0x14, "CC one", 30, 60);
    field1.PopOn(2, 0x14, "CC two", 90, 120);
    field2.PopOn(1, 0x15, "CC three", 45, 75);
    field2.PopOn(2, 0x15, "CC four", 105, 135);
    Dtvcc services;
    services.Caption(1, "Service one", 15, 45);
    services.Caption(2, "Service two", 75, 105);
    services.Caption(3, "Service three", 30, 60);
    services.Caption(4, "Service four", 90, 120);
    services.Caption(5, "Service five", 45, 75);
    services.Caption(6, "Service six", 105, 135);
    dtvcc = services.Packets();
    for (size_t f = 0; f < dtvcc.size(); ++f) {
      packetsBefore[f] = packetsPerCycle;
      packetsPerCycle += dtvcc[f].empty() ? 0 : 1;
    }
  }

  // The cc_data triples of a frame, in the layout of AV_FRAME_DATA_A53_CC.
  std::vector<uint8_t> Triples(int64_t frame) const {
    const size_t f = size_t(frame % kCycleFrames);
    std::vector<uint8_t> t = {0xFC, field1.pairs[f].first, field1.pairs[f].second,
                              0xFD, field2.pairs[f].first, field2.pairs[f].second};
    std::vector<uint8_t> packet = dtvcc[f];
    // The packets are numbered 0 to 3 in sending order, on across the cycles.
    const int64_t sequence = frame / kCycleFrames * packetsPerCycle + packetsBefore[f];
    if (!packet.empty()) packet[0] = uint8_t((sequence & 3) << 6 | packet[0]);
    for (int i = 0; i < kDtvccTriples; ++i) {
      const size_t at = size_t(i) * 2;
      if (at < packet.size())
        t.insert(t.end(), {uint8_t(i == 0 ? 0xFF : 0xFE), packet[at], packet[at + 1]});
      else
        t.insert(t.end(), {0xFA, 0x00, 0x00});  // an empty DTVCC slot (cc_valid 0)
    }
    return t;
  }
};

// The prefix SEI NAL unit (Annex B, with its start code) of one picture's cc_data: an ATSC
// user_data_registered_itu_t_t35 message ("GA94", user data type 3), emulation prevented.
std::vector<uint8_t> HevcCaptionSei(const std::vector<uint8_t>& triples) {
  std::vector<uint8_t> payload = {0xB5,
                                  0x00,
                                  0x31,
                                  'G',
                                  'A',
                                  '9',
                                  '4',
                                  0x03,
                                  uint8_t(0x40 | (triples.size() / 3 & 0x1F)),  // process_cc_data_flag, cc_count
                                  0xFF};                                        // em_data
  payload.insert(payload.end(), triples.begin(), triples.end());
  payload.push_back(0xFF);          // marker bits
  std::vector<uint8_t> rbsp = {4};  // user_data_registered_itu_t_t35
  for (size_t left = payload.size();; left -= 255) {
    rbsp.push_back(uint8_t(std::min<size_t>(left, 255)));
    if (left < 255) break;
  }
  rbsp.insert(rbsp.end(), payload.begin(), payload.end());
  rbsp.push_back(0x80);                                 // rbsp_trailing_bits
  std::vector<uint8_t> nal = {0, 0, 0, 1, 39 << 1, 1};  // PREFIX_SEI_NUT, layer 0, temporal id 0
  int zeros = 0;
  for (uint8_t b : rbsp) {
    if (zeros >= 2 && b <= 3) {
      nal.push_back(3);
      zeros = 0;
    }
    nal.push_back(b);
    zeros = b == 0 ? zeros + 1 : 0;
  }
  return nal;
}

// Offsets of the start codes (00 00 01, the first zero of 00 00 00 01) of an Annex B packet.
std::vector<size_t> StartCodes(const uint8_t* p, size_t size) {
  std::vector<size_t> starts;
  for (size_t i = 0; i + 3 <= size; ++i) {
    if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1) continue;
    starts.push_back(i > 0 && p[i - 1] == 0 ? i - 1 : i);
    i += 2;
  }
  return starts;
}

// The packet with the SEI put before its first picture slice (a prefix SEI precedes the slices of
// its access unit; parameter sets and x265's own SEI stay in front).
void InsertBeforeFirstSlice(AVPacket* packet, const std::vector<uint8_t>& sei) {
  const std::vector<size_t> starts = StartCodes(packet->data, size_t(packet->size));
  size_t at = size_t(packet->size);
  for (size_t start : starts) {
    const size_t header = start + (packet->data[start + 2] == 1 ? 3 : 4);
    if (header < size_t(packet->size) && (packet->data[header] >> 1 & 0x3F) < 32) {
      at = start;
      break;
    }
  }
  if (at == size_t(packet->size)) Fail("no picture slice in an HEVC packet");
  PacketPtr out = NewPacket();
  Check(av_new_packet(out.get(), packet->size + int(sei.size())), "packet");
  Check(av_packet_copy_props(out.get(), packet), "packet properties");
  std::memcpy(out->data, packet->data, at);
  std::memcpy(out->data + at, sei.data(), sei.size());
  std::memcpy(out->data + at + sei.size(), packet->data + at, size_t(packet->size) - at);
  av_packet_unref(packet);
  av_packet_move_ref(packet, out.get());
}

struct Output {
  OutputContextPtr format;
  AVStream* stream = nullptr;

  explicit Output(const char* path) {
    AVFormatContext* f = nullptr;
    Check(avformat_alloc_output_context2(&f, nullptr, nullptr, path), "no muxer for the file name");
    format.reset(f);
  }
  void Open(const char* path) {
    if (!(format->oformat->flags & AVFMT_NOFILE)) Check(avio_open(&format->pb, path, AVIO_FLAG_WRITE), "open");
    Check(avformat_write_header(format.get(), nullptr), "write header");
  }
  void Write(AVPacket* packet, AVRational from) {
    av_packet_rescale_ts(packet, from, stream->time_base);
    packet->stream_index = stream->index;
    Check(av_interleaved_write_frame(format.get(), packet), "write packet");
  }
};

// Writes what the encoder has ready; with a cycle, each packet gets its picture's caption SEI (the
// packet's presentation time is its frame number).
void Drain(AVCodecContext* encoder, Output& out, const CaptionCycle* seiOf = nullptr) {
  PacketPtr packet = NewPacket();
  for (;;) {
    const int err = avcodec_receive_packet(encoder, packet.get());
    if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return;
    Check(err, "encode");
    if (seiOf) InsertBeforeFirstSlice(packet.get(), HevcCaptionSei(seiOf->Triples(packet->pts)));
    out.Write(packet.get(), encoder->time_base);
  }
}

int MakeCaptions(const char* path, const std::string& codec, double seconds, int width, int height) {
  const bool hevc = codec == "hevc";
  const AVCodec* encoderCodec = codec == "h264"    ? avcodec_find_encoder_by_name("libx264")
                                : codec == "mpeg2" ? avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO)
                                : hevc             ? avcodec_find_encoder_by_name("libx265")
                                                   : nullptr;
  if (!encoderCodec) Fail("no encoder for the codec");
  Output out(path);
  CodecContextPtr encoder(avcodec_alloc_context3(encoderCodec));
  encoder->width = width;
  encoder->height = height;
  encoder->pix_fmt = AV_PIX_FMT_YUV420P;
  encoder->time_base = {1, kFps};
  encoder->framerate = {kFps, 1};
  encoder->gop_size = 12;
  encoder->max_b_frames = 2;
  if (codec == "h264") {
    av_opt_set(encoder->priv_data, "preset", "ultrafast", 0);  // the B-frames above still apply
  } else if (hevc) {
    av_opt_set(encoder->priv_data, "preset", "ultrafast", 0);
    av_opt_set(encoder->priv_data, "x265-params", "bframes=2:b-adapt=0:log-level=error", 0);
  } else {
    encoder->bit_rate = int64_t(width) * height * 4;
  }
  if (!hevc) av_opt_set_int(encoder->priv_data, "a53cc", 1, 0);
  if (out.format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  Check(avcodec_open2(encoder.get(), encoderCodec, nullptr), "open encoder");
  out.stream = avformat_new_stream(out.format.get(), nullptr);
  if (!out.stream) Fail("new stream");
  out.stream->time_base = encoder->time_base;
  Check(avcodec_parameters_from_context(out.stream->codecpar, encoder.get()), "stream parameters");
  out.Open(path);

  const CaptionCycle cycle;
  FramePtr frame = NewFrame();
  frame->width = width;
  frame->height = height;
  frame->format = AV_PIX_FMT_YUV420P;
  Check(av_frame_get_buffer(frame.get(), 0), "frame buffer");
  const int64_t frames = int64_t(seconds * kFps + 0.5);
  for (int64_t n = 0; n < frames; ++n) {
    Check(av_frame_make_writable(frame.get()), "writable frame");
    // A moving gradient, so the encoder has something to code.
    for (int y = 0; y < height; ++y)
      std::memset(frame->data[0] + y * frame->linesize[0], int((y + n * 4) & 0xFF), size_t(width));
    for (int p = 1; p < 3; ++p)
      for (int y = 0; y < height / 2; ++y)
        std::memset(frame->data[p] + y * frame->linesize[p], 128 + int(p * 20), size_t(width / 2));
    frame->pts = n;
    av_frame_remove_side_data(frame.get(), AV_FRAME_DATA_A53_CC);
    const std::vector<uint8_t> triples = cycle.Triples(n);
    AVFrameSideData* side = av_frame_new_side_data(frame.get(), AV_FRAME_DATA_A53_CC, triples.size());
    if (!side) Fail("side data");
    std::memcpy(side->data, triples.data(), triples.size());
    Check(avcodec_send_frame(encoder.get(), frame.get()), "send frame");
    Drain(encoder.get(), out, hevc ? &cycle : nullptr);
  }
  Check(avcodec_send_frame(encoder.get(), nullptr), "flush");
  Drain(encoder.get(), out, hevc ? &cycle : nullptr);
  Check(av_write_trailer(out.format.get()), "trailer");
  return 0;
}

int MakeDvdSubtitles(const char* path, int events) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_DVD_SUBTITLE);
  if (!codec) Fail("no dvdsub encoder");
  Output out(path);
  CodecContextPtr encoder(avcodec_alloc_context3(codec));
  encoder->width = 720;
  encoder->height = 576;
  encoder->time_base = {1, 1000};
  Check(avcodec_open2(encoder.get(), codec, nullptr), "open encoder");
  out.stream = avformat_new_stream(out.format.get(), nullptr);
  if (!out.stream) Fail("new stream");
  out.stream->time_base = {1, 1000};
  Check(avcodec_parameters_from_context(out.stream->codecpar, encoder.get()), "stream parameters");
  out.Open(path);

  constexpr int kWidth = 720, kHeight = 96;
  std::vector<uint8_t> indices(size_t(kWidth) * kHeight);
  uint32_t palette[4] = {0x00000000, 0xFFFFFFFF, 0xFF000000, 0xFF808080};
  std::vector<uint8_t> buffer(1 << 20);
  PacketPtr packet = NewPacket();
  for (int i = 0; i < events; ++i) {
    // Rows of "glyphs": runs whose lengths change with the event, outlined in black.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int cell = (x + i * 7) / 9, row = y / 24;
        const bool ink = y % 24 > 3 && y % 24 < 20 && (cell * 31 + row * 17 + i) % 5 < 3 && (x + i * 7) % 9 < 7;
        const bool edge = y % 24 == 3 || y % 24 == 20;
        indices[size_t(y) * kWidth + size_t(x)] = ink ? 1 : edge && (cell + i) % 2 ? 2 : 0;
      }
    AVSubtitleRect rect{};
    rect.x = 0;
    rect.y = 460;
    rect.w = kWidth;
    rect.h = kHeight;
    rect.nb_colors = 4;
    rect.type = SUBTITLE_BITMAP;
    rect.data[0] = indices.data();
    rect.linesize[0] = kWidth;
    rect.data[1] = reinterpret_cast<uint8_t*>(palette);
    rect.linesize[1] = 4 * 4;
    AVSubtitleRect* rects[1] = {&rect};
    AVSubtitle sub{};
    sub.num_rects = 1;
    sub.rects = rects;
    const int64_t startMs = int64_t(i) * 3600;
    sub.pts = startMs * (AV_TIME_BASE / 1000);
    sub.start_display_time = 0;
    sub.end_display_time = 3000;
    const int size = avcodec_encode_subtitle(encoder.get(), buffer.data(), int(buffer.size()), &sub);
    Check(size, "encode subtitle");
    Check(av_new_packet(packet.get(), size), "packet");
    std::memcpy(packet->data, buffer.data(), size_t(size));
    packet->pts = packet->dts = startMs;
    packet->duration = 3000;
    out.Write(packet.get(), {1, 1000});
    av_packet_unref(packet.get());
  }
  Check(av_write_trailer(out.format.get()), "trailer");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_ERROR);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "captions" && (argc == 4 || argc == 5 || argc == 7)) {
    const double seconds = argc > 4 ? std::atof(argv[4]) : 5.0;
    const int width = argc > 6 ? std::atoi(argv[5]) : 320;
    const int height = argc > 6 ? std::atoi(argv[6]) : 240;
    if (seconds <= 0 || width < 16 || height < 16) Fail("bad size or length");
    return MakeCaptions(argv[2], argv[3], seconds, width, height);
  }
  if (mode == "dvdsub" && argc == 4) {
    const int events = std::atoi(argv[3]);
    if (events <= 0) Fail("bad event count");
    return MakeDvdSubtitles(argv[2], events);
  }
  std::fprintf(stderr,
               "usage: %s captions <file> h264|mpeg2|hevc [seconds [width height]]\n"
               "       %s dvdsub <file> <events>\n",
               argv[0], argv[0]);
  return 2;
}
