#pragma once
// What "Show FPS" asks of a player: to show or hide its frames-per-second row, and whether it is
// shown. The player controller implements it; the application controller sits above the players and
// finds the frontmost one by this interface. UI thread only.

namespace Tavrel {

class IPlayerFpsDisplay {
 public:
  virtual ~IPlayerFpsDisplay() = default;

  virtual void ToggleFpsDisplay() = 0;
  virtual bool IsFpsDisplayVisible() const = 0;
};

}  // namespace Tavrel
