#pragma once
// The portable half of an image: the properties that say which picture it shows ("File", the base
// name of a file in the resource folders) and how views size and stretch it, the lookup of that file,
// the JPEG quality rule of saving and the split of a stretchable picture into slices. DImage adds the
// decoded bitmap and everything that touches pixels. UI thread only.

#include <array>
#include <memory>
#include <string>

#include "core/object/DObject.h"
#include "core/properties/DPropertyT.h"
#include "core/values/DRect.h"
#include "core/values/DSize.h"
#include "core/values/DThickness.h"

namespace Zell {

class DImageXp : public DObject {
 public:
  static constexpr const char* kFile = "File";
  static constexpr const char* kFixedHeight = "FixedHeight";
  static constexpr const char* kFixedWidth = "FixedWidth";
  static constexpr const char* kProportional = "Proportional";
  static constexpr const char* kHeight = "Height";
  static constexpr const char* kWidth = "Width";
  static constexpr const char* kAlpha = "Alpha";
  static constexpr const char* kNineGrid = "NineGrid";
  // Read from the options object of SaveAsJPEG: 0 to 1.
  static constexpr const char* kQuality = "Quality";
  // The sub-folder of the resource folders that holds pictures.
  static constexpr const char* kImagesFolder = "images";
  // The resolution of a picture drawn one pixel per device-independent unit (1/96 inch).
  static constexpr int kScreenDpi = 96;
  // The JPEG quality level that leaves the encoder's own default.
  static constexpr int kDefaultJpegQuality = -1;

  DImageXp();
  ~DImageXp() override;

  // The size views give the picture, in device-independent units: "Width" and "Height" when both
  // are positive, else the bitmap's (0, 0 without one).
  virtual DSize Size() = 0;
  // The bitmap's size in pixels; 0 without a bitmap.
  virtual int PixelWidth() = 0;
  virtual int PixelHeight() = 0;
  virtual void Freeze() {}
  // Writes the bitmap as a PNG file, or as a JPEG file with the options' "Quality". False, and the
  // file at the path as it was, when there is no bitmap or writing fails.
  virtual bool SaveAsPNG(const std::string& path, std::shared_ptr<DObject> options) = 0;
  virtual bool SaveAsJPEG(const std::string& path, std::shared_ptr<DObject> options) = 0;
  // Rows of 32-bit pixels, bytes in the order blue, green, red and a fourth that is ignored (the
  // picture is opaque), each row `stride` bytes from the last. False for no pixels, a size that is
  // not positive or a stride shorter than width x 4.
  virtual bool FromBGRA(const void* pixels, int width, int height, int stride) = 0;
  // Copies the bitmap out as such rows, the fourth byte being alpha. False without a bitmap, when
  // width and height are not the bitmap's pixel size or the stride is shorter than width x 4.
  virtual bool ToBGRA(void* pixels, int width, int height, int stride) = 0;

  // The resource path of the resolution's own file ("arrow" at 96: "arrow.96.png" in the images
  // folder), or "".
  std::string FindImagePathByDPI(int dpi);
  // The resolution's own file when there is one, else the plain "File" + ".png", else "".
  std::string FindImagePath(int dpi);

  // The JPEG quality level the options ask for: "Quality" limited to 0.01 .. 1, times 100 and
  // truncated (1 to 100); kDefaultJpegQuality without options or without a "Quality" value.
  static int JpegQualityLevel(const std::shared_ptr<DObject>& options);

  // The slices of a picture of the image size stretched across the frame with the nine-grid's fixed
  // left and right edges: three slices side by side at the picture's own height, centred vertically,
  // the rest empty. Nothing is written when neither the left nor the right edge is set, or when the
  // top or the bottom is: only the horizontal three-slice split exists.
  static void NineGridRects(const DRect& frame, const DSize& image, const DThickness& grid,
                            std::array<DRect, 9>& destination, std::array<DRect, 9>& source);

  DPropertyT<std::string> file_{this, kFile};
  // Read by the views that size themselves from the picture, not by the image.
  DPropertyT<bool> fixedHeight_{this, kFixedHeight};
  DPropertyT<bool> fixedWidth_{this, kFixedWidth};
  // The bitmap brush keeps the picture's proportions instead of filling the area.
  DPropertyT<bool> proportional_{this, kProportional};
  DPropertyT<double> height_{this, kHeight};
  DPropertyT<double> width_{this, kWidth};
  // The opacity with which views paint the image.
  DPropertyT<double> alpha_{this, kAlpha, 1.0};
  DPropertyT<DThickness> nineGrid_{this, kNineGrid};
};

}  // namespace Zell
