#pragma once
// The Qt widget of an animation view. While shown it takes the process-wide frame tick and passes
// each distinct frame time to its view's Render; it paints the top-left part of the view's current
// surface at one pixel per pixel, and reports its size changes. It reaches the view only weakly.
// UI thread only.

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace DesktopAnimation {

class AnimView;

class AnimElement : public QWidget {
 public:
  AnimElement();
  ~AnimElement() override;

  void Init(std::shared_ptr<AnimView> owner);
  std::shared_ptr<AnimView> Owner() const { return owner_.lock(); }

  // One frame of the tick; a time equal to the last one's is ignored.
  void OnRendering(double time);
  // Shows the image (null for none) and asks for a repaint; false when it is the one shown.
  bool SetBacking(const QImage& image);
  const QImage& Backing() const { return backing_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void StopTicks();

  std::weak_ptr<AnimView> owner_;
  double previousTime_ = 0.0;
  bool hasPreviousTime_ = false;
  QImage backing_;
  std::uint64_t tickToken_ = 0;  // 0 while not subscribed
};

}  // namespace DesktopAnimation
