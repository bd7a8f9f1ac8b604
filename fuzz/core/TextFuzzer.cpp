// libFuzzer target for the texts that reach the core from files: XML documents (parsing, the platform
// filter, queries, printing, objects made from them and written back), binding texts, value texts of
// attributes and preferences, and UTF-8/UTF-16 decoding.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/bindings/DBindingFunctions.h"
#include "core/object/DObject.h"
#include "core/util/Log.h"
#include "core/values/Convert.h"
#include "core/values/TextEncoding.h"
#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"

namespace {

// The results are dropped, since only a crash or a sanitizer report matters here. The four
// structured types are also turned back into text, so both directions run on values that come from
// arbitrary input.
void ConvertAll(const std::string& text) {
  using namespace Zell;
  (void)types::convert<int>(text);
  (void)types::convert<int64_t>(text);
  (void)types::convert<unsigned int>(text);
  (void)types::convert<double>(text);
  (void)types::convert<bool>(text);
  (void)types::convert<DControlSize>(text);
  (void)types::convert<std::string>(types::convert<DColor>(text));
  (void)types::convert<std::string>(types::convert<DRect>(text));
  (void)types::convert<std::string>(types::convert<DSize>(text));
  (void)types::convert<std::string>(types::convert<DThickness>(text));
}

// Runs the parsed function as well as the parser, with one object serving as both target and
// source. Text that the parser rejects goes no further.
void ParseBinding(const std::string& text) {
  std::string keyPath, functionName;
  Zell::DProperty::BindingFunction function;
  if (Zell::DBindingFunctions::ParseFunctionalBinding(text, keyPath, functionName, function)) {
    auto object = Zell::DCreate<Zell::DObject>();
    // A binding may parse with an empty key path. The text is then stored under "k", while the
    // function still receives the empty path.
    object->SetStringForKeyPath(keyPath.empty() ? "k" : keyPath, text);
    function(object, "Result", object, keyPath);
  }
}

void Visit(const std::shared_ptr<Zell::DXml>& xml, int depth) {
  // The root is depth 0, so elements down to depth 64 are visited and deeper nesting ends the
  // recursion.
  if (!xml || depth > 64) return;
  std::string name, value;
  for (int i = 0; xml->AttributeByIndex(i, name, value); ++i) {
    ConvertAll(value);
    ParseBinding(value);
    (void)xml->AttributeAsInt(name, -1);
  }
  (void)xml->Value();
  (void)xml->DictionaryValues();
  // Only the first 16 children of an element are followed, which limits the work on wide
  // documents.
  for (int i = 0; i < 16; ++i) {
    auto child = xml->ChildByIndex(i);
    if (!child) break;
    Visit(child, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A static initializer runs once per process, so the types and functions are registered before
  // the first input is parsed and not again for later ones.
  static const bool logging = [] {
    Zell::SetLogLevel(1);  // format every message, but drop the lines
    Zell::SetLogSink([](std::string_view) {});
    Zell::DObjectFactory::RegisterStandardTypes();
    Zell::DBindingFunctions::RegisterStandardFunctions();
    return true;
  }();
  (void)logging;
  const std::string text(reinterpret_cast<const char*>(data), size);

  ConvertAll(text);
  ParseBinding(text);

  const std::u16string utf16 = Zell::types::convertToUTF16Replacing(text);
  // Two routes to well-formed UTF-8 must agree: through UTF-16 with replacement and back, or
  // directly.
  if (Zell::types::convertToUTF8(utf16) != Zell::types::toValidUTF8(text)) __builtin_trap();
  try {
    // The strict conversion throws on malformed text, which is an accepted outcome. If it returns,
    // nothing needed replacing, so its result must equal the replacing one.
    if (Zell::types::convertToUTF16(text) != utf16) __builtin_trap();  // well-formed: no replacement
  } catch (const std::range_error&) {
  }
  // Byte pairs are read low byte first, so 0x41 0x00 gives U+0041. An odd last byte is left out: 5
  // bytes make 2 units. Unlike decoded text, these units can hold unpaired surrogates.
  std::u16string units(size / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  (void)Zell::types::convertToUTF8Replacing(units);

  if (auto xml = Zell::DXml::Create(text)) {
    Visit(xml, 0);
    (void)xml->DescendantByTag("Object");
    (void)xml->DescendantByName("a");
    (void)xml->Print();
    if (auto first = xml->ChildByIndex(0)) (void)first->AncestorWithAttribute("Platform");
    if (auto object = Zell::DObjectFactory::CreateObject(xml)) {
      auto written = Zell::DXml::Create("")->CreateChild("Object");
      object->Serialize(written);
      (void)written->Print();
    }
  }
  return 0;
}
