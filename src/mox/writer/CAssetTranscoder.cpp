#include "mox/writer/CAssetTranscoder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "mox/internal/MovieMuxer.h"
#include "mox/internal/PcmCodes.h"
#include "mox/internal/PictureConverter.h"
#include "mox/sample/CLockedDataReference.h"

extern "C" {
#include <libavutil/opt.h>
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

struct Track {
  bool video = false;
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
  int64_t start = 0, end = INT64_MAX;  // segment in the reader's units
  int64_t position = 0;                // written so far, relative to the start
  uint32_t inCode = 0;
  bool done = false;
};

}  // namespace

struct CAssetTranscoder::Impl {
  std::vector<Track> tracks;
  long long scale = 0;
  bool hasSegment = false;
  int64_t segStart = 0, segDuration = INT64_MAX;
  std::atomic<uint32_t> state{kIdle};
  std::atomic<bool> cancel{false};
  std::thread worker;
  bool begun = false;
  std::mutex mutex;                 // guards callback and context; waits for indexing
  std::condition_variable wake;
  ProgressFn callback = nullptr;    // guarded by mutex
  void* context = nullptr;          // guarded by mutex

  void Report(uint32_t s, int64_t value) {
    std::lock_guard<std::mutex> l(mutex);
    if (callback) callback(context, s, value);
  }

  Status Drain(Track& t) {
    for (;;) {
      int err = avcodec_receive_packet(t.encoder.get(), t.packet.get());
      if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return kOK;
      if (err < 0) return kErrEncoder;
      Status st = t.muxer->Write(t.slot, t.packet.get());
      av_packet_unref(t.packet.get());
      if (st != kOK) return st;
    }
  }

  Status Finish(Track& t) {
    t.done = true;
    avcodec_send_frame(t.encoder.get(), nullptr);
    return Drain(t);
  }

  Status SetUpVideo(Track& t) {
    Status st = t.videoReader->Begin();
    if (st != kOK) return st;
    RObject<CVideoProperties> in(t.videoReader->GetProperties());
    RObject<CVideoProperties> out(t.videoWriter->GetProperties());
    if (!in || !out) return kErrNotInitialized;
    // Pass-through of compressed video needs the compressed reader, which this build does not have.
    if (t.videoWriter->GetEncoder() != FourCC("appr")) return kErrUnsupported;
    const AVCodec* codec = avcodec_find_encoder_by_name("prores_ks");
    if (!codec) return kErrUnsupported;
    t.encoder.reset(avcodec_alloc_context3(codec));
    if (!t.encoder) return kErrOutOfMemory;
    const int profile = ProResProfile(out->GetFormat());
    AVCodecContext* c = t.encoder.get();
    c->width = int(out->GetWidth() > 0 ? out->GetWidth() : in->GetWidth());
    c->height = int(out->GetHeight() > 0 ? out->GetHeight() : in->GetHeight());
    c->pix_fmt = profile >= 4 ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV422P10LE;
    t.scale = in->GetTimeScale() > 0 ? in->GetTimeScale() : 600;
    c->time_base = AVRational{1, int(t.scale)};
    const Rational<long long> rate = out->GetFrameRate().IsValid() ? out->GetFrameRate() : in->GetFrameRate();
    if (rate.IsValid()) av_reduce(&c->framerate.num, &c->framerate.den, rate.numerator, rate.denominator, INT32_MAX);
    const Rational<long> par = out->GetPixelAspectRatio();
    if (par.IsValid()) c->sample_aspect_ratio = AVRational{int(par.numerator), int(par.denominator)};
    c->field_order = out->GetFieldOrder() == 2 ? AV_FIELD_TT : out->GetFieldOrder() == 3 ? AV_FIELD_BB : AV_FIELD_PROGRESSIVE;
    if (out->GetFieldOrder() == 2 || out->GetFieldOrder() == 3) c->flags |= AV_CODEC_FLAG_INTERLACED_DCT;
    c->thread_count = 0;
    AVDictionary* opts = nullptr;
    av_dict_set_int(&opts, "profile", profile, 0);
    int err = avcodec_open2(c, codec, &opts);
    av_dict_free(&opts);
    if (err < 0) return kErrEncoder;
    t.frame = Av::NewFrame();
    t.packet = Av::NewPacket();
    if (!t.frame || !t.packet) return kErrOutOfMemory;
    t.frame->format = c->pix_fmt;
    t.frame->width = c->width;
    t.frame->height = c->height;
    if (av_frame_get_buffer(t.frame.get(), 0) < 0) return kErrOutOfMemory;
    AVCodecParameters* p = avcodec_parameters_alloc();
    if (!p) return kErrOutOfMemory;
    avcodec_parameters_from_context(p, c);
    char a = 0, b = 0, l = 0;
    out->GetLanguage(a, b, l);
    const char lang[4] = {a, b, l, 0};
    st = t.muxer->Configure(t.slot, p, c->time_base, c->framerate, a ? lang : nullptr);
    avcodec_parameters_free(&p);
    return st;
  }

