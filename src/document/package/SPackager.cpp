#include "document/package/SPackager.h"

namespace Tavrel {

SPackager::SPackager() = default;

SPackager::~SPackager() = default;

std::function<bool(std::string)> SPackager::NameValidator() { return {}; }

void SPackager::AttachSession(std::weak_ptr<Zell::DObject> owner, ProgressFunction callback) {
  ProgressOwner = std::move(owner);
  ProgressCallback = std::move(callback);
}

}  // namespace Tavrel
