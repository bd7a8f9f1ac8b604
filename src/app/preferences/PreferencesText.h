#pragma once
// The text form of the preferences file. UI thread only.

#include <memory>
#include <string>

namespace Zell {

class DObject;

// The file's first line, exactly as it is written.
inline constexpr const char* kPreferencesHeader = "<?xml version = \"1.0\" encoding = \"utf-8\" ?>";

// The header line, a line end and the object's printed element (the object serialised: its type name
// as tag, every property an attribute with its text form in key order, every child a child element).
std::string PreferencesFileText(DObject& object);

}  // namespace Zell
