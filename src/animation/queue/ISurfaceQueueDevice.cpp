/*
 * Picks the adapter that lets the surface queue drive a given device, by querying the device for
 * each known interface until one answers.
 */
#include "animation/queue/ISurfaceQueueDevice.h"

#include "animation/queue/CSurfaceQueueDeviceD3D10.h"
#include "animation/queue/CSurfaceQueueDeviceD3D11.h"
#include "animation/queue/CSurfaceQueueDeviceD3D9.h"

HRESULT CreateSurfaceQueueDevice(IUnknown* device, std::unique_ptr<ISurfaceQueueDevice>& adapter) {
  using namespace Quillmarsh::DXTools;
  adapter.reset();
  if (!device) return E_INVALIDARG;
  ComPtr<IDisplayDevice> display;
  ComPtr<IRenderDevice> render;
  ComPtr<ISharedDevice> shared;
  if (SUCCEEDED(display.QI(device))) {
    // The adapter takes its own reference on the device, so the local pointers may go at return. A
    // failed nothrow allocation leaves it empty and ends as E_OUTOFMEMORY below.
    adapter.reset(new (std::nothrow) CSurfaceQueueDeviceD3D9(display.Get()));
  } else if (SUCCEEDED(render.QI(device))) {
    adapter.reset(new (std::nothrow) CSurfaceQueueDeviceD3D10(render.Get()));
  } else if (SUCCEEDED(shared.QI(device))) {
    adapter.reset(new (std::nothrow) CSurfaceQueueDeviceD3D11(shared.Get()));
  } else {
    return E_INVALIDARG;
  }
  return adapter ? S_OK : E_OUTOFMEMORY;
}
