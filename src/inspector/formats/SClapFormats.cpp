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

const std::string kSizePath = std::string(SDimensionFormat::kVideoTrackPath) + ".ResizedSize";
const std::string kInsetsPath = std::string(SDimensionFormat::kVideoTrackPath) + ".CleanAperture";

std::string FamilyNoun() { return Localize("clean aperture"); }
std::string FamilyReference() { return Localize("resized video"); }

}  // namespace

int SClapTopFormat::MaximumValue(std::shared_ptr<Zell::DWindowController> controller) {
  return SideOfSizeAt(controller, kSizePath);
}
std::string SClapTopFormat::Noun() { return FamilyNoun(); }
std::string SClapTopFormat::ReferenceName() { return FamilyReference(); }
int SClapTopFormat::OppositeValue(std::shared_ptr<Zell::DWindowController> controller) {
  return InsetAt(controller, kInsetsPath, Edge::Bottom);
}
std::string SClapTopFormat::OppositeEdgeName() { return Localize("bottom"); }
std::string SClapTopFormat::EdgeName() { return Localize("top"); }

int SClapBottomFormat::MaximumValue(std::shared_ptr<Zell::DWindowController> controller) {
  return SideOfSizeAt(controller, kSizePath);
}
std::string SClapBottomFormat::Noun() { return FamilyNoun(); }
std::string SClapBottomFormat::ReferenceName() { return FamilyReference(); }
int SClapBottomFormat::OppositeValue(std::shared_ptr<Zell::DWindowController> controller) {
  return InsetAt(controller, kInsetsPath, Edge::Top);
}
std::string SClapBottomFormat::OppositeEdgeName() { return Localize("top"); }
std::string SClapBottomFormat::EdgeName() { return Localize("bottom"); }

int SClapLeftFormat::MaximumValue(std::shared_ptr<Zell::DWindowController> controller) {
  return SideOfSizeAt(controller, kSizePath);
}
std::string SClapLeftFormat::Noun() { return FamilyNoun(); }
std::string SClapLeftFormat::ReferenceName() { return FamilyReference(); }
int SClapLeftFormat::OppositeValue(std::shared_ptr<Zell::DWindowController> controller) {
  return InsetAt(controller, kInsetsPath, Edge::Right);
}
std::string SClapLeftFormat::OppositeEdgeName() { return Localize("right"); }
std::string SClapLeftFormat::EdgeName() { return Localize("left"); }

int SClapRightFormat::MaximumValue(std::shared_ptr<Zell::DWindowController> controller) {
  return SideOfSizeAt(controller, kSizePath);
}
std::string SClapRightFormat::Noun() { return FamilyNoun(); }
std::string SClapRightFormat::ReferenceName() { return FamilyReference(); }
int SClapRightFormat::OppositeValue(std::shared_ptr<Zell::DWindowController> controller) {
  return InsetAt(controller, kInsetsPath, Edge::Left);
}
std::string SClapRightFormat::OppositeEdgeName() { return Localize("left"); }
std::string SClapRightFormat::EdgeName() { return Localize("right"); }

int SClapSizeWidthFormat::MaximumValue(std::shared_ptr<Zell::DWindowController> controller) {
  return SideOfSizeAt(controller, kSizePath);
}
std::string SClapSizeWidthFormat::Noun() { return FamilyNoun(); }
std::string SClapSizeWidthFormat::ReferenceName() { return FamilyReference(); }

int SClapSizeHeightFormat::MaximumValue(std::shared_ptr<Zell::DWindowController> controller) {
  return SideOfSizeAt(controller, kSizePath);
}
std::string SClapSizeHeightFormat::Noun() { return FamilyNoun(); }
std::string SClapSizeHeightFormat::ReferenceName() { return FamilyReference(); }
