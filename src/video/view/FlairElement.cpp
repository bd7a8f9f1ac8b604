/*
 * Paints a blurred continuation of the picture's lowest rows into its own strip. The picture
 * arrives through SetImageSource, while the rectangles are read from the view at paint time.
 * paintEvent scales the source rows into a small buffer, blurs that in place and stretches the
 * result over the strip. The view is held weakly, and without it nothing is painted.
 */
#include "video/view/FlairElement.h"

#include <QPainter>

#include <algorithm>
#include <vector>

#include "video/view/VideoElement.h"
#include "video/view/VideoViewXp.h"

namespace Tavrel {

FlairElement::FlairElement() { setAttribute(Qt::WA_TransparentForMouseEvents); }

void FlairElement::Init(std::shared_ptr<VideoViewXp> view) { view_ = view; }

bool FlairElement::SetImageSource(const QImage& image, std::shared_ptr<CommonSurface> owner) {
  if (image.cacheKey() == image_.cacheKey()) return false;
  // The old image goes before its owner, since it may refer to pixels the owner holds.
  image_ = image;
  owner_ = std::move(owner);
  if (isVisible()) update();
  return true;
}

void FlairElement::paintEvent(QPaintEvent*) {
  const auto view = view_.lock();
  if (image_.isNull() || width() <= 0 || height() <= 0 || !view || !view->flairValid_()) return;
  const QRectF source = VideoElement::ImageRect(view->flairSrcRect_(), view->videoSurfaceSize_(), image_);
  const Zell::DRect destination = view->flairDstRect_();
  // The view's rectangle gives only the left edge and width; vertically the strip is this widget,
  // so it starts at 0.
  const QRectF target(destination.origin.x, 0, destination.size.width, height());
  if (!VideoElement::Drawable(source) || !VideoElement::Drawable(target)) return;
  // A strip of 800 by 100 is blurred at 100 by 12; the floor of 1 keeps a tiny strip from giving a
  // null image.
  const QSize size(std::max(1, int(target.width()) / kBlurShrink), std::max(1, int(target.height()) / kBlurShrink));
  if (small_.size() != size) small_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter shrink(&small_);
    // The buffer is reused, so its old pixels are replaced rather than blended with.
    shrink.setCompositionMode(QPainter::CompositionMode_Source);
    shrink.setRenderHint(QPainter::SmoothPixmapTransform);
    shrink.drawImage(QRectF(small_.rect()), image_, source);
  }
  Blur(small_, std::max(1, int(kBlurRadius) / kBlurShrink));
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, small_);
}

void FlairElement::Blur(QImage& image, int radius) {
  if (image.isNull() || radius < 1 || image.depth() != 32) return;
  // Three box passes of a third of the radius come close to a Gaussian of that reach.
  const int half = std::max(1, radius / 3);
  const int width = image.width(), height = image.height();
  std::vector<QRgb> line(size_t(std::max(width, height)));
  // Reads from a copy of the line, as the window still needs pixels already overwritten. With half
  // 1 the sum for pixel 0 covers 0, 0 and 1; adding 2 and dropping a 0 makes it 0, 1 and 2 for
  // pixel 1.
  const auto pass = [&](int count, const auto& at) {
    for (int i = 0; i < count; ++i) line[size_t(i)] = *at(i);
    int sum[4] = {};
    const auto add = [&](QRgb c, int sign) {
      sum[0] += sign * qAlpha(c), sum[1] += sign * qRed(c), sum[2] += sign * qGreen(c), sum[3] += sign * qBlue(c);
    };
    const auto clamped = [&](int i) { return line[size_t(std::clamp(i, 0, count - 1))]; };
    for (int i = -half; i <= half; ++i) add(clamped(i), 1);
    const int span = 2 * half + 1;
    for (int i = 0; i < count; ++i) {
      *at(i) = qRgba(sum[1] / span, sum[2] / span, sum[3] / span, sum[0] / span);
      add(clamped(i + half + 1), 1);
      add(clamped(i - half), -1);
    }
  };
  for (int round = 0; round < 3; ++round) {
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      pass(width, [row](int x) { return row + x; });
    }
    for (int x = 0; x < width; ++x)
      pass(height, [&image, x](int y) { return reinterpret_cast<QRgb*>(image.scanLine(y)) + x; });
  }
}

}  // namespace Tavrel
