/*
 * Runs video frames through a libavfilter chain that crops, deinterlaces, resizes and converts to
 * packed BGRA, then draws subtitles onto the result. The setters store values; Begin fixes the
 * output description, and the graph is built when the first frame arrives, since its size and
 * pixel format are known then. In single-frame mode AddSourceSample builds, ends and drains a
 * graph for the frame it is given. In streaming mode the graph lives on between frames,
 * GetTargetSample pulls from it and Flush releases what the filters still hold. Both modes hand
 * results over through one queue of samples.
 */
#include "mox/video/CAssetVideoProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <new>
#include <string>

#include "mox/internal/AssRenderer.h"
#include "mox/subtitle/SubtitleDrawing.h"
#include "mox/internal/AvStatus.h"
#include "mox/internal/PictureConverter.h"
#include "mox/sample/CSubtitleGraphicsDataReference.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace Quillmarsh::Mox {

struct CAssetVideoProcessor::Impl {
  RObject<CVideoProperties> input;
  RObject<CVideoProperties> output;
  int32_t deinterlace = 0;
  int32_t fieldOrder = 0;
  Rectangle32 crop;
  int32_t resizeMode = 1;
  double fill[4] = {0, 0, 0, 1};
  int32_t targetW = 0, targetH = 0;
  int32_t previewW = 0, previewH = 0;
  Rectangle32 aperture;
  bool streaming = false;
  bool begun = false;

  // Owns the filter contexts src and sink point to, so both pointers are dead once the graph is
  // reset.
  Av::FilterGraphPtr graph;
  AVFilterContext* src = nullptr;
  AVFilterContext* sink = nullptr;
  // What the current graph was built for. AddSourceSample compares the next frame with these to
  // decide whether a streaming graph can be reused.
  int graphW = 0, graphH = 0, graphFormat = -1;
  long long scale = 0;
  // Streaming results pass through here as well: one Drain can yield several samples, while
  // GetTargetSample hands out one per call.
  std::deque<RObject<CVideoSample>> ready;  // single-frame mode results
  Av::PictureConverter converter;
  int32_t lastFrameNumber = -1;
  // Subtitles to burn in, by the input time of the frame they came with (streaming holds several).
  std::deque<std::pair<int64_t, RObject<CSubtitleGraphicsDataReference>>> burnIns;
  Av::AssRenderer ass;

  // The subtitle of the last input frame at or before an output time (in the output's scale).
  RObject<CSubtitleGraphicsDataReference> BurnInFor(int64_t time, long long outScale) {
    // Entries are keyed by input time, so a doubled output time is brought back first. With
    // entries at 0, 100 and 200 in scale 600, output time 250 in scale 1200 becomes 125: the entry
    // at 0 is dropped and the one at 100 is returned. Dropping entries relies on output times that
    // do not run backwards.
    const int64_t inTime = outScale != scale ? av_rescale(time, scale, outScale) : time;
    while (burnIns.size() > 1 && burnIns[1].first <= inTime) burnIns.pop_front();
    // The oldest entry can still lie after the time asked for; nothing is drawn then. An entry can
    // also hold null, for a frame that had no subtitle.
    if (burnIns.empty() || burnIns.front().first > inTime) return {};
    return burnIns.front().second;
  }

  // Draws the subtitle into a copy of the frame: the graph may hand back the source's own pixels.
  Status BurnIn(Av::FramePtr& frame, const CSubtitleGraphicsDataReference& sub) {
    Av::FramePtr copy = Av::NewFrame();
    if (!copy) return kErrOutOfMemory;
    copy->format = frame->format;
    copy->width = frame->width;
    copy->height = frame->height;
    if (av_frame_get_buffer(copy.get(), 0) < 0 || av_frame_copy(copy.get(), frame.get()) < 0 ||
        av_frame_copy_props(copy.get(), frame.get()) < 0)
      return kErrOutOfMemory;
    // The old buffers are released after pixels and properties are copied; the properties carry
    // the pts and duration that Drain reads later.
    av_frame_unref(frame.get());
    frame = std::move(copy);
    // Plane 0 is the whole picture here, because the chain ends in packed BGRA.
    return Av::DrawSubtitle(ass, sub, frame->data[0], frame->width, frame->height, frame->linesize[0]);
  }

