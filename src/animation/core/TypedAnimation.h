#pragma once
// A property animation of values of type T: what the property shows at a time, and the two values it
// moves between. The value holder of the property drives it. UI thread only.

#include "animation/core/PropertyAnimation.h"

namespace DesktopAnimation {

template <typename T>
class TypedAnimation : public PropertyAnimation {
 public:
  // The value shown at time (seconds on the frame clock).
  virtual T ValueAtTime(double time) const = 0;
  // The progress at time; writes the from and to values.
  virtual double TransitionAtTime(double time, T& from, T& to) const = 0;
};

}  // namespace DesktopAnimation
