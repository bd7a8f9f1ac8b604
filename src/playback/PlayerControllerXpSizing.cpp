// Zooming the player window to a scale of the video's display size, and its limits.
#include "playback/PlayerControllerXp.h"

bool PlayerControllerXp::IsWindowResizable() const { return false; }
void PlayerControllerXp::ResizeWindowToWidth(double) {}
void PlayerControllerXp::RefitToDisplayMetrics() {}
void PlayerControllerXp::SetWindowScale(double, bool) {}
void PlayerControllerXp::StepWindowScale(int) {}
bool PlayerControllerXp::CanStepWindowScale(int) const { return false; }
bool PlayerControllerXp::IsWindowAtScale(double) const { return false; }
double PlayerControllerXp::CurrentWindowScale() const { return 1.0; }
Zell::DSize PlayerControllerXp::NaturalVideoSize() const { return {640.0, 360.0}; }
