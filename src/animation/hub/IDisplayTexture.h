#pragma once
// A texture of the display device (the role that shows surfaces). It carries private data under
// identifiers, which is how the surface queue remembers the shared handle a display texture was
// opened from.

#include "animation/hub/ITexture.h"

namespace Quillmarsh::DXTools {

class IDisplayTexture : public ITexture {
 public:
  static constexpr IID kIid{0x8A3145DE, 0x8A6C, 0x437C, {0xBB, 0x31, 0xF2, 0xD7, 0x18, 0xBF, 0x38, 0x7A}};

  // Stores a copy of the bytes under the identifier, replacing what was there.
  virtual HRESULT SetPrivateData(const GUID& key, const void* data, uint32_t size) = 0;
  // Copies the bytes stored under the identifier: *size is the buffer size in and the stored size
  // out. D3DERR_NOTFOUND when nothing is stored, E_INVALIDARG when the buffer is too small.
  virtual HRESULT GetPrivateData(const GUID& key, void* data, uint32_t* size) = 0;
};

}  // namespace Quillmarsh::DXTools
