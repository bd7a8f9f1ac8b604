#pragma once
// The strip below the video picture: the picture's bottom rows stretched over it and blurred with a
// radius of 40, so the picture seems to run softly on under its edge. A child of the video element at
// its bottom-left, as wide as the view and "FlairHeight" tall; shown while "FlairValid". The blur is
// made at an eighth of the strip's size and stretched back, which keeps everything a blur of that
// radius keeps, at a small part of the cost of blurring every frame at full size. UI thread only.
#include <QImage>
#include <QWidget>

#include <memory>

#include "video/surface/CommonSurface.h"

namespace Tavrel {

class VideoViewXp;

class FlairElement : public QWidget {
 public:
  static constexpr double kBlurRadius = 40.0;
  // How much smaller than the strip the blur is made.
  static constexpr int kBlurShrink = 8;

  FlairElement();

  void Init(std::shared_ptr<VideoViewXp> view);
  // The picture (null for none) and the surface owning its pixels, if any; false when it is the one
  // shown. Repaints only while visible.
  bool SetImageSource(const QImage& image, std::shared_ptr<CommonSurface> owner = nullptr);
  const QImage& ImageSource() const { return image_; }

  // The picture blurred in place with a radius of `radius` pixels (three box passes each way, the
  // edges continued).
  static void Blur(QImage& image, int radius);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::weak_ptr<VideoViewXp> view_;
  QImage image_;
  std::shared_ptr<CommonSurface> owner_;
  QImage small_;  // the strip at the blur's size, kept across frames
};

}  // namespace Tavrel
