#pragma once
// Frames in memory for the video tests: properties and samples of a given format and size.
#include <cstdint>
#include <cstring>

#include "media/base/MoxPtr.h"
#include "mox/props/CVideoProperties.h"
#include "mox/sample/CPixelDataReference.h"
#include "mox/sample/CVideoSample.h"

namespace videotest {

using namespace Quillmarsh::Mox;

// The code of a four-character text known only at run time.
inline uint32_t Code(const char* text) {
  return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
         uint32_t(uint8_t(text[3]));
}

inline MoxPtr<CVideoProperties> Properties(uint32_t format, long width, long height, uint32_t colorSpace = 0) {
  auto p = MoxPtr<CVideoProperties>::Create();
  p->SetFormat(format);
  p->SetWidth(width);
  p->SetHeight(height);
  p->SetColorSpace(colorSpace);
  p->SetTimeScale(30000);
  p->SetFrameDuration(1001);
  p->SetFieldOrder(FieldOrder::kProgressive);
  return p;
}

// Planes one after another at one stride: luma (or packed) rows, then chroma rows. rows is the count of
// rows the whole buffer holds at that stride, so a short buffer can be made on purpose.
inline MoxPtr<CVideoSample> Sample(uint32_t format, int width, int height, int stride, int rows) {
  CPixelDataReference::Layout layout;
  layout.format = format;
  layout.width = width;
  layout.height = height;
  layout.planes = 1;
  layout.stride[0] = stride;
  layout.length = size_t(stride) * size_t(rows);
  if (format == FourCC("NV12")) {
    layout.planes = 2;
    layout.offset[1] = size_t(stride) * size_t(height);
    layout.stride[1] = stride;
  } else if (format == FourCC("I420")) {
    layout.planes = 3;
    layout.offset[1] = size_t(stride) * size_t(height);
    layout.offset[2] = layout.offset[1] + size_t(stride / 2) * size_t((height + 1) / 2);
    layout.stride[1] = layout.stride[2] = stride / 2;
  }
  auto ref = MoxPtr<CPixelDataReference>::FromReturned(CPixelDataReference::Allocate(layout));
  std::memset(ref->Plane(0), 0, layout.length);
  auto sample = MoxPtr<CVideoSample>::Create();
  sample->SetDataReference(ref.get());
  return sample;
}

// A planar or semi-planar picture of one luma value with neutral chroma.
inline MoxPtr<CVideoSample> Flat(uint32_t format, int width, int height, uint8_t y) {
  auto sample = Sample(format, width, height, width, height * 2);
  auto ref = MoxPtr<CMediaSampleDataReference>::FromReturned(sample->GetDataReference());
  auto* pixels = static_cast<CPixelDataReference*>(ref.get());
  std::memset(pixels->Plane(0), y, size_t(width) * size_t(height));
  std::memset(pixels->Plane(1), 128, pixels->GetLayout().length - pixels->GetLayout().offset[1]);
  return sample;
}

// A planar or semi-planar picture whose left half has luma `left` and its right half `right`, with
// neutral chroma.
inline MoxPtr<CVideoSample> Halves(uint32_t format, int width, int height, uint8_t left, uint8_t right) {
  auto sample = Flat(format, width, height, left);
  auto ref = MoxPtr<CMediaSampleDataReference>::FromReturned(sample->GetDataReference());
  auto* pixels = static_cast<CPixelDataReference*>(ref.get());
  for (int row = 0; row < height; ++row) std::memset(pixels->Plane(0) + row * width + width / 2, right, width / 2);
  return sample;
}

}  // namespace videotest
