// Helpers of the media layer's tests: fixture paths, reader creation and frame checksums.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "MoxFixtures.h"
#include "mox/base/RObject.h"
#include "mox/internal/TrackSource.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/reader/CAssetVideoDecompressor.h"
#include "mox/sample/CLockedDataReference.h"
#include "mox/sample/CPixelDataReference.h"

namespace MoxTest {

inline std::string Fixture(const char* name) { return tavrel::test::FixturePath(name); }

inline Quillmarsh::Mox::Av::TrackSource Source(const char* fixture, int stream) {
  Quillmarsh::Mox::Av::TrackSource s;
  s.path = Fixture(fixture);
  s.streamIndex = stream;
  return s;
}

// FNV-1a over the visible bytes of every plane (padding excluded).
inline uint64_t PictureChecksum(Quillmarsh::Mox::CMediaSampleDataReference* data) {
  using namespace Quillmarsh::Mox;
  uint64_t h = 1469598103934665603ull;
  // Zero stands for no picture: a missing reference, or one that does not hold pixels.
  if (!data || !data->IsType(CPixelDataReference::kType)) return 0;
  auto* pix = static_cast<CPixelDataReference*>(data);
  const auto& l = pix->GetLayout();
  // The lock must live until the loops end, because they read through the pointer it gives.
  CLockedDataReference lock(pix);
  for (int p = 0; p < l.planes; ++p) {
    int rows = l.height, bytes = l.width;
    if (l.format == FourCC("BGRA")) bytes = l.width * 4;
    // Two neighbouring pixels share four bytes, so an odd width rounds up: 5 pixels take 3 pairs,
    // or 12 bytes.
    if (l.format == FourCC("UYVY") || l.format == FourCC("YUYV")) bytes = (l.width + 1) / 2 * 4;
    if (p > 0 && (l.format == FourCC("I420") || l.format == FourCC("YV12"))) {
      rows = (l.height + 1) / 2;
      bytes = (l.width + 1) / 2;
    }
    // Chroma is halved across only, so the number of rows stays that of the picture.
    if (p > 0 && l.format == FourCC("YV16")) bytes = (l.width + 1) / 2;
    if (p > 0 && l.format == FourCC("NV12")) {
      rows = (l.height + 1) / 2;
      // One row holds both chroma samples side by side: a width of 5 gives 3 pairs, or 6 bytes.
      bytes = (l.width + 1) / 2 * 2;
    }
    const uint8_t* base = lock.GetData() + l.offset[p];
    // Rows are found by the stride but hashed only over their visible bytes, so the same picture
    // in buffers of different strides gives the same sum.
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < bytes; ++x) h = (h ^ base[size_t(y) * l.stride[p] + x]) * 1099511628211ull;
  }
  return h;
}

// Checksums of the frames of a straight decode of the asset's video, by frame time; empty when its
// reader cannot begin.
inline std::map<int64_t, uint64_t> StraightDecodeChecksums(Quillmarsh::Mox::CAssetReader2* asset) {
  using namespace Quillmarsh::Mox;
  std::map<int64_t, uint64_t> sums;
  RObject<CAssetVideoDecompressor> straight(asset->CreateDecompressedVideoReader(0));
  if (!straight || straight->Begin() != kOK) return sums;
  for (;;) {
    RObject<CVideoSample> s;
    // An error and the end of the stream both stop the loop, so a decode that fails midway returns
    // the sums gathered so far.
    if (straight->ReadSample(*&s) != kOK || !s) break;
    RObject<CMediaSampleDataReference> data(s->GetDataReference());
    // If two frames have the same time, emplace keeps the first.
    sums.emplace(s->GetTime(), PictureChecksum(data.get()));
  }
  return sums;
}

}  // namespace MoxTest
