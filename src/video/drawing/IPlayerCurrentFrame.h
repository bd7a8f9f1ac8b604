#pragma once
// What the frame export asks of a player: the frame it shows now and the properties of the video it
// decodes. The player controller implements it; the document finds it on its main window controller
// by this interface alone, so a stand-in player serves as well. UI thread only.

#include "media/base/MoxPtr.h"
#include "mox/props/CVideoProperties.h"
#include "video/drawing/VideoSampleSet.h"

namespace Tavrel {

class IPlayerCurrentFrame {
 public:
  virtual ~IPlayerCurrentFrame() = default;

  // The properties of the decoded frames; empty without video.
  virtual MoxPtr<Quillmarsh::Mox::CVideoProperties> CurrentVideoProperties() const = 0;
  // The frame on screen with its subtitle; its video sample is empty before the first frame.
  virtual const VideoSampleSet& CurrentSampleSet() const = 0;
};

}  // namespace Tavrel
