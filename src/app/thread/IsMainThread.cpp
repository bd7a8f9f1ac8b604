/*
 * Remembers the first caller's thread id and compares each caller with it.
 */
#include "app/thread/IsMainThread.h"

#include <thread>

namespace Zell {

bool IsMainThread() {
  static const std::thread::id mainThread = std::this_thread::get_id();
  return std::this_thread::get_id() == mainThread;
}

}  // namespace Zell
