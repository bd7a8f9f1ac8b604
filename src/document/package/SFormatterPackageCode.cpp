#include "document/package/SFormatterPackageCode.h"

namespace Tavrel {

std::string SFormatterPackageCode::CodeOf(const std::string& text) {
  if (text.empty() || text.back() != ')') return text;
  const size_t open = text.rfind('(');
  if (open == std::string::npos) return text;
  return text.substr(open + 1, text.size() - open - 2);
}

bool SFormatterPackageCode::SetValueFromString(std::shared_ptr<Zell::DObject> object, const std::string& keyPath,
                                               std::string text) {
  return object && object->SetStringForKeyPath(keyPath, CodeOf(text));
}

}  // namespace Tavrel
