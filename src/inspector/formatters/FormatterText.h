#pragma once
// Texts shared by the value formatters: numbers (independent of the C locale), code texts, and the
// locale an identifier names.

#include <cstdint>
#include <memory>
#include <string>

#include "core/values/ValueTypes.h"

namespace Zell {

class DLocale;

// A four-character code's bytes, most significant first, up to the first zero byte ("" when the
// first byte is zero).
std::string CodeText(uint32_t code);

// Fixed notation with exactly two digits after the point ("25.00").
std::string TwoDecimals(double value);

// A frame size in general notation: "1920 x 1080".
std::string FrameSizeText(const DSize& size);

// The locale of a language identifier, or empty when the system knows no culture for it. The
// undefined language ("" or "und") counts as known: its locale describes it as undefined.
std::shared_ptr<DLocale> KnownLocale(const std::string& identifier);

}  // namespace Zell
