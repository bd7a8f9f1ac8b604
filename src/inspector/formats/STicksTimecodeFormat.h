#pragma once
// Shows a time in program ticks (100 ns) as the time code of the frame it falls in, at the frame
// rate of the video track the inspector shows; the plain value text while there is none. UI thread
// only.

#include <memory>
#include <string>

#include "core/util/DFormatter.h"

class STicksTimecodeFormat : public Zell::DFormatter {
 public:
  // The track, from the application controller (whose "Inspector" is the inspector's controller).
  static constexpr const char* kVideoTrackPath = "Inspector.Presentation.Asset.VideoTrack";
  // Shown for a frame number beyond what a time code counts.
  static constexpr const char* kOutOfRange = "--:--:--:--";

  std::string FormatValue(std::shared_ptr<Zell::DObject> object, const std::string& keyPath) override;
};
