#pragma once
// The process-wide table from shared handles to texture memory. Entries are weak: the memory lives
// while a texture holds it, and a handle whose memory is gone opens nothing. Any thread may call.

#include <cstdint>
#include <memory>

#include "animation/hub/TextureMemory.h"

namespace Quillmarsh::DXTools {

class SharedHandleRegistry {
 public:
  // A new handle (never 0, never reused) for the memory.
  static uint64_t Register(const std::shared_ptr<TextureMemory>& memory);
  // The memory of the handle; null when unknown or gone.
  static std::shared_ptr<TextureMemory> Find(uint64_t handle);
};

}  // namespace Quillmarsh::DXTools
