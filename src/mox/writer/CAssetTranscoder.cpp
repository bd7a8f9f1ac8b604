#include "mox/writer/CAssetTranscoder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "mox/internal/AvStatus.h"
#include "mox/internal/StreamCodes.h"
#include "mox/internal/MovieMuxer.h"
#include "mox/internal/PcmCodes.h"
#include "mox/internal/PictureConverter.h"
#include "mox/reader/CAssetAudioIndexer.h"
#include "mox/reader/CAssetVideoDecompressor.h"
#include "mox/reader/CAssetVideoIndexer.h"
#include "mox/sample/CLockedDataReference.h"
#include "mox/sample/CPacketDataReference.h"
#include "mox/video/CAssetVideoComposition.h"
#include "mox/writer/CAssetVideoCompressor.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace Quillmarsh::Mox {

namespace {

int ProResProfile(uint32_t code) {
  switch (code) {
    case FourCC("apco"): return 0;
    case FourCC("apcs"): return 1;
    case FourCC("apcn"): return 2;
    case FourCC("ap4h"): return 4;
    case FourCC("ap4x"): return 5;
    default: return 3;  // 'apch'
  }
}

AVCodecID PcmEncoder(uint32_t code) {
  switch (code) {
    case FourCC("raw "): return AV_CODEC_ID_PCM_U8;
    case FourCC("int8"): return AV_CODEC_ID_PCM_S8;  // its encoder takes offset binary, as buffers hold it
    case FourCC("twos"): return AV_CODEC_ID_PCM_S16BE;
    case FourCC("sowt"): return AV_CODEC_ID_PCM_S16LE;
    case FourCC("in24"): return AV_CODEC_ID_PCM_S24BE;
    case FourCC("42ni"): return AV_CODEC_ID_PCM_S24LE;
    case FourCC("in32"): return AV_CODEC_ID_PCM_S32BE;
    case FourCC("23ni"): return AV_CODEC_ID_PCM_S32LE;
    case FourCC("fl32"): return AV_CODEC_ID_PCM_F32BE;
    case FourCC("23lf"): return AV_CODEC_ID_PCM_F32LE;
    default: return AV_CODEC_ID_NONE;
  }
}

// A stretch of the source, in one track's units, copied to the movie.
struct Segment {
  int64_t start = 0, end = INT64_MAX;
};

struct TranscodedTrack {
  // No source start yet (a source's times may lie before 0: samples its edit list hides).
  static constexpr int64_t kNotStarted = INT64_MIN;
  bool video = false;
  bool pass = false;  // compressed data copied unchanged
  RObject<CAssetVideoReader> videoReader;
  RObject<CAssetAudioReader> audioReader;
  RObject<CAssetVideoWriter> videoWriter;
  RObject<CAssetAudioWriter> audioWriter;
  std::shared_ptr<Av::MovieMuxer> muxer;
  int slot = -1;
  Av::CodecContextPtr encoder;
  Av::SwsPtr sws;
  Av::FramePtr frame;
  Av::PacketPtr packet;
  long long scale = 0;
  int64_t frameDuration = 0;  // video: the source's frame grid (segments snap to it)
  std::vector<Segment> segments;
  size_t segment = 0;                 // the one being copied
  int64_t base = 0;                   // movie time where the current segment starts
  int64_t sourceStart = kNotStarted;  // pass-through: source time the current segment starts at (its key frame)
  int64_t position = 0;               // movie time written so far (end of the last sample)
  int64_t lastDts = INT64_MIN;        // pass-through: keeps decoding times increasing across segments
  uint32_t inCode = 0;
  RObject<CMediaSample> held;  // read, waiting for the reader's index to reach it
  bool seekPending = false;    // the reader still has to reach the current segment's start
  bool done = false;

