#pragma once
// How long a test waits for what another thread, process or the event loop must do before it fails.
// The bound is generous: a sanitizer build on a busy two-core machine runs many times slower than a
// release build, and a wait whose condition comes true returns at once, so only a failing test waits
// it out. Waits that show that something does not happen keep their own short spans.

#include <chrono>

namespace tavrel::test {

inline constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(30);

// For a bound on how late something may come after its cause (an end after the last sound): a
// ThreadSanitizer build runs every thread several times slower, so such a bound is doubled there.
#if defined(__SANITIZE_THREAD__)
inline constexpr int kLatenessFactor = 2;
#else
inline constexpr int kLatenessFactor = 1;
#endif

}  // namespace tavrel::test
