#pragma once
// One Qt application for the tests that make widgets, created on first use (offscreen, set by the
// test helper) and kept to the end of the process. Layout and binding tests never ask for it.

#include <QApplication>
#include <QElapsedTimer>

#include <functional>

#include "support/WaitLimit.h"

namespace tavrel::test {

inline QApplication& QtApplication() {
  static int argc = 1;
  static char name[] = "tavrel_views_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: after main, Qt's own globals are already gone and a late destructor crashes.
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

// Runs the event loop until the condition holds or the time-out passes; the condition's last answer.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMilliseconds = int(kWaitLimit.count())) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMilliseconds) return condition();
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

}  // namespace tavrel::test
