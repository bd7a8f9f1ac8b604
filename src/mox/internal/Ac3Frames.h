// Internal to the media layer, not part of its interface.
// Sync frames of AC-3 and E-AC-3 data, read from their headers (ATSC A/52).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quillmarsh::Mox::Av {

struct CodedFrame {
  size_t offset = 0;
  size_t length = 0;
  int32_t audioFrames = 0;  // decoded audio frames (1536 for AC-3)
};

// Length in bytes of the sync frame at data (0 when it is none or does not fit).
size_t Ac3SyncFrameBytes(const uint8_t* data, size_t length) noexcept;

// Splits a packet into its coded frames: one per AC-3 sync frame, and for E-AC-3 one per independent
// frame together with the dependent frames that follow it. Data that does not begin with a sync frame
// stays one piece (frame count 1536); a damaged tail joins the last frame.
std::vector<CodedFrame> SplitAc3Frames(const uint8_t* data, size_t length);

}  // namespace Quillmarsh::Mox::Av
