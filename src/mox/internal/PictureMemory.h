// Internal to the media layer, not part of its interface.
// Memory for decoded and converted pictures. A fresh buffer is faulted in page by page as it is first
// written; at 4 KiB pages a 1080p picture costs hundreds of faults and a BGRA one two thousand, which a
// process that opens, seeks and shows one frame pays for every buffer the decoder's frame threads hold.
// Buffers of a huge page or more are mapped on huge-page bounds and marked for transparent huge pages
// (a hint: the memory works the same without them); smaller ones come from the heap. Any thread.
#pragma once

#include <cstddef>

namespace Quillmarsh::Mox::Av {

// At least size bytes, 64-byte aligned, not zeroed; null on failure.
void* AllocatePictureMemory(size_t size);
// Frees what AllocatePictureMemory gave for the same size.
void FreePictureMemory(void* p, size_t size);

}  // namespace Quillmarsh::Mox::Av
