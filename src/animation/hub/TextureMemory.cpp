/*
 * Allocates one zeroed block of aligned rows and ties it to a TextureMemory object, whose deleter
 * frees it. Images made here only borrow the pixels.
 */
#include "animation/hub/TextureMemory.h"

#include <cstdlib>
#include <cstring>

namespace Quillmarsh::DXTools {

namespace {
constexpr size_t kRowAlignment = 64;
}

std::shared_ptr<TextureMemory> TextureMemory::Create(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  // Rounds a row up to whole 64-byte units: a width of 17 needs 68 bytes and gets 128. The total
  // size is then a multiple of the alignment too, as aligned_alloc expects.
  const size_t pitch = (size_t{width} * 4 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  const size_t size = pitch * height;
  auto* bits = static_cast<uint8_t*>(std::aligned_alloc(kRowAlignment, size));
  if (!bits) return nullptr;
  std::memset(bits, 0, size);
  auto* memory = new (std::nothrow) TextureMemory(width, height, static_cast<int>(pitch), nullptr);
  if (!memory) {
    std::free(bits);
    return nullptr;
  }
  // Ownership passes only here; before this the block must be freed by hand.
  memory->bits_.reset(bits);
  return std::shared_ptr<TextureMemory>(memory);
}

TextureMemory::TextureMemory(uint32_t width, uint32_t height, int pitch, uint8_t* bits)
    : width_(width), height_(height), pitch_(pitch), bits_(bits) {}

void TextureMemory::Free::operator()(uint8_t* bits) const { std::free(bits); }

QImage TextureMemory::Image() {
  return QImage(bits_.get(), static_cast<int>(width_), static_cast<int>(height_), pitch_,
                QImage::Format_ARGB32_Premultiplied);
}

}  // namespace Quillmarsh::DXTools
