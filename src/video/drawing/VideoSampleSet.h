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

  bool operator==(const VideoSampleSet& other) const {
    return videoSample.get() == other.videoSample.get() && subtitleSample.get() == other.subtitleSample.get();
  }
};

}  // namespace Tavrel
