#pragma once
// The process-wide shared device over CPU memory (see ISharedDevice), made once by
// DXCentral::GetDevice11. Multithread-protected: any thread may call it.

#include "animation/hub/ISharedDevice.h"
#include "animation/hub/TextureDevice.h"

namespace Quillmarsh::DXTools {

class SharedDevice final : public TextureDevice<ISharedDevice, ISharedDeviceTexture> {
 public:
  static ComPtr<ISharedDevice> Create();

 private:
  SharedDevice() : TextureDevice(DeviceRole::kShared, true) {}
  ~SharedDevice() override = default;
};

}  // namespace Quillmarsh::DXTools
