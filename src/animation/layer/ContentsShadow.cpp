/*
 * Takes the alpha of a picture, blurs it in two one-dimensional passes and writes it back as the
 * alpha of black pixels. Blurring the rows and then the columns equals one pass with a square
 * Gaussian kernel, at far less work per pixel. The two float buffers swap roles between the
 * passes, so the final blur ends up where the source alpha was.
 */
#include "animation/layer/ContentsShadow.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace DesktopAnimation {

namespace {

std::vector<float> GaussianKernel(double deviation) {
  // Three deviations to each side hold nearly all of the curve: a deviation of 3.0 gives radius 9
  // and 19 weights. The deviation must be above 0, as the weights divide by its square.
  const int radius = std::max(1, static_cast<int>(std::ceil(3.0 * deviation)));
  std::vector<float> kernel(2 * radius + 1);
  double sum = 0.0;
  for (int i = -radius; i <= radius; ++i) {
    const double weight = std::exp(-(i * i) / (2.0 * deviation * deviation));
    kernel[i + radius] = static_cast<float>(weight);
    sum += weight;
  }
  // With weights that add up to 1, a solid area keeps its own alpha away from its edges.
  for (float& weight : kernel) weight = static_cast<float>(weight / sum);
  return kernel;
}

// One pass of the separable blur along rows (step 1) or columns (step width); outside is 0.
void BlurPass(const std::vector<float>& in, std::vector<float>& out, int width, int height, bool alongRows,
              const std::vector<float>& kernel) {
  const int radius = static_cast<int>(kernel.size() / 2);
  const int length = alongRows ? width : height;
  const int lines = alongRows ? height : width;
  for (int line = 0; line < lines; ++line) {
    for (int at = 0; at < length; ++at) {
      float sum = 0.0f;
      for (int k = -radius; k <= radius; ++k) {
        const int from = at + k;
        // Skipped samples are not made up for by rescaling, so an opaque area that touches the
        // border drops there to a little over half.
        if (from < 0 || from >= length) continue;
        const int index = alongRows ? line * width + from : from * width + line;
        sum += in[index] * kernel[k + radius];
      }
      out[alongRows ? line * width + at : at * width + line] = sum;
    }
  }
}

}  // namespace

QImage ContentsShadow(const QImage& picture, double deviation) {
  const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int width = source.width();
  const int height = source.height();
  QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
  // An empty picture ends here, before any buffer is sized from it.
  if (shadow.isNull()) return shadow;
  std::vector<float> alpha(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int x = 0; x < width; ++x) alpha[static_cast<size_t>(y) * width + x] = static_cast<float>(qAlpha(row[x]));
  }
  const std::vector<float> kernel = GaussianKernel(deviation);
  std::vector<float> across(alpha.size());
  BlurPass(alpha, across, width, height, true, kernel);
  BlurPass(across, alpha, width, height, false, kernel);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int a = std::clamp(static_cast<int>(std::lround(alpha[static_cast<size_t>(y) * width + x])), 0, 255);
      // Black has the same colour channels premultiplied or not, so only alpha needs writing.
      row[x] = qRgba(0, 0, 0, a);
    }
  }
  return shadow;
}

}  // namespace DesktopAnimation
