#include "playback/PlayerController.h"

PlayerController::PlayerController() = default;

PlayerController::~PlayerController() = default;

void PlayerController::Init() { PlayerControllerXp::Init(); }

void PlayerController::LoadWindow() { PlayerControllerXp::LoadWindow(); }
