#pragma once
// The pictures a document and its player show in place of video, which the application controller
// loads from the image sets. The application controller sits above both, so it registers itself here
// and they ask through this interface. UI thread only.

#include <memory>

#include "core/util/DWeakRegistration.h"
#include "views/images/DImageXp.h"

namespace Tavrel {

class IPlaceholderImages : public Zell::DWeakRegistration<IPlaceholderImages> {
 public:
  virtual ~IPlaceholderImages() = default;

  // The "AudioOnly" picture; empty when it cannot be loaded.
  virtual std::shared_ptr<Zell::DImageXp> AudioOnlyImage() = 0;
  // The "UnsupportedVideo" picture, for video that cannot be decoded; empty when it cannot be loaded.
  virtual std::shared_ptr<Zell::DImageXp> UnsupportedVideoImage() = 0;
};

}  // namespace Tavrel
