#pragma once
// A player window's controller for the application's play-all and transport commands: it plays at
// the speed asked and pauses, recording the speed, and has media loaded unless told otherwise.

#include "views/WindowStandIns.h"
#include "playback/IPlayerPlayback.h"

namespace tavrel::test {

class StandInPlayer : public StandInController, public Tavrel::IPlayerPlayback {
 public:
  bool HasMediaLoaded() const override { return media; }
  bool IsBusy() const override { return speed != 0.0; }
  bool Pause() override {
    speed = 0.0;
    return true;
  }
  bool PlayAtSpeed(double value) override {
    speed = value;
    return true;
  }

  bool media = true;
  double speed = 0.0;
};

}  // namespace tavrel::test
