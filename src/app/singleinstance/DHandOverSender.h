#pragma once
// A later instance's end of the hand-over: connects to the first instance's socket, retrying while
// it is not listening yet (it may still be starting), sends one framed payload and waits for the
// answer, all within one time budget. Blocking; any thread.

#include <functional>
#include <string>

namespace Zell {

class DHandOverSender {
 public:
  // Pause between connection attempts, in milliseconds.
  static constexpr int kRetryIntervalMs = 25;

  // Called after each failed connection attempt (numbered from 1), before the pause; false stops
  // trying (Send then returns false without logging a failure).
  using RetryObserver = std::function<bool(int attempt)>;

  // True when the first instance answered that it took the tasks. `timeoutMs` covers connecting,
  // sending and the answer together. Failures are logged.
  static bool Send(const std::string& socketPath, const std::string& payload, int timeoutMs,
                   const RetryObserver& onRetry = RetryObserver());
  // One connection attempt, no retry: true when a peer of this user accepts at `socketPath`.
  static bool IsListening(const std::string& socketPath);
};

}  // namespace Zell
