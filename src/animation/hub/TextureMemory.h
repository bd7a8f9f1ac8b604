#pragma once
// The pixels of one texture: premultiplied BGRA, 4 bytes a pixel, each row starting on a 64-byte
// boundary. Textures of several devices may hold the same memory (a shared handle opened elsewhere).

#include <QImage>
#include <cstdint>
#include <memory>

namespace Quillmarsh::DXTools {

class TextureMemory {
 public:
  // The largest side accepted, as on the usual hardware; larger sizes are refused, not allocated.
  static constexpr uint32_t kMaxSide = 16384;

  // Zeroed memory (transparent black); null for a side of 0 or above kMaxSide, or when memory runs out.
  static std::shared_ptr<TextureMemory> Create(uint32_t width, uint32_t height);

  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  int Pitch() const { return pitch_; }
  uint8_t* Bits() { return bits_.get(); }
  // An image over the memory, without a copy.
  QImage Image();

 private:
  struct Free {
    void operator()(uint8_t* bits) const;
  };
  TextureMemory(uint32_t width, uint32_t height, int pitch, uint8_t* bits);

  uint32_t width_;
  uint32_t height_;
  int pitch_;
  std::unique_ptr<uint8_t, Free> bits_;
};

}  // namespace Quillmarsh::DXTools
