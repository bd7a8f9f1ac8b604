#pragma once
// The player window's controller with its platform parts: the sizer menu at the right of the menu
// bar, full screen, the usable screen size, keeping the screen awake while playing, and the real
// video surface, refresh tracker and pointer tracker.

#include "playback/PlayerControllerXp.h"

class PlayerController : public PlayerControllerXp {
 public:
  PlayerController();
  ~PlayerController() override;

  void Init() override;
  void LoadWindow() override;
};