  // Becomes the denominator of the graph's time base, so it has to be positive even when no input
  // properties were set.
  long long InputScale() const { return input && input->GetTimeScale() > 0 ? input->GetTimeScale() : 600; }

  // Insets are margins taken off each edge, negative ones count as 0, and neither side goes below
  // 2. A width of 10 with left 20 and right 0 gives 2.
  void CroppedSize(int w, int h, int& cw, int& ch) const {
    cw = std::max(2, w - std::max(0, crop.left) - std::max(0, crop.right));
    ch = std::max(2, h - std::max(0, crop.top) - std::max(0, crop.bottom));
  }

  // Describes the filters in the order they run. Crop comes first, so its insets are in input
  // pixels, not in pixels of the resized output.
  std::string Chain(int w, int h) const {
    std::string f;
    auto add = [&f](const std::string& s) { f += (f.empty() ? "" : ",") + s; };
    char buf[256];
    int cw, ch;
    CroppedSize(w, h, cw, ch);
    if (cw != w || ch != h) {
      // The offset is clamped so that the window stays inside the picture: for width 10, left 20
      // and a cropped width of 2, x becomes 8.
      std::snprintf(buf, sizeof buf, "crop=w=%d:h=%d:x=%d:y=%d:exact=1", cw, ch, std::clamp(crop.left, 0, w - cw),
                    std::clamp(crop.top, 0, h - ch));
      add(buf);
    }
    if (deinterlace == 1 || deinterlace == 2) {
      const long order = input ? input->GetFieldOrder() : 0;
      // Field order 2 is top field first and 3 bottom field first; for other values the filter
      // goes by the flags AddSourceSample sets on the frame.
      const char* parity = order == 2 ? "tff" : order == 3 ? "bff" : "auto";
      if (streaming) {
        std::snprintf(buf, sizeof buf, "bwdif=mode=%s:parity=%s:deint=all",
                      deinterlace == 2 ? "send_field" : "send_frame", parity);
      } else {
        // A lone frame has no neighbours: bwdif (FFmpeg 5.1) then weaves its two fields unchanged,
        // while yadif takes the missing lines from the field it keeps. One frame out either way.
        std::snprintf(buf, sizeof buf, "yadif=mode=send_frame:parity=%s:deint=all", parity);
      }
      add(buf);
    }
    if (targetW > 0 && targetH > 0) {
      char colour[16];
      // Clamping keeps each component to two hex digits, so the text fits the buffer: 0.5 becomes
      // 127.5, rounds to 128 and prints as 80. The default fill gives 0x000000FF.
      std::snprintf(colour, sizeof colour, "0x%02X%02X%02X%02X", int(std::lround(std::clamp(fill[0], 0.0, 1.0) * 255)),
                    int(std::lround(std::clamp(fill[1], 0.0, 1.0) * 255)),
                    int(std::lround(std::clamp(fill[2], 0.0, 1.0) * 255)),
                    int(std::lround(std::clamp(fill[3], 0.0, 1.0) * 255)));
      const int W = targetW, H = targetH;
      switch (resizeMode) {
        // The initial mode is the one a resize target the user types comes with: the picture is
        // scaled to it, not cut.
        case 1:
        case 4:
          std::snprintf(buf, sizeof buf, "scale=%d:%d", W, H);
          add(buf);
          break;
        case 3:
          // Scales until both sides cover the target, then cuts the excess evenly: 1600x800 into
          // 400x400 becomes 800x400 and loses 200 columns on each side.
          std::snprintf(buf, sizeof buf, "scale=%d:%d:force_original_aspect_ratio=increase,crop=%d:%d", W, H, W, H);
          add(buf);
          break;
        case 2:
          // Scales until both sides fit, then pads: 1600x800 into 400x400 becomes 400x200, with
          // 100 filled rows above and below.
          std::snprintf(buf, sizeof buf,
                        "scale=%d:%d:force_original_aspect_ratio=decrease,pad=%d:%d:(ow-iw)/2:(oh-ih)/2:color=%s", W, H,
                        W, H, colour);
          add(buf);
          break;
        default:
          // Crops before padding because pad cannot produce a picture smaller than its input.
          // 200x800 into 400x400 is cut to 200x400, then gets 100 filled columns on each side. The
          // quotes keep the commas inside min() from ending the filter.
          std::snprintf(buf, sizeof buf, "crop=w='min(iw,%d)':h='min(ih,%d)',pad=%d:%d:(ow-iw)/2:(oh-ih)/2:color=%s", W,
                        H, W, H, colour);
          add(buf);
          break;
      }
      // Scaling can leave a pixel aspect other than 1:1 on the frame; this agrees with the square
      // pixels BuildOutputProperties reports for a target size.
      add("setsar=1");
    }
    // Added unconditionally, so the chain is never empty and Drain and BurnIn can count on BGRA.
    add("format=bgra");
    return f;
  }

