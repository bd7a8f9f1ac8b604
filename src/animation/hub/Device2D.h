#pragma once
// The 2D device over a render (or shared) device: it makes the device contexts that draw into that
// device's textures. Made by DXCentral::CreateDevice2D. UI thread only.

#include "animation/hub/DeviceContext2D.h"
#include "animation/hub/IGraphicsDevice.h"

namespace Quillmarsh::DXTools {

class Device2D final : public ComObject<Device2D> {
 public:
  static constexpr IID kIid{0x6401C792, 0xC986, 0x47F7, {0xBF, 0x69, 0xC5, 0xAC, 0x19, 0xBD, 0x60, 0xCE}};

  static ComPtr<Device2D> Create(IGraphicsDevice* device);

  HRESULT CreateDeviceContext(ComPtr<DeviceContext2D>& context);
  IGraphicsDevice* Device() const { return device_.Get(); }

 private:
  explicit Device2D(IGraphicsDevice* device) : device_(device) {}
  ~Device2D() override = default;

  ComPtr<IGraphicsDevice> device_;
};

}  // namespace Quillmarsh::DXTools
