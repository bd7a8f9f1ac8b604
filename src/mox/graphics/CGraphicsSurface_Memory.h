#pragma once

#include "mox/graphics/CGraphicsSurface.h"

namespace Quillmarsh::Mox {

// A premultiplied BGRA surface in our own memory, rows 64-byte aligned; zeroed (transparent) at first.
class CGraphicsSurface_Memory : public CGraphicsSurface {
 public:
  static constexpr uint32_t kType = FourCC("msrf");

  // Null when the size is not positive or memory runs out.
  static CGraphicsSurface_Memory* Create(int32_t width, int32_t height);
  // A surface holding a picture of any pixel code laid out in length bytes (planes one after another,
  // first row stride given); not cleared. Null when a figure is not positive or memory runs out.
  static CGraphicsSurface_Memory* CreateBuffer(uint32_t format, int32_t width, int32_t height, int32_t stride,
                                               size_t length);
  bool IsType(uint32_t type) const noexcept override;

 private:
  CGraphicsSurface_Memory() noexcept;
  ~CGraphicsSurface_Memory() override;
};

}  // namespace Quillmarsh::Mox