  Status BuildGraph(int w, int h, int format) {
    graph.reset(avfilter_graph_alloc());
    if (!graph) return kErrOutOfMemory;
    graph->nb_threads = 1;
    // Taken once per graph: Drain and BurnInFor convert times with the same scale the graph was
    // built on.
    scale = InputScale();
    char args[256];
    // With a time base of 1/scale, a sample's time serves as its pts unchanged: at scale 600, pts
    // 300 is half a second.
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/%lld:pixel_aspect=1/1", w, h, format,
                  scale);
    int err = avfilter_graph_create_filter(&src, avfilter_get_by_name("buffer"), "in", args, nullptr, graph.get());
    if (err >= 0)
      err =
          avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph.get());
    if (err < 0) {
      Av::LogError("creating the filter graph's ends", err);
      return kErrUnsupported;
    }
    // The names are from the chain's point of view: outputs is the open end of the existing
    // source, which feeds the chain, and inputs is the sink waiting for its result.
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (!outputs || !inputs) {
      avfilter_inout_free(&outputs);
      avfilter_inout_free(&inputs);
      return kErrOutOfMemory;
    }
    // The name must be heap memory from libavutil, since avfilter_inout_free frees it.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = src;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
    const std::string chain = Chain(w, h);
    err = avfilter_graph_parse_ptr(graph.get(), chain.c_str(), &inputs, &outputs, nullptr);
    // Parsing replaces both pointers with whatever ends are still open, possibly null, so they are
    // freed on success and failure alike.
    avfilter_inout_free(&outputs);
    avfilter_inout_free(&inputs);
    if (err >= 0) err = avfilter_graph_config(graph.get(), nullptr);
    if (err < 0) {
      Av::LogError(("setting up the filter graph \"" + chain + "\"").c_str(), err);
      // Without the reset, a later streaming frame of the recorded size and format could be sent
      // into a graph that was never configured.
      graph.reset();
      return kErrUnsupported;
    }
    graphW = w;
    graphH = h;
    graphFormat = format;
    return kOK;
  }

  // Has to agree with Chain: the target counts when both sides are positive, otherwise the cropped
  // size stands.
  void OutputSize(int w, int h, int& ow, int& oh) const {
    if (targetW > 0 && targetH > 0) {
      ow = targetW;
      oh = targetH;
    } else {
      CroppedSize(w, h, ow, oh);
    }
  }

  // Starts from the input's properties and overrides what the chain changes. In field-rate mode,
  // 25 frames per second at scale 600 become 50 at scale 1200, so a frame lasts 24 ticks in both.
  void BuildOutputProperties() {
    RObject<CVideoProperties> p(new CVideoProperties(input.get()));
    if (!p) return;
    int ow, oh;
    OutputSize(input ? int(input->GetWidth()) : 0, input ? int(input->GetHeight()) : 0, ow, oh);
    p->SetWidth(ow);
    p->SetHeight(oh);
    p->SetFormat(FourCC("BGRA"));
    p->SetStride(Av::ContiguousLayout(FourCC("BGRA"), ow, oh).stride[0]);
    if (deinterlace == 1 || deinterlace == 2) p->SetFieldOrder(fieldOrder > 0 ? fieldOrder : 1);
    if (deinterlace == 2 && input) {
      p->SetTimeScale(input->GetTimeScale() * 2);
      Rational<long long> rate = input->GetFrameRate();
      p->SetFrameRate(Rational<long>{long(rate.numerator * 2), long(rate.denominator)});
    }
    if (!aperture.IsEmpty()) p->SetCleanAperture(aperture);
    if (targetW > 0 && targetH > 0) p->SetPixelAspectRatio(Rational<long>{1, 1});
    output = p;
  }

  // Takes every frame the graph has ready.
  Status Drain(std::deque<RObject<CVideoSample>>& into) {
    Av::FramePtr frame = Av::NewFrame();
    if (!frame) return kErrOutOfMemory;
    for (;;) {
      int err = av_buffersink_get_frame(sink, frame.get());
      // Neither code is a failure: the graph wants more input, or has been ended and is empty.
      // Callers therefore look at the queue, not the status, to learn whether a frame came out.
      if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return kOK;
      if (err < 0) return Av::StatusFromAv(err);
      // Filters may change the time base, so it is read from the sink. In field-rate mode at scale
      // 600, a frame at 300 lasting 24 ticks yields output times 600 and 624 in scale 1200.
      const AVRational tb = av_buffersink_get_time_base(sink);
      const long long outScale = deinterlace == 2 ? scale * 2 : scale;
      const int64_t time =
          frame->pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(frame->pts, tb, AVRational{1, int(outScale)});
      if (RObject<CSubtitleGraphicsDataReference> sub = BurnInFor(time, outScale)) {
        Status bs = BurnIn(frame, *sub);
        if (bs != kOK) return bs;
      }
      CPixelDataReference* ref = nullptr;
      Status st = converter.ToReference(frame.get(), FourCC("BGRA"), 0, 0, ref);
      const int64_t duration =
          frame->pkt_duration > 0 ? av_rescale_q(frame->pkt_duration, tb, AVRational{1, int(outScale)}) : 0;
      // The frame is reused by the next pull and must be empty by then; doing this before the
      // status check covers the failure path too.
      av_frame_unref(frame.get());
      if (st != kOK) return st;
      // Owns the reference from ToReference, so it is released even if the sample cannot be
      // allocated.
      RObject<CPixelDataReference> held(ref);
      RObject<CVideoSample> s(new CVideoSample());
      if (!s) return kErrOutOfMemory;
      s->SetTime(time);
      // The nominal duration from the properties wins over the graph's own. It also yields the
      // frame number: time 624 with duration 24 is frame 26. With neither duration known, the last
      // input frame's number is used.
      const int64_t fd = output && output->GetFrameDuration() > 0 ? output->GetFrameDuration() : duration;
      s->SetDuration(int32_t(fd > 0 ? fd : duration));
      s->SetFrameNumber(fd > 0 ? int32_t(time / fd) : lastFrameNumber);
      s->SetDataReference(ref);
      into.push_back(s);
    }
  }
};

