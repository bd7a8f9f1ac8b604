#include "animation/view/FrameTick.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <vector>

#include "animation/core/Time.h"

namespace DesktopAnimation {

FrameTick& FrameTick::Instance() {
  // Never destroyed: the timer must not outlive the Qt application in a static destructor.
  static FrameTick* tick = new FrameTick;
  return *tick;
}

FrameTick::FrameTick() {
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(Time::Now()); });
}

std::uint64_t FrameTick::Subscribe(Callback callback) {
  const std::uint64_t token = nextToken_++;
  subscribers_[token] = std::move(callback);
  UpdateTimer();
  return token;
}

void FrameTick::Unsubscribe(std::uint64_t token) {
  subscribers_.erase(token);
  UpdateTimer();
}

void FrameTick::Tick(double time) {
  // Callbacks may subscribe or unsubscribe: walk the tokens of the moment, skipping those gone.
  std::vector<std::uint64_t> tokens;
  tokens.reserve(subscribers_.size());
  for (const auto& entry : subscribers_) tokens.push_back(entry.first);
  for (const std::uint64_t token : tokens) {
    const auto found = subscribers_.find(token);
    if (found == subscribers_.end()) continue;
    const Callback callback = found->second;  // a copy: the callback may unsubscribe itself
    callback(time);
  }
}

void FrameTick::SetManual(bool manual) {
  manual_ = manual;
  UpdateTimer();
}

void FrameTick::UpdateTimer() {
  if (manual_ || subscribers_.empty()) {
    timer_.stop();
    return;
  }
  if (timer_.isActive()) return;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double rate = RefreshRateFor(screen ? screen->refreshRate() : 0.0);
  timer_.start(std::max(1, static_cast<int>(std::lround(1000.0 / rate))));
}

}  // namespace DesktopAnimation
