#pragma once
// The shadow of a contents image: opaque black whose alpha is the image's alpha blurred by a
// Gaussian. The result has the size of the picture, so the picture needs a transparent margin of
// three standard deviations for the blur to fade out inside it.

#include <QImage>

namespace DesktopAnimation {

// The standard deviation of the shadow blur, in pixels.
constexpr double kShadowBlurDeviation = 3.0;

// A premultiplied picture of the same size.
QImage ContentsShadow(const QImage& picture, double deviation = kShadowBlurDeviation);

}  // namespace DesktopAnimation
