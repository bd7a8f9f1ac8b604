#pragma once
// The pool of graphics surfaces a context hands out again: surfaces that their users are done with come
// back through Return, and the context's next request of the same size and format reuses one. With a
// limit it also bounds how many pictures a decoder, processor or converter may have in flight.

#include "mox/graphics/CGraphicsSurface.h"
#include "mox/pool/CPool.h"

namespace Quillmarsh::Mox {

class CGraphicsSurfacePool : public CPool<CGraphicsSurface> {
 public:
  static constexpr uint32_t kType = FourCC("gspl");

  CGraphicsSurfacePool() noexcept : CPool<CGraphicsSurface>(kType) {}

  Status Recycle(CGraphicsSurface*) override { return 0; }

  // An idle surface of the size and format (+1), or null with room reserved for a new one; see Take.
  Status TakeSurface(int32_t width, int32_t height, uint32_t format, size_t length, CGraphicsSurface*& out) noexcept {
    return Take(
        [=](const CGraphicsSurface* s) {
          return s->width == width && s->height == height && s->format == format && s->length >= length;
        },
        out);
  }

  bool IsType(uint32_t type) const noexcept override { return type == kType || CPool<CGraphicsSurface>::IsType(type); }

 protected:
  ~CGraphicsSurfacePool() override = default;
};

}  // namespace Quillmarsh::Mox
