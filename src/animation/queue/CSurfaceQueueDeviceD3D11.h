#pragma once
// The queue's adapter for the process-wide shared device; it honours "do not wait" on its staging
// locks.

#include "animation/hub/ISharedDevice.h"
#include "animation/queue/CSurfaceQueueDeviceTexture2D.h"

class CSurfaceQueueDeviceD3D11 final
    : public CSurfaceQueueDeviceTexture2D<Quillmarsh::DXTools::ISharedDevice, Quillmarsh::DXTools::ISharedDeviceTexture,
                                          true> {
 public:
  using CSurfaceQueueDeviceTexture2D::CSurfaceQueueDeviceTexture2D;
};
