#pragma once
// One shown picture: a premultiplied BGRA texture of the display device, either opened from a shared
// texture that the subtitle renderer drew (no copy) or a renderer's own target. MakeDirty publishes the
// current pixels as the image the views paint; the views repaint on the video surface's actions.
// UI thread only; shared by the renderer, the pool's backing hold and the video surface.
#include <cstdint>
#include <memory>

#include <QImage>

#include "animation/hub/ComPtr.h"
#include "animation/hub/IDisplayDevice.h"
#include "animation/hub/IDisplayTexture.h"
#include "animation/hub/ISharedDeviceTexture.h"

namespace Tavrel {

class CommonSurface : public std::enable_shared_from_this<CommonSurface> {
 public:
  CommonSurface() = default;
  virtual ~CommonSurface() = default;
  CommonSurface(const CommonSurface&) = delete;
  CommonSurface& operator=(const CommonSurface&) = delete;

  // Opens the shared texture on the display device unless a display surface is already set.
  bool EnsureResources(Quillmarsh::DXTools::IDisplayDevice* device);
  // Shows the display surface's current pixels; false without one.
  bool MakeDirty();

  // The picture to paint, null until the first MakeDirty. It shares the texture's pixels.
  const QImage* Image() const { return backBufferSet_ ? &image_ : nullptr; }
  // How many times MakeDirty published the pixels.
  uint64_t DirtyCount() const { return dirtyCount_; }

  ComPtr<Quillmarsh::DXTools::ISharedDeviceTexture> texture11;
  ComPtr<Quillmarsh::DXTools::IDisplayTexture> texture9;
  // Level 0 of texture9, or the render target a renderer stored.
  ComPtr<Quillmarsh::DXTools::IDisplayTexture> surface9;
  bool inFreeQueue = false;
  bool backingHold = false;

 private:
  QImage image_;
  bool backBufferSet_ = false;
  uint64_t dirtyCount_ = 0;
};

}  // namespace Tavrel
