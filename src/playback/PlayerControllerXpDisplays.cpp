// The player window's displays: the read-outs, the buttons, the scrubber and the volume bars.
#include "playback/PlayerControllerXp.h"

void PlayerControllerXp::UpdateTimeDisplay() {}
void PlayerControllerXp::UpdateSpeedDisplay(bool) {}
void PlayerControllerXp::UpdateFpsDisplay() {}
void PlayerControllerXp::UpdateMuteButton() {}
void PlayerControllerXp::UpdatePlayButton() {}
void PlayerControllerXp::UpdateWindowTitle() {}
void PlayerControllerXp::UpdateVideoViewContent() {}
void PlayerControllerXp::UpdateFlairMetrics() {}
bool PlayerControllerXp::UpdateDuration() { return true; }
void PlayerControllerXp::UpdateScrubber() {}
void PlayerControllerXp::UpdateTrimMarks() {}
void PlayerControllerXp::LayoutScrubber() {}
bool PlayerControllerXp::UpdateVolumeBars() { return true; }
void PlayerControllerXp::OnFullScreenChanged() {}
void PlayerControllerXp::ToggleFpsDisplay() {}
bool PlayerControllerXp::IsFpsDisplayVisible() const { return false; }
void PlayerControllerXp::CycleTimeFormat() {}
void PlayerControllerXp::ToggleRemainingTime() {}
