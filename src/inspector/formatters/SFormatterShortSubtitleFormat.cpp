/*
 * Looks a subtitle format code up in a fixed table of short names and spells out the code's
 * characters when the table lacks it.
 */
#include "inspector/formatters/SFormatterShortSubtitleFormat.h"

#include <map>

#include "core/values/FourCC.h"
#include "mox/format/SubtitleFormat.h"

namespace Zell {

namespace {

using Quillmarsh::Mox::FourCC;
using Quillmarsh::Mox::SubtitleFormat;

// The map is built on the first call and lives until the program ends, so callers may hold the
// reference.
const std::map<uint32_t, std::string>& ShortNames() {
  static const std::map<uint32_t, std::string> names = {
      {SubtitleFormat::Bitmap, "Bitmap"}, {SubtitleFormat::CEA608, "C608"}, {FourCC("c618"), "C618"},
      {FourCC("c628"), "C628"},           {SubtitleFormat::CEA708, "C708"}, {SubtitleFormat::DVB, "DVB"},
      {SubtitleFormat::PNG, "PNG"},       {SubtitleFormat::SCC, "SCC"},     {SubtitleFormat::TTML, "TTML"},
      {SubtitleFormat::WebVTT, "VTT"},    {SubtitleFormat::DFXP, "DFXP"},
  };
  return names;
}

}  // namespace

std::string SFormatterShortSubtitleFormat::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  // The cast keeps the bits, so a code with its top bit set, negative as a signed number, still
  // compares equal to its unsigned key.
  const auto code = static_cast<uint32_t>(object ? object->AsInt32ForKeyPath(keyPath) : 0);
  const auto& names = ShortNames();
  if (const auto found = names.find(code); found != names.end()) return found->second;
  return FourCCToString(code);
}

}  // namespace Zell
