#pragma once
// The framework's image: a picture named by "File" that views, buttons, alerts and exporters share.
// The bitmap is decoded from the resource folders on first use (the 96-dot-per-inch file first,
// then the plain one) and kept from then on, even when "File" changes; FromBGRA and SetImage put
// pixels in directly. Brush paints the SVG drawing of the same name when there is one, else the
// bitmap. UI thread only.

#include <QImage>
#include <QSize>

#include <memory>
#include <string>

#include "views/images/DImageBrush.h"
#include "views/images/DImageXp.h"

namespace Zell {

class DImage : public DImageXp {
 public:
  DImage();
  ~DImage() override;

  DSize Size() override;
  int PixelWidth() override;
  int PixelHeight() override;
  void Freeze() override;
  bool SaveAsPNG(const std::string& path, std::shared_ptr<DObject> options) override;
  bool SaveAsJPEG(const std::string& path, std::shared_ptr<DObject> options) override;
  bool FromBGRA(const void* pixels, int width, int height, int stride) override;
  bool ToBGRA(void* pixels, int width, int height, int stride) override;

  // The bitmap, loading it when none is kept yet; a null image when no file is found or it does not
  // decode ("Cannot find image %s" / "Cannot decode image %s"), so the next call looks again.
  QImage Image();
  // Built anew on every call from the current files; null when there is neither drawing nor bitmap.
  DImageBrush Brush();
  // Replaces the bitmap; its resolution is the one the image carries.
  void SetImage(const QImage& image);

  // The bitmap's resolution in dots per inch (96 for pixels put in and for files that state none).
  double DpiX() const { return dpiX_; }
  double DpiY() const { return dpiY_; }

 private:
  // The bitmap's size in pixels; (0, 0) without one.
  QSize PixelSize();
  bool Save(const std::string& path, const char* format, int quality);

  QImage bitmap_;
  double dpiX_ = kScreenDpi;
  double dpiY_ = kScreenDpi;
};

}  // namespace Zell
