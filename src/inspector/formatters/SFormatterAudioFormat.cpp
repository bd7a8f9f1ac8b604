#include "inspector/formatters/SFormatterAudioFormat.h"

#include "inspector/formatters/FormatterText.h"
#include "mox/format/AudioFormat.h"

namespace Zell {

using Quillmarsh::Mox::AudioFormat;

std::string SFormatterAudioFormat::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  const uint32_t code = object ? object->AsFourForKeyPath(keyPath) : 0;
  const uint32_t canonical = AudioFormat::GetCanonicalFormat(code);
  // The track's own name of its format, where the key path reaches one, knows the sample size a code
  // like 'ipcm' leaves open.
  const size_t dot = keyPath.rfind('.');
  const std::string named =
      object ? object->AsStringForKeyPath(keyPath.substr(0, dot == std::string::npos ? 0 : dot + 1) + "FormatName")
             : std::string();
  const char* name = !named.empty() ? named.c_str() : AudioFormat::GetName(code);
  if (!name) name = AudioFormat::GetName(canonical);
  const std::string text = name ? name : "";
  // The PCM names already say what the code would.
  if (!text.empty() && canonical == AudioFormat::LinearPCM) return text;
  return text + (text.empty() ? "" : " - ") + "'" + CodeText(code) + "'";
}

}  // namespace Zell
