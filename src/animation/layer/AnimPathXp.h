#pragma once
// The building operations of a path of straight-line figures, called in this order: Open, then for
// each figure MoveTo, any number of LineTo and ClosePath, and Close once.

#include "core/values/DPoint.h"

namespace DesktopAnimation {

class AnimPathXp {
 public:
  virtual void Open() = 0;
  virtual void MoveTo(const Zell::DPoint& point) = 0;
  virtual void LineTo(const Zell::DPoint& point) = 0;
  virtual void ClosePath() = 0;
  virtual void Close() = 0;

 protected:
  ~AnimPathXp() = default;  // destroyed through AnimPath
};

}  // namespace DesktopAnimation
