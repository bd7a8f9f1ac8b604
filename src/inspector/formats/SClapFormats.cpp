// The clean-aperture fields: bounded by the picture after the resize.

#include "inspector/formats/SClapTopFormat.h"
#include "inspector/formats/SClapBottomFormat.h"
#include "inspector/formats/SClapLeftFormat.h"
#include "inspector/formats/SClapRightFormat.h"
#include "inspector/formats/SClapSizeWidthFormat.h"
#include "inspector/formats/SClapSizeHeightFormat.h"

#include "core/util/Localize.h"

using Zell::Localize;

namespace {

// The one size that bounds all six fields below, so a change here moves every limit in the family.
// The std::string on the left makes + append text.
const std::string kClapSizePath = std::string(SDimensionFormat::kVideoTrackPath) + ".ResizedSize";
// Read by the four inset fields alone, for the edge across from their own.
const std::string kClapInsetsPath = std::string(SDimensionFormat::kVideoTrackPath) + ".CleanAperture";

// Localized at each call rather than kept in a constant like the paths, so no lookup runs during
// static initialization.
std::string ClapNoun() { return Localize("clean aperture"); }
std::string ClapReference() { return Localize("resized video"); }

}  // namespace

// The path leads to a whole size and the call names no side; this class answers true from
// IsVertical(), and its bound is the height. For 1280 by 720 after the resize that is 720.
int SClapTopFormat::MaximumValue(std::shared_ptr<Zell::DWindowController> controller) {
  return SideOfSizeAt(controller, kClapSizePath);
}
std::string SClapTopFormat::Noun() { return ClapNoun(); }
std::string SClapTopFormat::ReferenceName() { return ClapReference(); }
// The bottom inset is handed over by itself, not taken off the maximum: with a height of 720 and a
// bottom inset of 20, MaximumValue gives 720 and this gives 20.
int SClapTopFormat::OppositeValue(std::shared_ptr<Zell::DWindowController> controller) {
  return InsetAt(controller, kClapInsetsPath, Edge::Bottom);
}
// Has to name the edge that OppositeValue reads, so the two change together.
std::string SClapTopFormat::OppositeEdgeName() { return Localize("bottom"); }
std::string SClapTopFormat::EdgeName() { return Localize("top"); }

int SClapBottomFormat::MaximumValue(std::shared_ptr<Zell::DWindowController> controller) {
  return SideOfSizeAt(controller, kClapSizePath);
}
std::string SClapBottomFormat::Noun() { return ClapNoun(); }
std::string SClapBottomFormat::ReferenceName() { return ClapReference(); }
int SClapBottomFormat::OppositeValue(std::shared_ptr<Zell::DWindowController> controller) {
  return InsetAt(controller, kClapInsetsPath, Edge::Top);
}
std::string SClapBottomFormat::OppositeEdgeName() { return Localize("top"); }
std::string SClapBottomFormat::EdgeName() { return Localize("bottom"); }

// The body matches the top field's, but IsVertical() is false here, so the bound is the width.
int SClapLeftFormat::MaximumValue(std::shared_ptr<Zell::DWindowController> controller) {
  return SideOfSizeAt(controller, kClapSizePath);
}
std::string SClapLeftFormat::Noun() { return ClapNoun(); }
std::string SClapLeftFormat::ReferenceName() { return ClapReference(); }
int SClapLeftFormat::OppositeValue(std::shared_ptr<Zell::DWindowController> controller) {
  return InsetAt(controller, kClapInsetsPath, Edge::Right);
}
std::string SClapLeftFormat::OppositeEdgeName() { return Localize("right"); }
std::string SClapLeftFormat::EdgeName() { return Localize("left"); }

int SClapRightFormat::MaximumValue(std::shared_ptr<Zell::DWindowController> controller) {
  return SideOfSizeAt(controller, kClapSizePath);
}
std::string SClapRightFormat::Noun() { return ClapNoun(); }
std::string SClapRightFormat::ReferenceName() { return ClapReference(); }
int SClapRightFormat::OppositeValue(std::shared_ptr<Zell::DWindowController> controller) {
  return InsetAt(controller, kClapInsetsPath, Edge::Left);
}
std::string SClapRightFormat::OppositeEdgeName() { return Localize("left"); }
std::string SClapRightFormat::EdgeName() { return Localize("right"); }

// A size has no opposite edge to report, and the insets do not lower this bound.
int SClapSizeWidthFormat::MaximumValue(std::shared_ptr<Zell::DWindowController> controller) {
  return SideOfSizeAt(controller, kClapSizePath);
}
std::string SClapSizeWidthFormat::Noun() { return ClapNoun(); }
std::string SClapSizeWidthFormat::ReferenceName() { return ClapReference(); }

int SClapSizeHeightFormat::MaximumValue(std::shared_ptr<Zell::DWindowController> controller) {
  return SideOfSizeAt(controller, kClapSizePath);
}
std::string SClapSizeHeightFormat::Noun() { return ClapNoun(); }
std::string SClapSizeHeightFormat::ReferenceName() { return ClapReference(); }
