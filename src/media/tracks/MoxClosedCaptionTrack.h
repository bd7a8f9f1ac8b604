#pragma once
// The closed captions carried inside a video stream, as a track of their own: bound to the asset and
// to the index of the video medium that carries them. The caption channel the player decodes comes
// from the document; "Channel" is there for bindings. UI thread only.

#include <string>

#include "core/properties/DPropertyT.h"
#include "media/tracks/MoxSubtitleTrack.h"

class MoxClosedCaptionTrack : public MoxSubtitleTrack {
 public:
  MoxClosedCaptionTrack() = default;
  ~MoxClosedCaptionTrack() override = default;

  void LoadProperties() override {}

  Zell::DPropertyT<int> channel{this, "Channel"};
};