  CMediaReader* Reader() const {
    return video ? static_cast<CMediaReader*>(videoReader.get()) : static_cast<CMediaReader*>(audioReader.get());
  }
  const Segment& Current() const { return segments[segment]; }
};

// Whether decoded pictures of the reader carry an alpha channel that a 4:4:4 flavour can keep.
bool SourceHasAlpha(CAssetVideoReader* reader) {
  if (!reader) return false;
  if (reader->IsType(CAssetVideoDecompressor::kType)) return static_cast<CAssetVideoDecompressor*>(reader)->HasAlpha();
  if (reader->IsType(CAssetVideoComposition::kType)) {
    RObject<CAssetVideoReader> source(static_cast<CAssetVideoComposition*>(reader)->GetSource());
    return SourceHasAlpha(source.get());
  }
  return false;
}

const AVCodecParameters* SourceParameters(const TranscodedTrack& t) {
  if (t.video) {
    return t.videoReader->IsType(CAssetVideoIndexer::kType)
               ? static_cast<CAssetVideoIndexer*>(t.videoReader.get())->GetCodecParameters()
               : nullptr;
  }
  return t.audioReader->IsType(CAssetAudioIndexer::kType)
             ? static_cast<CAssetAudioIndexer*>(t.audioReader.get())->GetCodecParameters()
             : nullptr;
}

}  // namespace

struct CAssetTranscoder::Impl {
  std::vector<TranscodedTrack> tracks;
  long long scale = 0;
  std::vector<std::pair<int64_t, int64_t>> segments;  // start, duration in the transcoder's scale
  std::atomic<uint32_t> state{kIdle};
  std::atomic<bool> cancel{false};
  std::thread worker;
  bool begun = false;
  std::mutex mutex;  // guards callback, context and failure; waits for indexing
  std::condition_variable wake;
  ProgressFn callback = nullptr;  // guarded by mutex
  void* context = nullptr;        // guarded by mutex
  std::string failure;            // guarded by mutex: the first failed call's reason, set before 'fail'

  void Report(uint32_t s, int64_t value) {
    std::lock_guard<std::mutex> l(mutex);
    if (callback) callback(context, s, value);
  }

  // Logs a failed FFmpeg call of the run and keeps the first reason; the error's status, or the
  // fallback where the error has no status of its own.
  Status Failed(const char* operation, int averror, Status fallback) {
    Av::LogError(operation, averror);
    {
      std::lock_guard<std::mutex> l(mutex);
      if (failure.empty()) failure = Av::ErrorText(averror);
    }
    const Status st = Av::StatusFromAv(averror);
    return st == kErrFailed ? fallback : st;
  }

  // The encode stage both media share: sends a frame (null flushes) and writes every packet ready.
  Status Encode(TranscodedTrack& t, const AVFrame* frame) {
    int err = avcodec_send_frame(t.encoder.get(), frame);
    if (err < 0 && !(frame == nullptr && err == AVERROR_EOF))
      return Failed(t.video ? "sending a picture to the encoder" : "sending sound to the encoder", err, kErrEncoder);
    for (;;) {
      err = avcodec_receive_packet(t.encoder.get(), t.packet.get());
      if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return kOK;
      if (err < 0) return Failed("receiving a packet from the encoder", err, kErrEncoder);
      Status st = t.muxer->Write(t.slot, t.packet.get());
      av_packet_unref(t.packet.get());
      if (st != kOK) return st;
    }
  }

  // One segment of compressed data: cut at its frames through the movie's edit list.
  static bool Exact(const TranscodedTrack& t) { return t.pass && t.segments.size() == 1; }

  // A whole track copied ends where the reader's index does: for a source whose edit list ends before
  // its samples do, that hides the samples after it. The end is known once the index has passed the
  // sample at `at` or is complete; until then the sample waits.
  static bool OpenEnded(const TranscodedTrack& t) { return Exact(t) && t.segments.front().end == INT64_MAX; }
  static Status EndOfIndex(TranscodedTrack& t, int64_t at) {
    const CMediaReader* reader = t.Reader();
    const int64_t end = reader->GetEndTime();
    if (at < end) return kOK;
    const bool finished = t.video ? static_cast<const CAssetVideoIndexer*>(reader)->IsIndexFinished()
                                  : static_cast<const CAssetAudioIndexer*>(reader)->IsIndexFinished();
    if (!finished) return kNotYetAvailable;
    if (end > 0 && end < INT64_MAX / 2) t.segments.front().end = end;
    return kOK;
  }

  Status Finish(TranscodedTrack& t) {
    t.done = true;
    // Cut exactly, sound too ends where the segment does, inside the packet that crosses its end.
    if (Exact(t) && t.segments.front().end != INT64_MAX)
      t.muxer->SetShownDuration(t.slot, t.segments.front().end - t.segments.front().start);
    return t.pass ? kOK : Encode(t, nullptr);
  }

