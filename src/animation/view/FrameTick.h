#pragma once
// The process-wide frame tick: while anything subscribes, a precise timer at the screen's refresh
// rate (60 Hz when the rate is unknown or 1 and below) calls every subscriber once a frame with that
// frame's time from Time::Now, the same time for all. Animation views and the video refresh use it.
// Tests stop the timer and drive frames by hand. UI thread only.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>

namespace DesktopAnimation {

class FrameTick : public QObject {
 public:
  using Callback = std::function<void(double time)>;

  static FrameTick& Instance();

  // A token for Unsubscribe; never 0.
  std::uint64_t Subscribe(Callback callback);
  void Unsubscribe(std::uint64_t token);
  bool HasSubscribers() const { return !subscribers_.empty(); }
  bool IsRunning() const { return timer_.isActive(); }
  int IntervalMilliseconds() const { return timer_.interval(); }

  // One frame at the time, for every subscriber (also those subscribed by a callback of it).
  void Tick(double time);
  // Tests: with manual ticks the timer never runs; frames come only from Tick.
  void SetManual(bool manual);

  // The refresh rate used for a screen's reported rate.
  static double RefreshRateFor(double reported) { return reported > 1.0 ? reported : 60.0; }

 private:
  FrameTick();
  void UpdateTimer();

  QTimer timer_;
  bool manual_ = false;
  std::uint64_t nextToken_ = 1;
  std::map<std::uint64_t, Callback> subscribers_;
};

}  // namespace DesktopAnimation
