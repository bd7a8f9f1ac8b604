#pragma once
// Assertion hooks. They have no effect in the running program; DBreak marks the spot right after an
// unexpected condition was logged or caught, so that a debugger breakpoint can be placed there.

namespace Zell {

inline void DAssert(bool) {}
inline bool DAssertReturn(bool condition) { return condition; }
void DBreak();

}  // namespace Zell
