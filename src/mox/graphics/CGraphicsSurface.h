#pragma once

#include "mox/base/RObject.h"

namespace Quillmarsh::Mox {

// A picture in memory that a graphics context hands out; the public fields are valid while locked.
// The program may derive its own surface over foreign memory. Locked by one thread at a time.
class CGraphicsSurface : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("gsrf");

  explicit CGraphicsSurface(uint32_t type) noexcept;
  virtual Status Lock();
  virtual Status Unlock();
  bool IsType(uint32_t type) const noexcept override;

  uint8_t* data = nullptr;
  size_t length = 0;
  int32_t stride = 0;
  int32_t width = 0, height = 0;
  uint32_t format = FourCC("BGRA");  // four-character pixel code
};

}  // namespace Quillmarsh::Mox
