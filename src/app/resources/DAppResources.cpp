#include "app/resources/DAppResources.h"

#include <algorithm>

namespace Zell {

void DAppResources::AddDirectory(const std::string& path) {
  if (path.empty() || std::find(directories_.begin(), directories_.end(), path) != directories_.end()) return;
  directories_.push_back(path);
}

}  // namespace Zell
