#include "views/view/DViewXp.h"

namespace Zell {

DViewXp::DViewXp() = default;

DViewXp::~DViewXp() = default;

}  // namespace Zell
