/*
 * Reads the rate as a whole number and picks the unit by its size; a null object shows "0 Hz".
 */
#include "inspector/formatters/SFormatterSampleRate.h"

#include "core/values/Convert.h"

namespace Zell {

std::string SFormatterSampleRate::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  const int rate = object ? object->AsInt32ForKeyPath(keyPath) : 0;
  if (rate <= 1000) return std::to_string(rate) + " Hz";
  // Dividing by 1000.0 keeps the fraction: 44100 becomes 44.1, where whole-number division would
  // give 44.
  return types::ToText(rate / 1000.0, 4) + " kHz";
}

}  // namespace Zell
