/*
 * Builds the render device on the common texture device, with the multithread protection of the
 * shared device left off.
 */
#include "animation/hub/RenderDevice.h"

namespace Quillmarsh::DXTools {

ComPtr<IRenderDevice> RenderDevice::Create(uint32_t featureLevel) {
  return ComPtr<IRenderDevice>::Adopt(new (std::nothrow) RenderDevice(featureLevel));
}

RenderDevice::RenderDevice(uint32_t featureLevel)
    : TextureDevice(DeviceRole::kRender, false), featureLevel_(featureLevel) {}

}  // namespace Quillmarsh::DXTools
