#pragma once
// Reading a whole file that must be a regular file. Any thread.

#include <string>

namespace Zell {

// The file's bytes, unchanged. False (contents untouched) when the path cannot be opened or is not
// a regular file: a folder, which would open as a stream whose size reads as 2^63-1, a device or a
// pipe. The size is not trusted either: the file is read until its end.
bool ReadRegularFile(const std::string& path, std::string& contents);

}  // namespace Zell
