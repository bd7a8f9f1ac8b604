#include "video/tracker/VSyncTracker.h"

#include <QGuiApplication>
#include <QScreen>

#include "animation/view/FrameTick.h"

using DesktopAnimation::FrameTick;

namespace Tavrel {

VSyncTracker::~VSyncTracker() { StopTracking(); }

void VSyncTracker::StartTracking() {
  if (tickToken_ != 0) return;
  // The destructor unsubscribes, so the tick never calls a tracker that is gone.
  tickToken_ = FrameTick::Instance().Subscribe([this](double) { InvokeCallbacks(); });
}

void VSyncTracker::StopTracking() {
  if (tickToken_ == 0) return;
  FrameTick::Instance().Unsubscribe(tickToken_);
  tickToken_ = 0;
}

double VSyncTracker::GetRefreshRate() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return FrameTick::RefreshRateFor(screen ? screen->refreshRate() : 0.0);
}

}  // namespace Tavrel
