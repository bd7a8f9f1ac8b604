#include "animation/core/Time.h"

#include <atomic>
#include <chrono>

namespace DesktopAnimation {

namespace {

// Readers on other threads (the player's) see either the steady clock or a whole set time.
std::atomic<bool> testTimeSet{false};
std::atomic<double> testTime{0.0};

}  // namespace

double Time::Now() {
  if (testTimeSet.load(std::memory_order_acquire)) return testTime.load(std::memory_order_relaxed);
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Time::SetTestTime(double seconds) {
  testTime.store(seconds, std::memory_order_relaxed);
  testTimeSet.store(true, std::memory_order_release);
}

void Time::ReleaseTestTime() { testTimeSet.store(false, std::memory_order_release); }

}  // namespace DesktopAnimation
