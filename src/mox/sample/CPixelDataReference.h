#pragma once

#include <memory>

#include "mox/sample/CMediaSampleDataReference.h"

namespace Quillmarsh::Mox {

// A decoded picture whose planes lie in one buffer, one after another from one base address (luma rows,
// then the chroma rows), as the callers copy them. Immutable after creation; any thread.
class CPixelDataReference : public CMediaSampleDataReference {
 public:
  static constexpr uint32_t kType = FourCC("pdr ");

  struct Layout {
    uint32_t format = 0;  // four-character pixel code ('BGRA', 'I420', ...)
    int32_t width = 0, height = 0;
    int32_t planes = 0;
    size_t offset[4] = {};   // byte offset of each plane from the base
    int32_t stride[4] = {};  // row stride of each plane in bytes
    size_t length = 0;       // bytes of all planes
  };

  CPixelDataReference(std::shared_ptr<void> keeper, uint8_t* base, const Layout& layout) noexcept;
  // A new buffer for the layout (64-byte aligned); null when out of memory.
  static CPixelDataReference* Allocate(const Layout& layout);

  Status Lock(uint8_t*& data, size_t& length, int32_t& stride) override;
  bool IsType(uint32_t type) const noexcept override;

  const Layout& GetLayout() const noexcept { return layout_; }
  uint8_t* Plane(int i) const noexcept { return base_ + layout_.offset[i]; }
  uint32_t GetFormat() const noexcept { return layout_.format; }
  int32_t GetWidth() const noexcept { return layout_.width; }
  int32_t GetHeight() const noexcept { return layout_.height; }

 private:
  std::shared_ptr<void> keeper_;
  uint8_t* base_;
  Layout layout_;
};

}  // namespace Quillmarsh::Mox
