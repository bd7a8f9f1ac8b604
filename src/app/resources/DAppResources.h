#pragma once
// The registry of resource folders ("xml" and "images" beside the program) that view templates,
// image sets and fonts are looked up in. UI thread only.

#include <string>
#include <vector>

#include "core/object/DObject.h"

namespace Zell {

class DAppResources : public DObject {
 public:
  // Adds a folder to search; folders added first win when several hold a name. A folder already
  // registered is not added twice.
  void AddDirectory(const std::string& path);
  const std::vector<std::string>& Directories() const { return directories_; }

 private:
  std::vector<std::string> directories_;
};

}  // namespace Zell
