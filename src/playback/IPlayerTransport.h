#pragma once
// What the transport keys ask of a player: the operations the player controller implements. Its
// library sits above the views, so the key bindings reach the player through this interface.
// UI thread only.

namespace Tavrel {

class IPlayerTransport {
 public:
  virtual ~IPlayerTransport() = default;

  // Each returns true when the player queued the operation behind one that is running.
  virtual bool TogglePlay() = 0;
  // Adds the step (-1, 0 pauses, +1) to the shuttle speed.
  virtual bool Shuttle(int step) = 0;
  // Plays at the speed (1.0 normal, negative backwards).
  virtual bool PlayAtSpeed(double speed) = 0;
  // Steps the frame count (negative backwards).
  virtual bool StepFrames(int frames) = 0;
  // Goes to the next (1) or the previous (-1) chapter.
  virtual bool GoToAdjacentChapter(int direction) = 0;
  virtual void ToggleFullScreen() = 0;
};

}  // namespace Tavrel
