#include "animation/hub/DXCentral.h"

#include <atomic>

#include "animation/hub/DisplayDevice.h"
#include "animation/hub/OnceCache.h"
#include "animation/hub/RenderDevice.h"
#include "animation/hub/SharedDevice.h"

namespace Quillmarsh::DXTools {

namespace {

std::atomic<uint32_t> highestFeatureLevel{0xA000};

// The process-wide objects: never released, so they outlive static teardown on purpose.
OnceCache<ISharedDevice>& Device11() {
  static auto* cache = new OnceCache<ISharedDevice>;
  return *cache;
}
OnceCache<ImageLoader>& ImageLoaders() {
  static auto* cache = new OnceCache<ImageLoader>;
  return *cache;
}
OnceCache<TextFormatFactory>& TextFormatFactories() {
  static auto* cache = new OnceCache<TextFormatFactory>;
  return *cache;
}
OnceCache<GeometryFactory>& GeometryFactories() {
  static auto* cache = new OnceCache<GeometryFactory>;
  return *cache;
}

// A render device at exactly this level, as the platform call would make one: empty when the
// machine does not reach the level.
ComPtr<IRenderDevice> MakeRenderDevice(uint32_t level) {
  if (level > highestFeatureLevel.load()) return nullptr;
  return RenderDevice::Create(level);
}

constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

}  // namespace

bool DXCentral::CreateDevice9(bool multithreaded, ComPtr<IDisplayDevice>& device) {
  device.Unset();
  device = DisplayDevice::Create(multithreaded);
  return static_cast<bool>(device);
}

bool DXCentral::CreateDevice10(ComPtr<IRenderDevice>& device) {
  // The levels in order; there is no separate software rasteriser to fall back on, the CPU device is
  // the only one.
  for (uint32_t level : kFeatureLevels) {
    device.Unset();
    device = MakeRenderDevice(level);
    if (device) return true;
  }
  return false;
}

bool DXCentral::CreateDevice2D(IUnknown* device10, ComPtr<Device2D>& device) {
  if (!device10) return false;
  // Drawing goes into the textures of a render or shared device; a display device cannot draw.
  ComPtr<IRenderDevice> render;
  ComPtr<ISharedDevice> shared;
  IGraphicsDevice* graphics = SUCCEEDED(render.QI(device10))   ? static_cast<IGraphicsDevice*>(render.Get())
                              : SUCCEEDED(shared.QI(device10)) ? static_cast<IGraphicsDevice*>(shared.Get())
                                                               : nullptr;
  if (!graphics) return false;
  ComPtr<GeometryFactory> factory;
  if (!GetD2DFactory(factory)) return false;
  device.Unset();
  device = Device2D::Create(graphics);
  return static_cast<bool>(device);
}

bool DXCentral::GetDevice11(ComPtr<ISharedDevice>& device) {
  return Device11().Get(device, [] { return SharedDevice::Create(); });
}

bool DXCentral::GetWIC(ComPtr<ImageLoader>& factory) {
  return ImageLoaders().Get(factory, [] { return ComPtr<ImageLoader>::Adopt(new (std::nothrow) ImageLoader); });
}

bool DXCentral::GetDWriteFactory(ComPtr<TextFormatFactory>& factory) {
  return TextFormatFactories().Get(
      factory, [] { return ComPtr<TextFormatFactory>::Adopt(new (std::nothrow) TextFormatFactory); });
}

bool DXCentral::GetD2DFactory(ComPtr<GeometryFactory>& factory) {
  return GeometryFactories().Get(
      factory, [] { return ComPtr<GeometryFactory>::Adopt(new (std::nothrow) GeometryFactory); });
}

void DXCentral::SetHighestFeatureLevel(uint32_t level) { highestFeatureLevel = level; }

const char* DXErrorToString(HRESULT result) {
  switch (static_cast<uint32_t>(result)) {
    case 0x88760868: return "D3DERR_DEVICELOST";
    case 0x88760874: return "D3DERR_DEVICEHUNG";
    case 0x88760870: return "D3DERR_DEVICEREMOVED";
    case 0x8876017C: return "D3DERR_OUTOFVIDEOMEMORY";
    case 0x08760877: return "S_PRESENT_MODE_CHANGED";
    case 0x08760878: return "S_PRESENT_OCCLUDED";
    case 0: return "D3D_OK";
    default: return "<unknown>";
  }
}

uint32_t DxgiFormatToD3D(uint32_t dxgiFormat) {
  switch (dxgiFormat) {
    case 87: return 21;  // B8G8R8A8 -> A8R8G8B8
    case 88: return 22;  // B8G8R8X8 -> X8R8G8B8
    case 103: return FourCC('N', 'V', '1', '2');
    case 107: return FourCC('Y', 'U', 'Y', '2');
    default: return 0;
  }
}

}  // namespace Quillmarsh::DXTools
