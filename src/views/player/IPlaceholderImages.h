#pragma once
// The pictures a document and its player show in place of video, which the application controller
// loads from the image sets. The application controller sits above both, so it registers itself here
// and they ask through this interface. UI thread only.

#include <memory>

#include "views/images/DImageXp.h"

namespace Tavrel {

class IPlaceholderImages {
 public:
  virtual ~IPlaceholderImages() = default;

  // The "AudioOnly" picture; empty when it cannot be loaded.
  virtual std::shared_ptr<Zell::DImageXp> AudioOnlyImage() = 0;
  // The "UnsupportedVideo" picture, for video that cannot be decoded; empty when it cannot be loaded.
  virtual std::shared_ptr<Zell::DImageXp> UnsupportedVideoImage() = 0;

  // The registered provider, held weakly; empty when none is registered or it has gone.
  static std::shared_ptr<IPlaceholderImages> Instance();
  // Replaces the registration; an empty pointer removes it.
  static void SetInstance(std::weak_ptr<IPlaceholderImages> instance);
};

}  // namespace Tavrel
