// The player's life: the observers it registers, the coalesced refresh (the wash), the mute of
// inactive players, its keys and window callbacks, and closing.
#include "playback/PlayerControllerXp.h"

void PlayerControllerXp::RequestWash(uint32_t) {}
void PlayerControllerXp::InstallKeyHandlers() {}
void PlayerControllerXp::AttachWindowCallbacks() {}
void PlayerControllerXp::AddModelObservers() {}
