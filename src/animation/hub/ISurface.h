#pragma once
// The device-neutral face of a render or shared-device texture: what 2D drawing targets, and where a
// shareable texture gives its shared handle.

#include "animation/hub/ITexture.h"

namespace Quillmarsh::DXTools {

class ISurface : public ITexture {
 public:
  static constexpr IID kIid{0x122F8B31, 0xB161, 0x499A, {0x88, 0x9F, 0x82, 0x40, 0xD7, 0xAB, 0xD9, 0xC8}};

  // The handle another device opens the same pixels with; E_INVALIDARG for a texture made without
  // kMiscShared.
  virtual HRESULT GetSharedHandle(uint64_t* handle) = 0;
};

}  // namespace Quillmarsh::DXTools
