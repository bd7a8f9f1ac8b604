// The crop fields: bounded by the picture as the file encodes it.

#include "inspector/formats/SCropTopFormat.h"
#include "inspector/formats/SCropBottomFormat.h"
#include "inspector/formats/SCropLeftFormat.h"
#include "inspector/formats/SCropRightFormat.h"
#include "inspector/formats/SCropSizeWidthFormat.h"
#include "inspector/formats/SCropSizeHeightFormat.h"

#include "core/util/Localize.h"

using Zell::Localize;

namespace {

// The encoded size, not the resized one, bounds the crop. With a file of 1920 by 1080 resized to
// 1280 by 720, the bottom crop is held against 1080, while the bottom inset of the clean aperture
// is held against 720.
const std::string kSizePath = std::string(SDimensionFormat::kVideoTrackPath) + ".VideoSize";
// Holds the four crops side by side; each edge field picks the one across from it through the Edge
// argument.
const std::string kInsetsPath = std::string(SDimensionFormat::kVideoTrackPath) + ".Crop";

// The six fields share this noun and the reference below, so their wording is changed in one
// place.
std::string FamilyNoun() { return Localize("crop"); }
std::string FamilyReference() { return Localize("encoded video"); }

}  // namespace

int SCropTopFormat::MaximumValue(std::shared_ptr<Zell::DWindowController> controller) {
  return SideOfSizeAt(controller, kSizePath);
}
std::string SCropTopFormat::Noun() { return FamilyNoun(); }
std::string SCropTopFormat::ReferenceName() { return FamilyReference(); }
// Reads the other crop on the same axis. With 1080 encoded lines and a bottom crop of 8, this
// gives 8 and MaximumValue stays 1080, the two being reported apart.
int SCropTopFormat::OppositeValue(std::shared_ptr<Zell::DWindowController> controller) {
  return InsetAt(controller, kInsetsPath, Edge::Bottom);
}
std::string SCropTopFormat::OppositeEdgeName() { return Localize("bottom"); }
std::string SCropTopFormat::EdgeName() { return Localize("top"); }

int SCropBottomFormat::MaximumValue(std::shared_ptr<Zell::DWindowController> controller) {
  return SideOfSizeAt(controller, kSizePath);
}
std::string SCropBottomFormat::Noun() { return FamilyNoun(); }
std::string SCropBottomFormat::ReferenceName() { return FamilyReference(); }
// The mirror of the top field: passing Edge::Bottom here would give the field its own stored crop
// as the opposite one.
int SCropBottomFormat::OppositeValue(std::shared_ptr<Zell::DWindowController> controller) {
  return InsetAt(controller, kInsetsPath, Edge::Top);
}
std::string SCropBottomFormat::OppositeEdgeName() { return Localize("top"); }
std::string SCropBottomFormat::EdgeName() { return Localize("bottom"); }

int SCropLeftFormat::MaximumValue(std::shared_ptr<Zell::DWindowController> controller) {
  return SideOfSizeAt(controller, kSizePath);
}
std::string SCropLeftFormat::Noun() { return FamilyNoun(); }
std::string SCropLeftFormat::ReferenceName() { return FamilyReference(); }
// Left pairs with right, as both are held against the encoded width.
int SCropLeftFormat::OppositeValue(std::shared_ptr<Zell::DWindowController> controller) {
  return InsetAt(controller, kInsetsPath, Edge::Right);
}
std::string SCropLeftFormat::OppositeEdgeName() { return Localize("right"); }
std::string SCropLeftFormat::EdgeName() { return Localize("left"); }

int SCropRightFormat::MaximumValue(std::shared_ptr<Zell::DWindowController> controller) {
  return SideOfSizeAt(controller, kSizePath);
}
std::string SCropRightFormat::Noun() { return FamilyNoun(); }
std::string SCropRightFormat::ReferenceName() { return FamilyReference(); }
int SCropRightFormat::OppositeValue(std::shared_ptr<Zell::DWindowController> controller) {
  return InsetAt(controller, kInsetsPath, Edge::Left);
}
std::string SCropRightFormat::OppositeEdgeName() { return Localize("left"); }
std::string SCropRightFormat::EdgeName() { return Localize("right"); }

// Bounded by the full encoded width, whatever the left and right crops are: 1920 in the example
// above.
int SCropSizeWidthFormat::MaximumValue(std::shared_ptr<Zell::DWindowController> controller) {
  return SideOfSizeAt(controller, kSizePath);
}
std::string SCropSizeWidthFormat::Noun() { return FamilyNoun(); }
std::string SCropSizeWidthFormat::ReferenceName() { return FamilyReference(); }

// Differs from the width field only in IsVertical(), which is true here and makes the bound the
// height.
int SCropSizeHeightFormat::MaximumValue(std::shared_ptr<Zell::DWindowController> controller) {
  return SideOfSizeAt(controller, kSizePath);
}
std::string SCropSizeHeightFormat::Noun() { return FamilyNoun(); }
std::string SCropSizeHeightFormat::ReferenceName() { return FamilyReference(); }