  Status SetUpAudio(Track& t) {
    Status st = t.audioReader->Begin();
    if (st != kOK) return st;
    RObject<CAudioProperties> in(t.audioReader->GetProperties());
    RObject<CAudioProperties> out(t.audioWriter->GetProperties());
    if (!in || !out) return kErrNotInitialized;
    const AVCodecID id = PcmEncoder(out->GetFormat());
    if (id == AV_CODEC_ID_NONE) return kErrUnsupported;  // pass-through needs the compressed reader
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
    if (avcodec_open2(c, codec, nullptr) < 0) return kErrEncoder;
    t.frame = Av::NewFrame();
    t.packet = Av::NewPacket();
    if (!t.frame || !t.packet) return kErrOutOfMemory;
    AVCodecParameters* p = avcodec_parameters_alloc();
    if (!p) return kErrOutOfMemory;
    avcodec_parameters_from_context(p, c);
    char a = 0, b = 0, l = 0;
    out->GetLanguage(a, b, l);
    const char lang[4] = {a, b, l, 0};
    st = t.muxer->Configure(t.slot, p, c->time_base, AVRational{0, 1}, a ? lang : nullptr);
    avcodec_parameters_free(&p);
    return st;
  }

  void ApplySegment(Track& t) {
    if (!hasSegment || scale <= 0) return;
    t.start = av_rescale(segStart, t.scale, scale);
    t.end = segDuration == INT64_MAX ? INT64_MAX : t.start + av_rescale(segDuration, t.scale, scale);
  }

  Status StepVideo(Track& t) {
    RObject<CVideoSample> s;
    Status st = t.videoReader->ReadSample(*&s);
    if (st == kEndOfData) return Finish(t);
    if (st != kOK) return st;
    if (!s) return Finish(t);
    if (s->GetTime() >= t.end) return Finish(t);
    if (s->GetTime() + s->GetDuration() <= t.start) return kOK;
    RObject<CMediaSampleDataReference> data(s->GetDataReference());
    if (!data || !data->IsType(CPixelDataReference::kType)) return kErrInvalidArg;
    auto* pixels = static_cast<CPixelDataReference*>(data.get());
    Av::FramePtr src = Av::NewFrame();
    if (!src) return kErrOutOfMemory;
    st = Av::PictureConverter::WrapReference(*pixels, src.get());
    if (st != kOK) return st;
    AVCodecContext* c = t.encoder.get();
    t.sws.reset(sws_getCachedContext(t.sws.release(), src->width, src->height, AVPixelFormat(src->format), c->width,
                                     c->height, c->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!t.sws || av_frame_make_writable(t.frame.get()) < 0) return kErrFailed;
    sws_scale(t.sws.get(), src->data, src->linesize, 0, src->height, t.frame->data, t.frame->linesize);
    t.frame->pts = s->GetTime() - t.start;
    if (avcodec_send_frame(c, t.frame.get()) < 0) return kErrEncoder;
    t.position = s->GetTime() + s->GetDuration() - t.start;
    return Drain(t);
  }

  Status StepAudio(Track& t) {
    RObject<CAudioSample> s;
    Status st = t.audioReader->ReadSample(*&s);
    if (st == kEndOfData) return Finish(t);
    if (st != kOK) return st;
    if (!s) return Finish(t);
    const int64_t time = s->GetTime();
    int64_t n = s->GetPackets();
    if (time >= t.end) return Finish(t);
    if (t.end != INT64_MAX && time + n > t.end) n = t.end - time;
    const int64_t skip = time < t.start ? std::min(n, t.start - time) : 0;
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
      const uint32_t native = c->sample_fmt == AV_SAMPLE_FMT_S16 ? FourCC("twos")
                              : c->sample_fmt == AV_SAMPLE_FMT_S32 ? FourCC("in32") : FourCC("fl32");
      Av::FromFloat(f.data(), values, native, t.frame->data[0]);
    }
    t.frame->pts = time + skip - t.start;
    if (avcodec_send_frame(c, t.frame.get()) < 0) return kErrEncoder;
    t.position = time + n - t.start;
    if (t.end != INT64_MAX && time + n >= t.end) {
      Status fs = Drain(t);
      return fs != kOK ? fs : Finish(t);
    }
    return Drain(t);
  }

