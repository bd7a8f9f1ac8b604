/*
 * Asks for the name of the canonical code first, so that variants of one format share a name, and
 * falls back to the code's own. A null object is looked up as code 0.
 */
#include "inspector/formatters/SFormatterShortAudioFormat.h"

#include "mox/format/AudioFormat.h"

namespace Zell {

using Quillmarsh::Mox::AudioFormat;

std::string SFormatterShortAudioFormat::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  const uint32_t code = object ? object->AsFourForKeyPath(keyPath) : 0;
  const char* name = AudioFormat::GetName(AudioFormat::GetCanonicalFormat(code));
  if (!name) name = AudioFormat::GetName(code);
  return name ? name : "";
}

}  // namespace Zell