  Status ConfigureSlot(TranscodedTrack& t, const AVCodecParameters* par, AVRational timeBase, AVRational rate,
                       const CMediaProperties* out) {
    char a = 0, b = 0, l = 0;
    if (out) out->GetLanguage(a, b, l);
    const char lang[4] = {a, b, l, 0};
    return t.muxer->Configure(t.slot, par, timeBase, rate, a ? lang : nullptr);
  }

  // Pass-through: the source's parameters with the writer's aspect ratio and field order.
  Status SetUpVideoCopy(TranscodedTrack& t, const CVideoProperties* in, const CVideoProperties* out) {
    const AVCodecParameters* src = SourceParameters(t);
    if (!src) return kErrUnsupported;
    Av::CodecParametersPtr p(avcodec_parameters_alloc());
    if (!p || avcodec_parameters_copy(p.get(), src) < 0) return kErrOutOfMemory;
    const Rational<long> par = out->GetPixelAspectRatio();
    if (par.IsValid()) p->sample_aspect_ratio = AVRational{int(par.numerator), int(par.denominator)};
    // An edited colour code replaces the source's description; the source's own stays untouched.
    if (out->GetColorSpace() != Av::ColorSpaceCode(src))
      Av::ColorDescription(out->GetColorSpace(), p->color_primaries, p->color_trc, p->color_space);
    // An unknown order keeps the source's.
    if (const AVFieldOrder order = Av::FieldOrderFromCode(out->GetFieldOrder()); order != AV_FIELD_UNKNOWN)
      p->field_order = order;
    t.scale = in->GetTimeScale() > 0 ? in->GetTimeScale() : 600;
    t.frameDuration = in->GetFrameDuration();
    const Rational<long long> rate = in->GetFrameRate();
    AVRational r{0, 1};
    if (rate.IsValid()) av_reduce(&r.num, &r.den, rate.numerator, rate.denominator, INT32_MAX);
    t.packet = Av::NewPacket();
    if (!t.packet) return kErrOutOfMemory;
    return ConfigureSlot(t, p.get(), AVRational{1, int(t.scale)}, r, out);
  }

  Status SetUpVideo(TranscodedTrack& t) {
    Status st = t.videoReader->Begin();
    if (st != kOK) return st;
    RObject<CVideoProperties> in(t.videoReader->GetProperties());
    RObject<CVideoProperties> out(t.videoWriter->GetProperties());
    if (!in || !out) return kErrNotInitialized;
    t.muxer->SetCleanAperture(t.slot, out->GetCleanAperture());
    // The writer's display matrix goes into the movie as it is: the pictures are written as stored.
    if (int32_t matrix[9]; out->GetDisplayMatrix(matrix)) {
      if (const Status st = t.muxer->SetDisplayMatrix(t.slot, matrix); st != kOK) return st;
    }
    const bool compressed = t.videoReader->IsType(CAssetVideoIndexer::kType);
    if (t.videoWriter->GetEncoder() == 0) {
      // A pass-through writer needs compressed data; decoded frames have nowhere to go.
      if (!compressed) return kErrUnsupported;
      t.pass = true;
      return SetUpVideoCopy(t, in.get(), out.get());
    }
    if (compressed || t.videoWriter->GetEncoder() != CAssetVideoCompressor::kProRes) return kErrUnsupported;
    const AVCodec* codec = avcodec_find_encoder_by_name("prores_ks");
    if (!codec) return kErrUnsupported;
    t.encoder.reset(avcodec_alloc_context3(codec));
    if (!t.encoder) return kErrOutOfMemory;
    const int profile = ProResProfile(out->GetFormat());
    AVCodecContext* c = t.encoder.get();
    c->width = int(out->GetWidth() > 0 ? out->GetWidth() : in->GetWidth());
    c->height = int(out->GetHeight() > 0 ? out->GetHeight() : in->GetHeight());
    c->pix_fmt = profile < 4                           ? AV_PIX_FMT_YUV422P10LE
                 : SourceHasAlpha(t.videoReader.get()) ? AV_PIX_FMT_YUVA444P10LE
                                                       : AV_PIX_FMT_YUV444P10LE;
    t.scale = in->GetTimeScale() > 0 ? in->GetTimeScale() : 600;
    t.frameDuration = in->GetFrameDuration();
    c->time_base = AVRational{1, int(t.scale)};
    const Rational<long long> rate = out->GetFrameRate().IsValid() ? out->GetFrameRate() : in->GetFrameRate();
    if (rate.IsValid()) av_reduce(&c->framerate.num, &c->framerate.den, rate.numerator, rate.denominator, INT32_MAX);
    const Rational<long> par = out->GetPixelAspectRatio();
    if (par.IsValid()) c->sample_aspect_ratio = AVRational{int(par.numerator), int(par.denominator)};
    const AVFieldOrder order = Av::FieldOrderFromCode(out->GetFieldOrder());
    c->field_order = order == AV_FIELD_UNKNOWN ? AV_FIELD_PROGRESSIVE : order;
    if (order == AV_FIELD_TT || order == AV_FIELD_BB) c->flags |= AV_CODEC_FLAG_INTERLACED_DCT;
    Av::ColorDescription(out->GetColorSpace(), c->color_primaries, c->color_trc, c->colorspace);
    c->thread_count = 0;
    Av::Dictionary opts;
    opts.Set("profile", int64_t(profile));
    if (const int err = avcodec_open2(c, codec, opts.Slot()); err < 0)
      return Failed("opening the ProRes encoder", err, kErrEncoder);
    t.frame = Av::NewFrame();
    t.packet = Av::NewPacket();
    if (!t.frame || !t.packet) return kErrOutOfMemory;
    t.frame->format = c->pix_fmt;
    t.frame->width = c->width;
    t.frame->height = c->height;
    if (av_frame_get_buffer(t.frame.get(), 0) < 0) return kErrOutOfMemory;
    Av::CodecParametersPtr p(avcodec_parameters_alloc());
    if (!p) return kErrOutOfMemory;
    avcodec_parameters_from_context(p.get(), c);
    return ConfigureSlot(t, p.get(), c->time_base, c->framerate, out.get());
  }

