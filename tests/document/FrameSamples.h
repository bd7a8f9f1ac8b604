#pragma once
// Decoded frames made by hand for the frame-image tests: packed BGRA of a size, and properties of
// a size.

#include <cstdint>

#include "media/base/MoxPtr.h"
#include "mox/base/FourCC.h"
#include "mox/props/CVideoProperties.h"
#include "mox/sample/CPixelDataReference.h"
#include "mox/sample/CVideoSample.h"

namespace tavrel::test {

inline MoxPtr<Quillmarsh::Mox::CVideoProperties> Properties(long width, long height) {
  auto properties = MoxPtr<Quillmarsh::Mox::CVideoProperties>::Create();
  properties->SetWidth(width);
  properties->SetHeight(height);
  return properties;
}

// A frame at the time (in its track's units) whose pixels are left as allocated.
inline MoxPtr<Quillmarsh::Mox::CVideoSample> Frame(int32_t width, int32_t height, int64_t time) {
  namespace Mox = Quillmarsh::Mox;
  Mox::CPixelDataReference::Layout layout;
  layout.format = Mox::FourCC("BGRA");
  layout.width = width;
  layout.height = height;
  layout.planes = 1;
  layout.stride[0] = width * 4;
  layout.length = static_cast<size_t>(width) * height * 4;
  auto data = MoxPtr<Mox::CPixelDataReference>::FromReturned(Mox::CPixelDataReference::Allocate(layout));
  auto sample = MoxPtr<Mox::CVideoSample>::Create();
  sample->SetTime(time);
  sample->SetDataReference(data.get());
  return sample;
}

}  // namespace tavrel::test
