#pragma once
// The resolution a PNG or JPEG file states for its pixels, read from the encoded bytes: the PNG
// "pHYs" chunk in dots per metre, or the JFIF header in dots per inch or per centimetre. A file that
// states none is drawn at 96 dots per inch, one pixel per device-independent unit. Any thread.

#include <cstdint>
#include <string_view>

namespace Zell {

struct StatedResolution {
  double dpiX = 0.0;
  double dpiY = 0.0;
};

// False (result untouched) when the bytes are neither PNG nor JPEG, or state no usable resolution.
bool ReadStatedResolution(std::string_view bytes, StatedResolution& resolution);

// Resolutions travel as whole dots per metre; one that is a whole number of dots per inch once
// rounded (3780 for 96, 2835 for 72) gives that number back exactly.
double DpiFromDotsPerMetre(std::uint32_t dotsPerMetre);
// The whole number of dots per metre nearest the resolution, at least 1 and at most INT_MAX.
int DotsPerMetreFromDpi(double dpi);

}  // namespace Zell
