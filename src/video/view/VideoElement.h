#pragma once
// The video view's widget: black, the shown part of the picture on its place, the rendered subtitle
// fitted uniformly over the whole picture (lifted clear of the view's subtitle clearance), and the
// gutter bands inside the picture's edges. It keeps the surfaces whose pixels it paints alive, so a
// picture never outlives its memory. CPU surfaces never lose their front buffer, so there is no
// lost-device state. UI thread only.
#include <QColor>
#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

#include "core/values/DColor.h"
#include "core/values/DRect.h"
#include "video/surface/CommonSurface.h"

namespace Tavrel {

class VideoViewXp;

class VideoElement : public QWidget {
 public:
  VideoElement();

  void Init(std::shared_ptr<VideoViewXp> view);
  // An ordinary picture (null for none); false when it is the one shown. Forgets the surface shown.
  bool SetImageSource(const QImage& image);
  // The picture of a surface (null for none); false when it is the one shown.
  bool SetImageSource3D(std::shared_ptr<CommonSurface> surface);
  // The rendered subtitle's surface (null for none); false when it is the one shown.
  bool SetTitleSource(std::shared_ptr<CommonSurface> surface);
  void SetGutterBrushColor(const Zell::DColor& colour);

  const QImage& ImageSource() const { return image_; }
  const std::shared_ptr<CommonSurface>& Source3D() const { return source3D_; }

  // The pixels of image that a rectangle in surface pixels names, by its share of the surface size
  // (the picture may be larger than the surface, as textures are).
  static QRectF ImageRect(const Zell::DRect& source, const Zell::DSize& surfaceSize, const QImage& image);
  // False for a rectangle of no area or of negative size, which is never drawn.
  static bool Drawable(const QRectF& rect) { return rect.width() > 0 && rect.height() > 0; }
  static QRectF ToQRectF(const Zell::DRect& rect);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::weak_ptr<VideoViewXp> view_;
  QImage image_;
  std::shared_ptr<CommonSurface> source3D_;  // owns image_'s pixels when set
  QImage title_;
  std::shared_ptr<CommonSurface> titleSurface_;  // owns title_'s pixels
  std::optional<QColor> gutter_;
  // Whether the first picture of a surface drawn here has been logged.
  bool frameLogged_ = false;
};

}  // namespace Tavrel
