#pragma once
// A renderer puts one decoded frame into its own BGRA target on the display device. Used as: create,
// Init once, Draw once a frame; the target changes only with the output size. UI thread only.
#include <cstdint>
#include <memory>

#include "animation/hub/IDisplayDevice.h"
#include "media/base/MoxPtr.h"
#include "mox/props/CVideoProperties.h"
#include "mox/sample/CVideoSample.h"
#include "video/surface/CommonSurface.h"

namespace Tavrel {

class Renda {
 public:
  virtual ~Renda() = default;
  // format: the surface format the frames are drawn in (the video surface's table).
  virtual bool Init(Quillmarsh::DXTools::IDisplayDevice* device, uint32_t format,
                    const Quillmarsh::Mox::CVideoProperties* properties) = 0;
  // On success target is the renderer's target, holding the frame.
  virtual bool Draw(Quillmarsh::Mox::CVideoSample* sample, std::shared_ptr<CommonSurface>& target) = 0;
  // Draws the following frames at this size in pixels (0 by 0: the frame's own), scaled as they are
  // converted, into a new target. False when the size stays as it was or the renderer cannot scale.
  virtual bool SetOutputSize(int32_t /*width*/, int32_t /*height*/) { return false; }

  bool InitCheck() const { return format_ != 0 && properties_; }
  uint32_t Format() const { return format_; }
  const Quillmarsh::Mox::CVideoProperties* Properties() const { return properties_.get(); }

 protected:
  MoxPtr<Quillmarsh::Mox::CVideoProperties> properties_;
  uint32_t format_ = 0;
};

}  // namespace Tavrel
