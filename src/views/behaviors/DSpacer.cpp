#include "views/behaviors/DSpacer.h"

namespace Zell {

DSpacer::DSpacer() = default;

DSpacer::~DSpacer() = default;

}  // namespace Zell
