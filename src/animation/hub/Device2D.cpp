/*
 * Makes a 2D device over a non-null graphics device and, on request, new contexts that hold no
 * link back to it.
 */
#include "animation/hub/Device2D.h"

namespace Quillmarsh::DXTools {

ComPtr<Device2D> Device2D::Create(IGraphicsDevice* device) {
  if (!device) return nullptr;
  return ComPtr<Device2D>::Adopt(new (std::nothrow) Device2D(device));
}

HRESULT Device2D::CreateDeviceContext(ComPtr<DeviceContext2D>& context) {
  context = DeviceContext2D::Create();
  return context ? S_OK : E_OUTOFMEMORY;
}

}  // namespace Quillmarsh::DXTools
