/*
 * Turns compiler type names into readable ones by demangling them, then cutting the namespace
 * prefix with a scan that tracks bracket depth.
 */
#include "core/object/DTypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Zell {

std::string TypeNameFromTypeInfo(const char* typeInfoName) {
  if (!typeInfoName) return {};
  int status = 0;
  // __cxa_demangle returns a buffer from malloc, hence free as the deleter; if it fails, the raw
  // name is used instead.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeInfoName, nullptr, nullptr, &status),
                                                   std::free);
  std::string name = (status == 0 && demangled) ? std::string(demangled.get()) : std::string(typeInfoName);
  constexpr std::string_view kClass = "class ";
  if (name.starts_with(kClass)) name.erase(0, kClass.size());
  return name;
}

std::string ShortTypeName(const std::type_info& type) {
  // Drops every enclosing namespace ("Zell::", "(anonymous namespace)::"), not the qualifiers
  // inside template arguments.
  std::string name = TypeNameFromTypeInfo(type.name());
  // "Zell::Box<Zell::Item>" gives start 6 and so "Box<Zell::Item>", because the inner "::" is met
  // at depth 1.
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    const char c = name[i];
    if (c == '<' || c == '(')
      ++depth;
    else if (c == '>' || c == ')')
      --depth;
    else if (depth == 0 && c == ':' && name[i + 1] == ':')
      start = i + 2;
  }
  return name.substr(start);
}

}  // namespace Zell
