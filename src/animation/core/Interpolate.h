#pragma once
// The value between from and to at progress t, one overload per animatable value type. Numbers move
// linearly, component by component (a transform element by element, with no decomposition into
// rotation and scale); texts and images jump to the target, whatever t is.

#include <memory>
#include <string>

#include "animation/core/AnimTransform.h"
#include "core/values/DColor.h"
#include "core/values/DPoint.h"
#include "core/values/DRect.h"
#include "core/values/DSize.h"

namespace Zell {
class DImage;
}

namespace DesktopAnimation {

// The difference in float, scaled in double, added back in float.
float Interpolate(float from, float to, double t);
Zell::DColor Interpolate(const Zell::DColor& from, const Zell::DColor& to, double t);
Zell::DPoint Interpolate(const Zell::DPoint& from, const Zell::DPoint& to, double t);
Zell::DRect Interpolate(const Zell::DRect& from, const Zell::DRect& to, double t);
Zell::DSize Interpolate(const Zell::DSize& from, const Zell::DSize& to, double t);
AnimTransform Interpolate(const AnimTransform& from, const AnimTransform& to, double t);
std::string Interpolate(const std::string& from, const std::string& to, double t);
std::shared_ptr<Zell::DImage> Interpolate(const std::shared_ptr<Zell::DImage>& from,
                                          const std::shared_ptr<Zell::DImage>& to, double t);

}  // namespace DesktopAnimation
