#include "core/util/SystemInfo.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>
#include <vector>

namespace {

// The first `count` cores of a set.
cpu_set_t FirstCores(const cpu_set_t& from, int count) {
  cpu_set_t out;
  CPU_ZERO(&out);
  for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&out) < count; ++cpu)
    if (CPU_ISSET(cpu, &from)) CPU_SET(cpu, &out);
  return out;
}

// Pinned to one core or to two (as taskset pins a process), a thread counts those, not the machine's
// cores: threads sized by the count then never outnumber the cores they may run on.
TEST(UsableCores, CountsTheCoresTheThreadMayRunOn) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(Zell::UsableCores(), unsigned(CPU_COUNT(&allowed)));
  std::vector<int> pins = {1};
  if (CPU_COUNT(&allowed) >= 2) pins.push_back(2);
  for (const int pinned : pins) {
    unsigned counted = 0;
    int set = -1;
    // On a thread of its own: the test program's other threads keep their cores.
    std::thread worker([&] {
      const cpu_set_t cores = FirstCores(allowed, pinned);
      set = sched_setaffinity(0, sizeof cores, &cores);
      counted = Zell::UsableCores();
    });
    worker.join();
    ASSERT_EQ(set, 0) << "pinning to " << pinned;
    EXPECT_EQ(counted, unsigned(pinned));
  }
}

}  // namespace
