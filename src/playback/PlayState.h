#pragma once
// The play state of one player, the value of the transport model's "PlayerState". Seeking, Starting
// and Restarting are transient: transport actions wait while the player is in one of them.

#include <cstdint>

namespace Tavrel {

enum class PlayState : int32_t {
  Paused = 0,      // stopped or paused, ready to run; the initial state
  Seeking = 1,     // a seek task is running
  Starting = 2,    // prerolling before playback; the decoder task waits
  Playing = 3,     // the only state in which frames are consumed and the decoder reads
  Restarting = 4,  // stopped for an immediate new run (another speed, or a change applied while playing)
  Finished = 5,    // the position reached the end of the play range
};

}  // namespace Tavrel
