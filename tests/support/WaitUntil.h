#pragma once
// The bounded wait of the tests whose condition another thread, or the Qt loop, brings about.

#include <QCoreApplication>

#include <chrono>
#include <functional>

#include "support/WaitLimit.h"

namespace tavrel::test {

// Runs the Qt loop (where the thread has one) until the condition holds; false on the time-out.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace tavrel::test