  Status SetUpAudio(TranscodedTrack& t) {
    Status st = t.audioReader->Begin();
    if (st != kOK) return st;
    RObject<CAudioProperties> in(t.audioReader->GetProperties());
    RObject<CAudioProperties> out(t.audioWriter->GetProperties());
    if (!in || !out) return kErrNotInitialized;
    // The writer's labels describe the channels as written, whether or not FFmpeg has a layout for them.
    std::vector<int32_t> labels;
    for (int32_t ch = 0; ch < out->GetChannels(); ++ch) {
      int32_t label = 0;
      out->GetChannelLabel(ch, label);
      labels.push_back(label);
    }
    t.muxer->SetChannelLabels(t.slot, std::move(labels));
    if (t.audioReader->IsType(CAssetAudioIndexer::kType)) {
      // Compressed audio goes into the movie unchanged, whatever code the writer names.
      const AVCodecParameters* src = SourceParameters(t);
      if (!src || src->sample_rate <= 0) return kErrUnsupported;
      t.pass = true;
      t.scale = src->sample_rate;
      t.packet = Av::NewPacket();
      if (!t.packet) return kErrOutOfMemory;
      return ConfigureSlot(t, src, AVRational{1, src->sample_rate}, AVRational{0, 1}, out.get());
    }
    const AVCodecID id = PcmEncoder(out->GetFormat());
    if (id == AV_CODEC_ID_NONE) return kErrUnsupported;  // decoded audio is written as PCM only
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec || !codec->sample_fmts) return kErrUnsupported;
    t.inCode = in->GetFormat();
    if (Av::SampleFormatFromCode(t.inCode) == AV_SAMPLE_FMT_NONE || in->GetChannels() <= 0 || in->GetSampleRate() <= 0)
      return kErrUnsupported;
    t.encoder.reset(avcodec_alloc_context3(codec));
    if (!t.encoder) return kErrOutOfMemory;
    AVCodecContext* c = t.encoder.get();
    c->sample_fmt = codec->sample_fmts[0];
    c->sample_rate = in->GetSampleRate();
    av_channel_layout_default(&c->ch_layout, in->GetChannels());
    t.scale = in->GetSampleRate();
    c->time_base = AVRational{1, c->sample_rate};
    if (const int err = avcodec_open2(c, codec, nullptr); err < 0)
      return Failed("opening the PCM encoder", err, kErrEncoder);
    t.frame = Av::NewFrame();
    t.packet = Av::NewPacket();
    if (!t.frame || !t.packet) return kErrOutOfMemory;
    Av::CodecParametersPtr p(avcodec_parameters_alloc());
    if (!p) return kErrOutOfMemory;
    avcodec_parameters_from_context(p.get(), c);
    return ConfigureSlot(t, p.get(), c->time_base, AVRational{0, 1}, out.get());
  }

  // The segments in the track's units; video ones on the source's frame grid. None: the whole track.
  void PlanSegments(TranscodedTrack& t) const {
    t.segments.clear();
    for (const auto& [start, duration] : segments) {
      if (scale <= 0) break;
      Segment s;
      s.start = av_rescale(start, t.scale, scale);
      const int64_t length = av_rescale(duration, t.scale, scale);
      // A length beyond what the track's units hold (or an overflow) runs to the end.
      s.end = s.start >= 0 && length >= 0 && length < INT64_MAX / 2 - s.start ? s.start + length : INT64_MAX;
      if (s.start < 0) s.start = INT64_MAX / 2;
      if (t.video && t.frameDuration > 1) {
        const int64_t fd = t.frameDuration;
        s.start = (s.start + fd / 2) / fd * fd;
        if (s.end != INT64_MAX) s.end = std::max(s.start + fd, (s.end + fd / 2) / fd * fd);
      }
      t.segments.push_back(s);
    }
    if (t.segments.empty()) t.segments.push_back(Segment{});
  }

  // The current segment begins here: its movie time, and the reader's way to its start.
  void StartSegment(TranscodedTrack& t) {
    t.base = t.position;
    t.sourceStart = TranscodedTrack::kNotStarted;
    t.seekPending = !(t.segment == 0 && t.Current().start == 0);
  }

  Status NextSegment(TranscodedTrack& t) {
    if (++t.segment >= t.segments.size()) return Finish(t);
    StartSegment(t);
    return kOK;
  }

  // Writes one compressed sample, its times moved so that the segment follows the one before it. A
  // pass-through segment's data starts at the key frame at or before its start (it cannot be cut
  // between key frames without decoding). A movie of one segment is cut at its frames exactly: the
  // samples before the start are written before the movie's time 0, where its edit list hides them,
  // and video samples decoded before the end but shown after it (references of earlier pictures)
  // are written and hidden by the end of the edit list. Several segments follow each other from
  // their key frames.
  Status Pass(TranscodedTrack& t, CMediaSample* s) {
    const Segment& seg = t.Current();
    const int64_t time = s->GetTime();
    const bool exact = Exact(t);
    // Reordered frames after the end that no earlier picture needs stop here.
    if (exact && t.video ? s->GetDecodeTime() >= seg.end : time >= seg.end) return kOK;
    if (t.sourceStart == TranscodedTrack::kNotStarted) {
      if (t.video && !s->IsKeyFrame()) return kOK;
      if (!t.video && time + s->GetDuration() <= seg.start) return kOK;
      t.sourceStart = time;
    }
    if (time < t.sourceStart) return kOK;  // leading frames of an open GOP: their reference is gone
    const int64_t origin = exact ? seg.start : t.sourceStart;
    RObject<CMediaSampleDataReference> data(s->GetDataReference());
    if (!data || !data->IsType(CPacketDataReference::kType)) return kErrInvalidArg;
    auto* ref = static_cast<CPacketDataReference*>(data.get());
    AVPacket* p = t.packet.get();
    if (av_packet_ref(p, ref->Packet()) < 0) return kErrOutOfMemory;
    p->data = const_cast<uint8_t*>(ref->Data());
    p->size = int(ref->Length());
    p->pts = t.base + time - origin;
    p->dts = t.base + s->GetDecodeTime() - origin;
    if (t.segment > 0 && p->dts <= t.lastDts) p->dts = t.lastDts + 1;
    if (p->pts < p->dts) p->pts = p->dts;
    t.lastDts = p->dts;
    p->duration = s->GetDuration();
    p->flags = s->IsKeyFrame() ? AV_PKT_FLAG_KEY : 0;
    t.position = std::max(t.position, p->pts + p->duration);
    Status st = t.muxer->Write(t.slot, p);
    av_packet_unref(p);
    return st;
  }

  Status EncodeVideo(TranscodedTrack& t, CVideoSample* s) {
    const Segment& seg = t.Current();
    if (s->GetTime() + s->GetDuration() <= seg.start) return kOK;
    RObject<CPixelDataReference> pixels;
    Av::FramePtr src;
    Status st = Av::PictureConverter::WrapSample(s, pixels, src);
    if (st != kOK) return st;
    AVCodecContext* c = t.encoder.get();
    const SwsContext* previous = t.sws.get();
    t.sws.reset(sws_getCachedContext(t.sws.release(), src->width, src->height, AVPixelFormat(src->format), c->width,
                                     c->height, c->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!t.sws || av_frame_make_writable(t.frame.get()) < 0) return kErrFailed;
    // RGB becomes Y'CbCr with the matrix the movie is tagged with (untagged: as the decoder reads it
    // back, BT.709 from 720 lines on), not always swscale's BT.601.
    if (const AVPixFmtDescriptor* from = av_pix_fmt_desc_get(AVPixelFormat(src->format));
        t.sws.get() != previous && from && (from->flags & AV_PIX_FMT_FLAG_RGB)) {
      const int space = c->colorspace == AVCOL_SPC_UNSPECIFIED ? (c->height >= 720 ? SWS_CS_ITU709 : SWS_CS_DEFAULT)
                                                               : int(c->colorspace);
      const int* coefficients = sws_getCoefficients(space);
      sws_setColorspaceDetails(t.sws.get(), coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
    }
    sws_scale(t.sws.get(), src->data, src->linesize, 0, src->height, t.frame->data, t.frame->linesize);
    // A frame that began before the segment shows at its start.
    t.frame->pts = std::max(t.position, t.base + s->GetTime() - seg.start);
    t.position = t.frame->pts + std::max<int64_t>(1, s->GetDuration());
    return Encode(t, t.frame.get());
  }

  Status EncodeAudio(TranscodedTrack& t, CAudioSample* s) {
    const Segment& seg = t.Current();
    const int64_t time = s->GetTime();
    int64_t n = s->GetPackets();
    if (seg.end != INT64_MAX && time + n > seg.end) n = seg.end - time;
    const int64_t skip = time < seg.start ? std::min(n, seg.start - time) : 0;
    if (n - skip <= 0) return kOK;
    RObject<CMediaSampleDataReference> data(s->GetDataReference());
    CLockedDataReference lock(data.get());
    AVCodecContext* c = t.encoder.get();
    const int channels = c->ch_layout.nb_channels;
    const int inBytes = Av::BytesInMemory(t.inCode);
    if (!lock.GetData() || lock.GetLength() < size_t(n) * size_t(channels) * size_t(inBytes)) return kErrInvalidArg;
    av_frame_unref(t.frame.get());
    t.frame->format = c->sample_fmt;
    t.frame->sample_rate = c->sample_rate;
    t.frame->nb_samples = int(n - skip);
    if (av_channel_layout_copy(&t.frame->ch_layout, &c->ch_layout) < 0 || av_frame_get_buffer(t.frame.get(), 0) < 0)
      return kErrOutOfMemory;
    const uint8_t* from = lock.GetData() + size_t(skip) * size_t(channels) * size_t(inBytes);
    const size_t values = size_t(n - skip) * size_t(channels);
    if (Av::SampleFormatFromCode(t.inCode) == c->sample_fmt) {
      std::memcpy(t.frame->data[0], from, values * size_t(inBytes));
    } else {
      std::vector<float> f(values);
      Av::ToFloat(from, t.inCode, values, f.data());
      const uint32_t native = c->sample_fmt == AV_SAMPLE_FMT_U8    ? FourCC("raw ")
                              : c->sample_fmt == AV_SAMPLE_FMT_S16 ? FourCC("twos")
                              : c->sample_fmt == AV_SAMPLE_FMT_S32 ? FourCC("in32")
                                                                   : FourCC("fl32");
      Av::FromFloat(f.data(), values, native, t.frame->data[0]);
    }
    t.frame->pts = t.base + time + skip - seg.start;
    t.position = t.frame->pts + (n - skip);
    return Encode(t, t.frame.get());
  }

  // Reads one sample and moves it on; at the end of a segment the next one starts.
  Status Step(TranscodedTrack& t) {
    if (t.seekPending) {
      // Not yet indexed that far: asked again on the next turn.
      Status st = t.Reader()->Seek(t.Current().start, true);
      if (st == kNotYetAvailable) return st;
      t.seekPending = false;
      if (st == kEndOfData) return NextSegment(t);
      if (st != kOK) return st;
      return kOK;
    }
    RObject<CMediaSample> sample = std::move(t.held);
    Status st = kOK;
    if (!sample) {
      if (t.video) {
        CVideoSample* v = nullptr;
        st = t.videoReader->ReadSample(v);
        sample.Adopt(v);
      } else {
        CAudioSample* a = nullptr;
        st = t.audioReader->ReadSample(a);
        sample.Adopt(a);
      }
    }
    if (st == kEndOfData || (st == kOK && !sample)) {
      if (OpenEnded(t) && EndOfIndex(t, INT64_MAX / 2) == kNotYetAvailable) return kNotYetAvailable;
      return NextSegment(t);
    }
    if (st != kOK) return st;
    if (OpenEnded(t) && EndOfIndex(t, t.video ? sample->GetDecodeTime() : sample->GetTime()) == kNotYetAvailable) {
      t.held = std::move(sample);
      return kNotYetAvailable;
    }
    const Segment& seg = t.Current();
    // Compressed video comes in decoding order: only a key frame past the end closes the segment, or,
    // cut exactly, the first sample decoded after it (every picture shown before the end is decoded
    // before it).
    const bool past = Exact(t) && t.video
                          ? sample->GetDecodeTime() >= seg.end
                          : sample->GetTime() >= seg.end && (!t.pass || !t.video || sample->IsKeyFrame());
    if (past) return NextSegment(t);
    if (t.pass) return Pass(t, sample.get());
    return t.video ? EncodeVideo(t, static_cast<CVideoSample*>(sample.get()))
                   : EncodeAudio(t, static_cast<CAudioSample*>(sample.get()));
  }

  void Fail(Status) {
    for (TranscodedTrack& t : tracks)
      if (t.muxer) t.muxer->MarkAbandoned(false);
    // A failure in the movie's own writing was logged and kept by the muxer (asked before the lock:
    // the two locks never nest).
    const std::string written = !tracks.empty() && tracks.front().muxer ? tracks.front().muxer->FailureReason() : "";
    {
      std::lock_guard<std::mutex> l(mutex);
      if (failure.empty()) failure = written;
    }
    state = kFailed;
    Report(kFailed, 0);
  }

  void Run() {
    for (TranscodedTrack& t : tracks) {
      Status st = t.video ? SetUpVideo(t) : SetUpAudio(t);
      if (st != kOK) return Fail(st);
      PlanSegments(t);
    }
    std::shared_ptr<Av::MovieMuxer> muxer = tracks.front().muxer;
    if (Status st = muxer->WriteHeader(); st != kOK) return Fail(st);
    for (TranscodedTrack& t : tracks) StartSegment(t);
    state = kRunning;
    for (;;) {
      if (cancel) {
        muxer->MarkAbandoned(true);
        return;
      }
      TranscodedTrack* next = nullptr;
      for (TranscodedTrack& t : tracks)
        if (!t.done && (!next || double(t.position) / double(t.scale) < double(next->position) / double(next->scale)))
          next = &t;
      if (!next) break;
      Status st = Step(*next);
      if (st == kNotYetAvailable) {
        state = kIdle;
        Report(kIdle, scale > 0 ? av_rescale(next->position, scale, next->scale) : 0);
        std::unique_lock<std::mutex> l(mutex);
        wake.wait_for(l, std::chrono::milliseconds(100), [this] { return cancel.load(); });
        continue;
      }
      if (st != kOK) return Fail(st);
      state = kRunning;
      Report(kRunning, scale > 0 ? av_rescale(next->position, scale, next->scale) : 0);
    }
    for (TranscodedTrack& t : tracks) t.Reader()->End();
    muxer->MarkComplete();
    state = kDone;
    Report(kDone, 0);
  }
};

CAssetTranscoder::CAssetTranscoder() noexcept : CObject(kType), impl_(new (std::nothrow) Impl()) {}

CAssetTranscoder::~CAssetTranscoder() {
  if (impl_) End();
}

Status CAssetTranscoder::AddVideo(CAssetVideoReader* reader, CAssetVideoWriter* writer) {
  if (!impl_) return kErrNotInitialized;
  if (!reader || !writer) return kErrInvalidArg;
  if (impl_->begun) return kErrWrongState;
  if (!writer->Muxer()) return kErrWrongState;  // not added to an asset writer
  TranscodedTrack t;
  t.video = true;
  t.videoReader.SafeAcquire(reader);
  t.videoWriter.SafeAcquire(writer);
  t.muxer = writer->Muxer();
  t.slot = writer->Slot();
  impl_->tracks.push_back(std::move(t));
  return kOK;
}

Status CAssetTranscoder::AddAudio(CAssetAudioReader* reader, CAssetAudioWriter* writer) {
  if (!impl_) return kErrNotInitialized;
  if (!reader || !writer) return kErrInvalidArg;
  if (impl_->begun) return kErrWrongState;
  if (!writer->Muxer()) return kErrWrongState;
  TranscodedTrack t;
  t.audioReader.SafeAcquire(reader);
  t.audioWriter.SafeAcquire(writer);
  t.muxer = writer->Muxer();
  t.slot = writer->Slot();
  impl_->tracks.push_back(std::move(t));
  return kOK;
}

long long CAssetTranscoder::GetTimeScale() const { return impl_ ? impl_->scale : 0; }

Status CAssetTranscoder::SetTimeScale(long long scale) {
  if (!impl_) return kErrNotInitialized;
  if (scale <= 0 || scale > INT32_MAX) return kErrInvalidArg;
  impl_->scale = scale;
  return kOK;
}

Status CAssetTranscoder::AddSegment(int64_t start, int64_t duration) {
  if (!impl_) return kErrNotInitialized;
  if (impl_->scale <= 0 || impl_->begun) return kErrWrongState;
  if (start < 0 || duration <= 0 || duration > INT64_MAX - start) return kErrInvalidArg;
  try {
    impl_->segments.emplace_back(start, duration);
  } catch (...) {
    return kErrOutOfMemory;
  }
  return kOK;
}

void CAssetTranscoder::SetProgressCallback(ProgressFn fn, void* ctx) {
  if (!impl_) return;
  std::lock_guard<std::mutex> l(impl_->mutex);
  impl_->callback = fn;
  impl_->context = ctx;
}

Status CAssetTranscoder::Begin() {
  if (!impl_) return kErrNotInitialized;
  if (impl_->begun) return kErrWrongState;
  // Nothing to write, or tracks of several movies: the export fails, and says so through its report
  // like any failure, so that a caller waiting for 'done' or 'fail' is not left waiting.
  Status refused = impl_->tracks.empty() ? kErrNotInitialized : kOK;
  for (const TranscodedTrack& t : impl_->tracks)
    if (t.muxer != impl_->tracks.front().muxer) refused = kErrInvalidArg;
  impl_->begun = true;
  try {
    if (refused != kOK)
      impl_->worker = std::thread([this, refused] { impl_->Fail(refused); });
    else
      impl_->worker = std::thread([this] { impl_->Run(); });
  } catch (...) {
    impl_->Fail(kErrFailed);
    return kErrFailed;
  }
  return refused;
}

uint32_t CAssetTranscoder::GetState() const { return impl_ ? impl_->state.load() : kFailed; }

std::string CAssetTranscoder::GetFailureReason() const {
  if (!impl_) return {};
  std::lock_guard<std::mutex> l(impl_->mutex);
  return impl_->failure;
}

Status CAssetTranscoder::End() {
  if (!impl_) return kErrNotInitialized;
  {
    std::lock_guard<std::mutex> l(impl_->mutex);
    impl_->cancel = true;
  }
  impl_->wake.notify_all();
  if (impl_->worker.joinable()) impl_->worker.join();
  const uint32_t s = impl_->state;
  if (s == kRunning || s == kIdle) {
    // Cancelled: the movie is abandoned and never reported 'done'.
    for (TranscodedTrack& t : impl_->tracks)
      if (t.muxer) t.muxer->MarkAbandoned(true);
    impl_->state = kFailed;
    return kOK;
  }
  return s == kDone ? kOK : kErrFailed;
}

bool CAssetTranscoder::IsType(uint32_t type) const noexcept { return type == kType || CObject::IsType(type); }

}  // namespace Quillmarsh::Mox
