#pragma once
// What the player shows at one frame: the decoded frame, the subtitle sample in force and that
// subtitle drawn into a surface; any may be empty. Value type: copies share the objects. Two sets are
// equal when they hold the same frame and the same subtitle sample. UI thread only.
#include "media/base/MoxPtr.h"
#include "mox/graphics/CGraphicsSurfaceDataReference.h"
#include "mox/sample/CSubtitleSample.h"
#include "mox/sample/CVideoSample.h"

namespace Tavrel {

struct VideoSampleSet {
  MoxPtr<Quillmarsh::Mox::CVideoSample> videoSample;
  MoxPtr<Quillmarsh::Mox::CSubtitleSample> subtitleSample;
  MoxPtr<Quillmarsh::Mox::CGraphicsSurfaceDataReference> renderedSubtitle;
  // The subtitle track had not been scanned as far as the frame when it was read: the subtitle in
  // force is not known yet (a frame shown while paused asks again).
  bool subtitlePending = false;

  bool operator==(const VideoSampleSet& other) const {
    return videoSample.get() == other.videoSample.get() && subtitleSample.get() == other.subtitleSample.get();
  }
};

}  // namespace Tavrel
