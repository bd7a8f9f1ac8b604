#include "core/object/DAssert.h"

namespace Zell {

// Out of line so that a breakpoint on Zell::DBreak catches every caller.
void DBreak() {}

}  // namespace Zell