// The constructor cannot report a failed allocation, so impl_ stays null and the methods that
// return a Status answer kErrNotInitialized.
CAssetVideoProcessor::CAssetVideoProcessor() noexcept : CVideoFilter(kType), impl_(new (std::nothrow) Impl()) {}
CAssetVideoProcessor::~CAssetVideoProcessor() = default;

#define MOX_REQUIRE_IMPL() \
  if (!impl_) return kErrNotInitialized

Status CAssetVideoProcessor::SetInputProperties(const CVideoProperties* props) {
  MOX_REQUIRE_IMPL();
  if (!props) return kErrInvalidArg;
  impl_->input.Adopt(new CVideoProperties(props));
  return impl_->input ? kOK : kErrOutOfMemory;
}

// Set this before Begin: a running graph keeps the filter it was built with, while Drain reads the
// mode afresh to choose the output's time scale.
Status CAssetVideoProcessor::SetDeinterlacingMode(int32_t mode) {
  MOX_REQUIRE_IMPL();
  if (mode < 0 || mode > 2) return kErrInvalidArg;
  impl_->deinterlace = mode;
  return kOK;
}

// Affects the reported properties, not the pixels: it is written when deinterlacing is on, with 0
// reported as 1. The filter's parity comes from the input's field order.
Status CAssetVideoProcessor::SetTargetFieldOrder(int32_t order) {
  MOX_REQUIRE_IMPL();
  if (order < 0 || order > 3) return kErrInvalidArg;
  impl_->fieldOrder = order;
  return kOK;
}

