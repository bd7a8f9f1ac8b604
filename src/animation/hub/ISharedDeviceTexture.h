#pragma once
// A texture of the process-wide shared device. It also answers ISurface.

#include "animation/hub/ITexture.h"

namespace Quillmarsh::DXTools {

class ISharedDeviceTexture : public ITexture {
 public:
  static constexpr IID kIid{0x0D9DB173, 0x249F, 0x4332, {0xA9, 0x3F, 0xF3, 0xA1, 0x63, 0x19, 0x0F, 0x99}};
};

}  // namespace Quillmarsh::DXTools
