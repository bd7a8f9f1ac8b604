// Internal to the media layer, not part of its interface.
#pragma once
// Helpers for the coded units of H.264 and HEVC streams.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quillmarsh::Mox::Av {

// A unit's payload without its emulation prevention bytes (00 00 03 -> 00 00), into rbsp.
void UnescapeRbsp(const uint8_t* p, size_t size, std::vector<uint8_t>& rbsp);

}  // namespace Quillmarsh::Mox::Av
