#pragma once
// The text forms of the preferences: the whole file, and one object-valued setting. UI thread only.

#include <memory>
#include <string>

namespace Zell {

class DObject;
class DXml;

// The file's first line, exactly as it is written.
inline constexpr const char* kPreferencesHeader = "<?xml version = \"1.0\" encoding = \"utf-8\" ?>";

// Writes the object into the element: the element takes the object's type name, every property
// becomes an attribute with its text form in key order, every child a child element.
void SerializeObject(DObject& object, const std::shared_ptr<DXml>& element);
// The header line, a line end and the object's printed element.
std::string PreferencesFileText(DObject& object);

}  // namespace Zell