  void Fail(Status) {
    for (Track& t : tracks)
      if (t.muxer) t.muxer->MarkAbandoned(false);
    state = kFailed;
    Report(kFailed, 0);
  }

  void Run() {
    for (Track& t : tracks) {
      Status st = t.video ? SetUpVideo(t) : SetUpAudio(t);
      if (st != kOK) return Fail(st);
      ApplySegment(t);
      if (t.start > 0) {
        st = t.video ? t.videoReader->Seek(t.start, true) : t.audioReader->Seek(t.start, true);
        if (st != kOK && st != kEndOfData) return Fail(st);
        if (st == kEndOfData) t.done = true;
      }
    }
    std::shared_ptr<Av::MovieMuxer> muxer = tracks.front().muxer;
    if (Status st = muxer->WriteHeader(); st != kOK) return Fail(st);
    state = kRunning;
    for (;;) {
      if (cancel) {
        muxer->MarkAbandoned(true);
        return;
      }
      Track* next = nullptr;
      for (Track& t : tracks)
        if (!t.done && (!next || double(t.position) / double(t.scale) < double(next->position) / double(next->scale)))
          next = &t;
      if (!next) break;
      Status st = next->video ? StepVideo(*next) : StepAudio(*next);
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
    for (Track& t : tracks) t.video ? t.videoReader->End() : t.audioReader->End();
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
  Track t;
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
  Track t;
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
  if (impl_->scale <= 0) return kErrWrongState;
  if (start < 0 || duration <= 0) return kErrInvalidArg;
  if (impl_->hasSegment) return kErrUnsupported;  // one trim per export
  impl_->hasSegment = true;
  impl_->segStart = start;
  impl_->segDuration = duration;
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
  if (impl_->tracks.empty()) return kErrNotInitialized;
  for (const Track& t : impl_->tracks)
    if (t.muxer != impl_->tracks.front().muxer) return kErrInvalidArg;
  impl_->begun = true;
  try {
    impl_->worker = std::thread([this] { impl_->Run(); });
  } catch (...) {
    impl_->Fail(kErrFailed);
    return kErrFailed;
  }
  return kOK;
}

uint32_t CAssetTranscoder::GetState() const { return impl_ ? impl_->state.load() : kFailed; }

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
    for (Track& t : impl_->tracks)
      if (t.muxer) t.muxer->MarkAbandoned(true);
    impl_->state = kFailed;
    return kOK;
  }
  return s == kDone ? kOK : kErrFailed;
}

bool CAssetTranscoder::IsType(uint32_t type) const noexcept { return type == kType || CObject::IsType(type); }

}  // namespace Quillmarsh::Mox
