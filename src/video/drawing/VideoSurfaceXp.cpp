/*
 * Keeps the negotiated format and the last drawn set, and compares each new set with it so that
 * only changed parts reach the platform's drawing methods. SetFormat stores the format,
 * ResetFormat clears it together with the set, and observers are told after the state has changed.
 * CopySampleData stands apart: it uses no state of the surface and copies rows without converting
 * them.
 */
#include "video/drawing/VideoSurfaceXp.h"

#include "core/util/Log.h"
#include "mox/sample/CLockedDataReference.h"
#include "mox/sample/CPixelDataReference.h"
#include "mox/video/DesktopVideoUtil.h"

using namespace Quillmarsh::Mox;

namespace Tavrel {

VideoSurfaceXp::~VideoSurfaceXp() = default;

// Several reader formats share one surface format: I420 and YV12 are both drawn as NV12, for
// example, so a renderer has fewer formats to handle.
uint32_t VideoSurfaceXp::SurfaceFormat(uint32_t readerFormat) {
  switch (readerFormat) {
    case FourCC("UYVY"): return FourCC("UYVY");
    case FourCC("24BG"):
    case FourCC("BGRA"): return FourCC("BGRA");
    case FourCC("I420"):
    case FourCC("NV12"):
    case FourCC("YV12"): return FourCC("NV12");
    case FourCC("YUYV"):
    case FourCC("YV16"): return FourCC("YUYV");
    default: return 0;
  }
}

bool VideoSurfaceXp::SetFormat(const CVideoProperties* properties, CGraphicsContext* context) {
  if (!properties) return false;
  width_ = int32_t(properties->GetWidth());
  height_ = int32_t(properties->GetHeight());
  if (width_ == 0 || height_ == 0) {
    // This is a virtual call, so a derived surface drops its own resources too.
    ResetFormat();
    return false;
  }
  properties_.Acquire(const_cast<CVideoProperties*>(properties));
  context_.Acquire(context);
  return true;
}

void VideoSurfaceXp::ResetFormat() {
  // With an empty set here, the next non-null sample counts as changed and is drawn, even if it
  // was the one on show before.
  current_ = VideoSampleSet();
  properties_.Release();
  context_.Release();
  width_ = 0;  // the height keeps its value
  formatReset.NotifyObservers();
}

bool VideoSurfaceXp::ValidateSample(CVideoSample*) const {
  if (properties_) return true;
  Zell::Log("attempt to draw video sample with uninitialized video surface");
  return false;
}

// Samples are compared by pointer, not content. A new frame under the same subtitle draws only the
// video.
bool VideoSurfaceXp::DrawSampleSet(const VideoSampleSet& set) {
  bool videoDrawn = false;
  if (set.videoSample.get() != current_.videoSample.get()) videoDrawn = DrawVideoSample(set.videoSample.get());
  const bool subtitleDrawn =
      set.subtitleSample.get() != current_.subtitleSample.get() && DrawSubtitleSample(set.renderedSubtitle.get());
  // If nothing was drawn, current_ stays, so a sample that failed still differs and is tried again
  // at the next call. One success is enough to take over the whole set and send both notices.
  if (!subtitleDrawn && !videoDrawn) return true;
  current_ = set;
  sampleReceived.NotifyObservers();
  subtitleReceived.NotifyObservers();
  return true;
}

bool VideoSurfaceXp::CopySampleData(CVideoSample* sample, const CVideoProperties* properties, uint8_t* destination,
                                    size_t destinationLength, int32_t pitch, uint32_t fourcc) {
  if (!sample || !properties || !destination || pitch <= 0 || fourcc == 0 || properties->GetFormat() != fourcc ||
      properties->GetWidth() <= 0 || properties->GetHeight() <= 0)
    return false;
  const size_t width = size_t(properties->GetWidth());
  const size_t height = size_t(properties->GetHeight());
  size_t bytesPerRow = 0, rows = 0;
  switch (fourcc) {
    case FourCC("BGRA"): bytesPerRow = width * 4, rows = height; break;
    // NV12 has a full plane of brightness rows and a half-height plane of colour rows, both width
    // bytes wide: 1920 by 1080 gives 1620 rows of 1920 bytes.
    case FourCC("NV12"): bytesPerRow = width, rows = height * 3 / 2; break;
    case FourCC("UYVY"):
    case FourCC("YUYV"): bytesPerRow = width * 2, rows = height; break;
    default: return false;
  }
  MoxPtr<CMediaSampleDataReference> data = MoxPtr<CMediaSampleDataReference>::FromReturned(sample->GetDataReference());
  if (!data || !data->IsType(CPixelDataReference::kType)) {
    Zell::Log("video sample has no data ref");
    return false;
  }
  // The data stays locked until this object goes out of scope, which covers the copy at the end.
  CLockedDataReference locked(data.get());
  if (!locked.GetData()) {
    Zell::Log("video sample has no data");
    return false;
  }
  if (locked.GetStride() == 0) {
    Zell::Log("video sample has no stride");
    return false;
  }
  // Both sides must hold every row that is read or written.
  const size_t stride = size_t(locked.GetStride() < 0 ? -locked.GetStride() : locked.GetStride());
  // A negative stride counts by its magnitude. The last row needs its full stride as well: 1620
  // rows at stride 2048 need 3317760 bytes.
  if (locked.GetLength() < rows * stride || destinationLength < rows * size_t(pitch)) {
    Zell::Log("video sample is shorter than its rows");
    return false;
  }
  return DesktopVideoUtil::FastCopyWithStride(locked.GetData(), bytesPerRow, rows, locked.GetStride(), destination,
                                              pitch) == kOK;
}

}  // namespace Tavrel
