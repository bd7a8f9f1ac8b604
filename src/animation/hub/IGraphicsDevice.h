#pragma once
// What the hub's three device roles share: the test seams of their staging locks. A real device
// answers "still drawing" while its copy is under way; ours copies at once, so tests ask for it.

#include "animation/hub/IUnknown.h"

namespace Quillmarsh::DXTools {

class IGraphicsDevice : public IUnknown {
 public:
  static constexpr IID kIid{0xB60F7D4B, 0x52ED, 0x472B, {0xB9, 0xB2, 0x25, 0x9A, 0x1C, 0x80, 0x4A, 0x78}};

  // The next `locks` staging locks that are asked not to wait answer "still drawing".
  virtual void SetStillDrawingLocks(uint32_t locks) = 0;
  // The next `locks` staging locks fail with E_FAIL, waiting or not.
  virtual void SetFailingLocks(uint32_t locks) = 0;
};

}  // namespace Quillmarsh::DXTools
