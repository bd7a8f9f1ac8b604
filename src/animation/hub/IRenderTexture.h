#pragma once
// A texture of the render device (the role that draws). It also answers ISurface.

#include "animation/hub/ITexture.h"

namespace Quillmarsh::DXTools {

class IRenderTexture : public ITexture {
 public:
  static constexpr IID kIid{0x6FE759FA, 0x8673, 0x4454, {0xB9, 0xFA, 0x5B, 0xD5, 0x4B, 0x34, 0xEC, 0x03}};
};

}  // namespace Quillmarsh::DXTools
