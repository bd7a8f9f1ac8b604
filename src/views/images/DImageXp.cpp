/*
 * Finds the picture file for a base name, turns a quality option into an encoder level and
 * computes the slices for stretching a picture sideways. The lookups ask the application's
 * resource registry; the other two are static and work from their arguments alone.
 */
#include "views/images/DImageXp.h"

#include "app/application/DApp.h"
#include "app/resources/DAppResources.h"
#include "core/util/CoreMath.h"
#include "core/values/Convert.h"

namespace Zell {
namespace {

std::string FindInImagesFolder(const std::string& name) {
  auto resources = DAppRes();
  // Without a registry the result is empty, which callers treat as a file not found.
  return resources ? resources->FindPathByName(name, DImageXp::kImagesFolder) : std::string();
}

}  // namespace

DImageXp::DImageXp() = default;
DImageXp::~DImageXp() = default;

std::string DImageXp::FindImagePathByDPI(int dpi) {
  return FindInImagesFolder(file_() + "." + std::to_string(dpi) + ".png");
}

std::string DImageXp::FindImagePath(int dpi) {
  std::string path = FindImagePathByDPI(dpi);
  if (path.empty()) path = FindInImagesFolder(file_() + ".png");
  return path;
}

int DImageXp::JpegQualityLevel(const std::shared_ptr<DObject>& options) {
  if (!options || !options->IsPopulatedForKeyPath(kQuality)) return kDefaultJpegQuality;
  // The lower limit makes a quality of 0 or less come out as level 1, not 0.
  const double quality = Core::Math::Clamp(options->AsDoubleForKeyPath(kQuality), 0.01, 1.0);
  // A NaN quality survives the clamp; it asks for nothing meaningful, so the encoder decides.
  if (quality != quality) return kDefaultJpegQuality;
  // The fraction is cut off, not rounded: 0.75 gives 75, but 0.29 times 100 falls just under 29 in
  // binary and gives 28.
  return types::convert<int>(quality * 100.0);
}

void DImageXp::NineGridRects(const DRect& frame, const DSize& image, const DThickness& grid,
                             std::array<DRect, 9>& destination, std::array<DRect, 9>& source) {
  if (grid.left == 0.0 && grid.right == 0.0) return;
  if (grid.top != 0.0 || grid.bottom != 0.0) return;
  const double left = grid.left;
  const double right = grid.right;
  // For a 100 by 30 frame at (0, 0), a 20 by 20 image and edges of 5, y is 5 and middle is 90. The
  // centre slice, 10 wide in the picture, is stretched to 90, and the right edge starts at x 95.
  const double y = frame.origin.y + (frame.size.height - image.height) / 2.0;
  const double middle = frame.size.width - left - right;
  source[0] = DRect(0, 0, left, image.height);
  destination[0] = DRect(frame.origin.x, y, left, image.height);
  source[1] = DRect(left, 0, image.width - left - right, image.height);
  destination[1] = DRect(frame.origin.x + left, y, middle, image.height);
  source[2] = DRect(image.width - right, 0, right, image.height);
  destination[2] = DRect(frame.origin.x + left + middle, y, right, image.height);
  for (size_t i = 3; i < destination.size(); ++i) {
    source[i] = DRect();
    destination[i] = DRect();
  }
}

}  // namespace Zell