Status CAssetVideoProcessor::SetCrop(Rectangle32 insets) {
  MOX_REQUIRE_IMPL();
  if (insets.top < 0 || insets.bottom < 0 || insets.left < 0 || insets.right < 0) return kErrInvalidArg;
  impl_->crop = insets;
  return kOK;
}

// Any mode is accepted, as Chain treats unknown ones as crop or pad. Non-finite components are
// replaced here because clamping does not remove a NaN: colour falls back to 0, alpha to 1.
Status CAssetVideoProcessor::SetResizeMode(int32_t mode, double r, double g, double b, double a) {
  MOX_REQUIRE_IMPL();
  impl_->resizeMode = mode;
  const double c[4] = {r, g, b, a};
  for (int i = 0; i < 4; ++i) impl_->fill[i] = std::isfinite(c[i]) ? c[i] : (i == 3 ? 1.0 : 0.0);
  return kOK;
}

// If either side is 0, no resizing takes place and the cropped size is kept.
Status CAssetVideoProcessor::SetTargetDimensions(int32_t width, int32_t height) {
  MOX_REQUIRE_IMPL();
  if (width < 0 || height < 0 || width > 16384 || height > 16384) return kErrInvalidArg;
  impl_->targetW = width;
  impl_->targetH = height;
  return kOK;
}

Status CAssetVideoProcessor::SetPreviewDimensions(int32_t width, int32_t height) {
  MOX_REQUIRE_IMPL();
  impl_->previewW = width;
  impl_->previewH = height;
  return kOK;
}

Status CAssetVideoProcessor::SetCleanAperture(Rectangle32 insets) {
  MOX_REQUIRE_IMPL();
  impl_->aperture = insets;
  return kOK;
}

Status CAssetVideoProcessor::ForceFormatConversion(bool) {
  MOX_REQUIRE_IMPL();
  return kOK;  // the output is always packed 'BGRA'
}

Status CAssetVideoProcessor::GetOutputProperties(CVideoProperties*& out) {
  out = nullptr;
  MOX_REQUIRE_IMPL();
  // Until Begin the settings may still change: describe them as they stand.
  if (!impl_->output || !impl_->begun) impl_->BuildOutputProperties();
  out = AddRef(impl_->output.get());
  return out ? kOK : kErrNotInitialized;
}

// Builds no graph yet; dropping the old one makes the first AddSourceSample create one from the
// current settings.
Status CAssetVideoProcessor::Begin() {
  MOX_REQUIRE_IMPL();
  impl_->graph.reset();
  impl_->ready.clear();
  impl_->BuildOutputProperties();
  impl_->begun = true;
  return impl_->output ? kOK : kErrOutOfMemory;
}

Status CAssetVideoProcessor::End() {
  MOX_REQUIRE_IMPL();
  impl_->graph.reset();
  impl_->ready.clear();
  impl_->burnIns.clear();
  impl_->begun = false;
  return kOK;
}

void CAssetVideoProcessor::SetStreaming(bool streaming) {
  if (impl_) impl_->streaming = streaming;
}

