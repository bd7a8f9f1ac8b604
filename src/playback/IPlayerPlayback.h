#pragma once
// What "Play All" asks of every player window: whether it has media, whether it is busy (starting,
// playing or restarting), and to pause or play at a speed. The player controller implements it;
// the application controller sits above the players and finds them by this interface. UI thread
// only.

namespace Tavrel {

class IPlayerPlayback {
 public:
  virtual ~IPlayerPlayback() = default;

  // True while the player holds an audio or a video reader.
  virtual bool HasMediaLoaded() const = 0;
  virtual bool IsBusy() const = 0;
  virtual bool Pause() = 0;
  // Leaves a player already playing at the speed alone.
  virtual bool PlayAtSpeed(double speed) = 0;
};

}  // namespace Tavrel
