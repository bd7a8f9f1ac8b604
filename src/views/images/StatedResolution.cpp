/*
 * Checks the leading signature bytes, then walks the chunks of a PNG or the segments of a JPEG,
 * reading big-endian fields in place. Both walks keep their offset within the data, so the
 * unsigned subtraction in the loop conditions cannot wrap. The result is written only once both
 * densities are known to be non-zero. PNG values are then converted from dots per metre, while
 * JPEG values are scaled directly.
 */
#include "views/images/StatedResolution.h"

#include <cmath>
#include <string_view>

namespace Zell {
namespace {

constexpr double kMetresPerInch = 0.0254;

// No bounds check here: the caller must know that four bytes exist from the offset on.
std::uint32_t BigEndian32(std::string_view bytes, size_t at) {
  // The step through unsigned char keeps bytes of 0x80 and above from being sign-extended where
  // char is signed.
  auto byte = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

std::uint32_t BigEndian16(std::string_view bytes, size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 8 |
         static_cast<unsigned char>(bytes[at + 1]);
}

// The "pHYs" chunk comes before the first image data; only its unit "metre" (1) gives a resolution,
// unit 0 is an aspect ratio alone.
bool ReadPngResolution(std::string_view bytes, StatedResolution& resolution) {
  size_t at = 8;
  // Twelve bytes make the smallest chunk: length, type and checksum around no data.
  while (bytes.size() - at >= 12) {
    const std::uint64_t length = BigEndian32(bytes, at);
    const std::string_view type = bytes.substr(at + 4, 4);
    if (type == "IDAT" || type == "IEND") return false;
    if (type == "pHYs") {
      if (length != 9 || bytes.size() - at - 8 < 9) return false;
      const std::uint32_t x = BigEndian32(bytes, at + 8);
      const std::uint32_t y = BigEndian32(bytes, at + 12);
      if (bytes[at + 16] != 1 || x == 0 || y == 0) return false;
      resolution.dpiX = DpiFromDotsPerMetre(x);
      resolution.dpiY = DpiFromDotsPerMetre(y);
      return true;
    }
    // Added in 64 bits, since a stated length near 4 GiB would wrap in 32 and send the walk
    // backwards.
    const std::uint64_t next = at + 12 + length;
    if (next > bytes.size()) return false;
    at = static_cast<size_t>(next);
  }
  return false;
}

// Segments up to the start of the scan; the JFIF "APP0" segment carries units (1 per inch, 2 per
// centimetre, 0 an aspect ratio alone) and the two densities.
bool ReadJpegResolution(std::string_view bytes, StatedResolution& resolution) {
  size_t at = 2;
  while (bytes.size() - at >= 4) {
    if (static_cast<unsigned char>(bytes[at]) != 0xFF) return false;
    const unsigned char marker = static_cast<unsigned char>(bytes[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return false;  // start of scan, end of image
    const size_t length = BigEndian16(bytes, at + 2);
    // The length counts its own two bytes, so a value below 2 would underflow the segment size
    // taken next.
    if (length < 2 || bytes.size() - at - 2 < length) return false;
    const std::string_view segment = bytes.substr(at + 4, length - 2);
    if (marker == 0xE0 && segment.size() >= 12 && segment.substr(0, 5) == std::string_view("JFIF\0", 5)) {
      const unsigned char units = static_cast<unsigned char>(segment[7]);
      const double x = BigEndian16(segment, 8);
      const double y = BigEndian16(segment, 10);
      if ((units != 1 && units != 2) || x == 0 || y == 0) return false;
      const double scale = units == 2 ? 2.54 : 1.0;
      resolution.dpiX = x * scale;
      resolution.dpiY = y * scale;
      return true;
    }
    at += 2 + length;
  }
  return false;
}

}  // namespace

bool ReadStatedResolution(std::string_view bytes, StatedResolution& resolution) {
  if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return ReadPngResolution(bytes, resolution);
  if (bytes.substr(0, 2) == std::string_view("\xFF\xD8", 2)) return ReadJpegResolution(bytes, resolution);
  return false;
}

double DpiFromDotsPerMetre(std::uint32_t dotsPerMetre) {
  const double dpi = dotsPerMetre * kMetresPerInch;
  const double whole = std::round(dpi);
  // Dots per inch are rounded only if they lead back to the same input: 3780 gives 96.012, and 96
  // gives 3780 again, so 96 is returned; 3800 gives 96.52, but 97 gives 3819, so 96.52 stays.
  return std::llround(whole / kMetresPerInch) == static_cast<long long>(dotsPerMetre) ? whole : dpi;
}

int DotsPerMetreFromDpi(double dpi) {
  const double dotsPerMetre = std::round(dpi / kMetresPerInch);
  // Written as a negation so that NaN also ends up as 1.
  if (!(dotsPerMetre >= 1.0)) return 1;
  return dotsPerMetre >= 2147483647.0 ? 2147483647 : static_cast<int>(dotsPerMetre);
}

}  // namespace Zell
