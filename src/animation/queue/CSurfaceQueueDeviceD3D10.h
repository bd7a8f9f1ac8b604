#pragma once
// The queue's adapter for the render device. Its staging locks always wait (the small copy is
// quick), whatever the flags: a flush that asks not to wait acts as one that waits.

#include "animation/hub/IRenderDevice.h"
#include "animation/queue/CSurfaceQueueDeviceTexture2D.h"

class CSurfaceQueueDeviceD3D10 final : public CSurfaceQueueDeviceTexture2D<Quillmarsh::DXTools::IRenderDevice,
                                                                           Quillmarsh::DXTools::IRenderTexture, false> {
 public:
  using CSurfaceQueueDeviceTexture2D::CSurfaceQueueDeviceTexture2D;
};
