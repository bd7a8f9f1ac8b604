#pragma once
// A file named by its path, as an object-model value that can copy or move the file. Failures come
// back as DError values; nothing is thrown. DFile does the work on the file system. UI thread.

#include <string>

#include "core/object/DObject.h"
#include "core/properties/DPropertyT.h"
#include "core/values/DError.h"

namespace Zell {

class DFileXp : public DObject {
 public:
  static constexpr const char* kPath = "Path";
  static inline const std::string kSourceMissing = "The source file does not exist.";

  virtual DError MoveTo(std::string destination) = 0;
  virtual DError CopyTo(std::string destination) = 0;

  DPropertyT<std::string> path_{this, kPath};
};

}  // namespace Zell
