#pragma once
// What every texture of the hub's devices has: a premultiplied BGRA pixel buffer (4 bytes a pixel,
// rows 64-byte aligned) and the description it was made with. The pixels may be shared with textures
// of other devices opened through a shared handle; whoever writes them orders the readers (the surface
// queue does so for its surfaces). The role interfaces below derive from it.

#include <QImage>

#include "animation/hub/IUnknown.h"

namespace Quillmarsh::DXTools {

// Values of the description fields, as the render and shared devices take them.
constexpr uint32_t kUsageDefault = 0;
constexpr uint32_t kUsageStaging = 3;
constexpr uint32_t kBindShaderResource = 0x8;
constexpr uint32_t kBindRenderTarget = 0x20;
constexpr uint32_t kCpuAccessRead = 0x20000;
constexpr uint32_t kMiscShared = 0x2;

// A texture's size in pixels, its format (a DXGI format value on the render and shared devices, a
// Direct3D 9 format value on the display device; the storage is BGRA whatever it says), and the usage
// flags. Only kMiscShared changes what a device does: such a texture gets a shared handle.
struct TextureDesc {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t format = 0;
  uint32_t usage = kUsageDefault;
  uint32_t bindFlags = 0;
  uint32_t cpuAccessFlags = 0;
  uint32_t miscFlags = 0;
};

class ITexture : public IUnknown {
 public:
  static constexpr IID kIid{0xED2F3429, 0x5570, 0x49B0, {0x9E, 0x6E, 0x57, 0x52, 0xDD, 0x30, 0x6A, 0x55}};

  virtual TextureDesc Desc() const = 0;
  virtual uint8_t* Bits() = 0;
  // Bytes from one row to the next (a multiple of 64).
  virtual int Pitch() const = 0;
  // The pixels as an image (QImage::Format_ARGB32_Premultiplied), without a copy: painting on it
  // paints the texture. Valid while the texture lives.
  virtual QImage Image() = 0;
};

}  // namespace Quillmarsh::DXTools
