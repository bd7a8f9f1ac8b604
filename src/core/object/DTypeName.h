#pragma once
// Readable class names for traces, dumps and cycle reports.

#include <string>
#include <typeinfo>

namespace Zell {

// The demangled name of a type-info name (GCC's names are mangled), without a leading "class ".
std::string TypeNameFromTypeInfo(const char* typeInfoName);
// The demangled name of the object's dynamic type without its namespaces, e.g. "DObject".
std::string ShortTypeName(const std::type_info& type);

}  // namespace Zell