// The frame borrows the sample's planes, and pixels keeps them alive until the call returns. The
// subtitle is queued before the frame enters the graph, so Drain can find it by time.
Status CAssetVideoProcessor::AddSourceSample(CVideoSample* video, CSubtitleSample* burnIn) {
  MOX_REQUIRE_IMPL();
  Impl& m = *impl_;
  if (!m.begun) return kErrNotInitialized;
  RObject<CPixelDataReference> pixels;
  Av::FramePtr frame;
  Status st = Av::PictureConverter::WrapSample(video, pixels, frame);
  if (st != kOK) return st;
  m.converter.SetSurfacePool(SurfacePool());
  frame->pts = video->GetTime();
  const long order = m.input ? m.input->GetFieldOrder() : 0;
  frame->interlaced_frame = order == 2 || order == 3;
  frame->top_field_first = order == 2;
  m.lastFrameNumber = video->GetFrameNumber();
  // Frames that come without a subtitle (or with a gap) end the one before.
  RObject<CMediaSampleDataReference> subData(burnIn ? burnIn->GetDataReference() : nullptr);
  RObject<CSubtitleGraphicsDataReference> sub;
  if (subData && subData->IsType(CSubtitleGraphicsDataReference::kType))
    sub.SafeAcquire(static_cast<CSubtitleGraphicsDataReference*>(subData.get()));
  // Single frames may come in any time order, so an entry left by another frame could be matched
  // to this one by mistake.
  if (!m.streaming) m.burnIns.clear();
  // Temporal filters hold only a few frames back; older entries cannot be asked for again.
  while (m.burnIns.size() > 16) m.burnIns.pop_front();
  try {
    m.burnIns.emplace_back(video->GetTime(), sub);
  } catch (...) {
    return kErrOutOfMemory;
  }
  // A single frame gets a graph of its own that is ended at once, so temporal filters give it back now.
  if (!m.streaming || !m.graph || m.graphW != frame->width || m.graphH != frame->height ||
      m.graphFormat != frame->format) {
    st = m.BuildGraph(frame->width, frame->height, frame->format);
    if (st != kOK) return st;
  }
  // The graph copies what it keeps: the frame only borrows the sample's planes.
  int err = av_buffersrc_add_frame_flags(m.src, frame.get(), AV_BUFFERSRC_FLAG_KEEP_REF);
  if (err < 0) return Av::StatusFromAv(err);
  // Results stay in the graph until GetTargetSample or Flush drains it.
  if (m.streaming) return kOK;
  // A null frame marks the end of input, which makes a deinterlacer release the frame it holds
  // while waiting for a neighbour.
  err = av_buffersrc_add_frame(m.src, nullptr);
  if (err < 0) return Av::StatusFromAv(err);
  m.ready.clear();
  st = m.Drain(m.ready);
  // An ended graph accepts no more frames, so it goes before the status is checked.
  m.graph.reset();
  if (st != kOK) return st;
  // One frame in, one frame out: a field-rate deinterlacer's second field is not wanted here.
  while (m.ready.size() > 1) m.ready.pop_back();
  if (!m.ready.empty()) m.ready.front()->SetFrameNumber(video->GetFrameNumber());
  if (!m.ready.empty()) m.ready.front()->SetTime(video->GetTime());
  return m.ready.empty() ? kErrFailed : kOK;
}

Status CAssetVideoProcessor::GetTargetSample(CVideoSample*& out) {
  out = nullptr;
  MOX_REQUIRE_IMPL();
  Impl& m = *impl_;
  if (!m.begun) return kErrNotInitialized;
  if (m.ready.empty() && m.streaming && m.graph) {
    Status st = m.Drain(m.ready);
    if (st != kOK) return st;
  }
  // An empty queue is normal while streaming, but in single-frame mode it means no frame was added
  // since the last one was taken.
  if (m.ready.empty()) return m.streaming ? kNotYetAvailable : kErrWrongState;
  out = m.ready.front().Detach();
  m.ready.pop_front();
  return kOK;
}

// Without a graph no frame is pending, hence kEndOfData. The drained frames wait in the queue for
// GetTargetSample. The ended graph takes no further input, so Begin must run before a new series.
Status CAssetVideoProcessor::Flush() {
  MOX_REQUIRE_IMPL();
  Impl& m = *impl_;
  if (!m.graph) return kEndOfData;
  int err = av_buffersrc_add_frame(m.src, nullptr);
  // The source answers AVERROR_EOF when it was already ended, so a repeated Flush is harmless.
  if (err < 0 && err != AVERROR_EOF) return Av::StatusFromAv(err);
  return m.Drain(m.ready);
}

bool CAssetVideoProcessor::IsType(uint32_t type) const noexcept { return type == kType || CVideoFilter::IsType(type); }

}  // namespace Quillmarsh::Mox
