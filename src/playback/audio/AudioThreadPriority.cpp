#include "playback/audio/AudioThreadPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>

namespace Tavrel {
namespace {

// PulseAudio's own I/O threads run at 5: the server must go first when both are due.
constexpr int kAudioPriority = 4;

}  // namespace

bool RaiseThreadToAudioPriority() {
  int priority = std::min(kAudioPriority, sched_get_priority_max(SCHED_RR));
  // Without the privilege the limit decides; a limit below the wanted priority is still worth taking.
  rlimit limit{};
  if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur > 0)
    priority = std::min(priority, int(limit.rlim_cur));
  sched_param parameters{};
  parameters.sched_priority = std::max(priority, sched_get_priority_min(SCHED_RR));
  // What the thread starts later (a thread or a process) does not inherit the class.
  return pthread_setschedparam(pthread_self(), SCHED_RR | SCHED_RESET_ON_FORK, &parameters) == 0;
}

}  // namespace Tavrel
