#include "mox/internal/PictureMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace Quillmarsh::Mox::Av {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

size_t RoundUpTo(size_t n, size_t to) { return (n + to - 1) / to * to; }

size_t MappedLength(size_t size) { return RoundUpTo(size, size_t(sysconf(_SC_PAGESIZE))); }

}  // namespace

void* AllocatePictureMemory(size_t size) {
  if (size < kHugePage) return std::aligned_alloc(64, RoundUpTo(size ? size : 1, 64));
  const size_t length = MappedLength(size);
  if (length > SIZE_MAX - kHugePage) return nullptr;
  // Mapped a huge page longer, then trimmed to start on a huge-page bound; the tail beyond the last
  // whole huge page keeps small pages.
  void* wide = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (wide == MAP_FAILED) return nullptr;
  auto* base = static_cast<uint8_t*>(wide);
  auto* start = reinterpret_cast<uint8_t*>(RoundUpTo(reinterpret_cast<uintptr_t>(base), kHugePage));
  if (start > base) munmap(base, size_t(start - base));
  if (const size_t tail = size_t(base + length + kHugePage - (start + length))) munmap(start + length, tail);
  madvise(start, length, MADV_HUGEPAGE);
  return start;
}

void FreePictureMemory(void* p, size_t size) {
  if (!p) return;
  if (size < kHugePage)
    std::free(p);
  else
    munmap(p, MappedLength(size));
}

}  // namespace Quillmarsh::Mox::Av
