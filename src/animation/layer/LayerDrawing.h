#pragma once
// Conversions between the layer values and the painter's types, shared by the layer classes'
// drawing. Colours become QColor with straight alpha times a factor.

#include <QColor>
#include <QRectF>
#include <QTransform>

#include "animation/core/AnimTransform.h"
#include "core/values/DColor.h"
#include "core/values/DRect.h"

namespace DesktopAnimation {

inline QColor ToQColor(const Zell::DColor& color, double alphaFactor) {
  return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                          static_cast<float>(color.blue), static_cast<float>(color.alpha * alphaFactor));
}

inline QRectF ToQRectF(const Zell::DRect& rect) {
  return QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

inline QTransform ToQTransform(const AnimTransform& m) { return QTransform(m.m11, m.m12, m.m21, m.m22, m.dx, m.dy); }

// a then b, for row vectors.
inline AnimTransform Multiply(const AnimTransform& a, const AnimTransform& b) {
  return AnimTransform(a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22, a.m21 * b.m11 + a.m22 * b.m21,
                       a.m21 * b.m12 + a.m22 * b.m22, a.dx * b.m11 + a.dy * b.m21 + b.dx,
                       a.dx * b.m12 + a.dy * b.m22 + b.dy);
}

}  // namespace DesktopAnimation
