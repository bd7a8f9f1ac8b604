// The resize fields: bounded by the largest picture the export writes, whatever the file.

#include "inspector/formats/SResizeWidthFormat.h"
#include "inspector/formats/SResizeHeightFormat.h"

#include "core/util/Localize.h"

using Zell::Localize;

namespace {

// One bound serves both directions, so the base check accepts widths from 220 to 5120 and heights
// from 16 to 5120.
constexpr int kLargestPicture = 5120;

// Both classes share these words, which keeps their alerts alike: "The resize width can not be
// larger than the maximum video width."
std::string ResizeNoun() { return Localize("resize"); }
std::string ResizeReference() { return Localize("maximum video"); }

}  // namespace

// The controller is ignored, so the bound is the same for any picture.
int SResizeWidthFormat::MaximumValue(std::shared_ptr<Zell::DWindowController>) { return kLargestPicture; }
std::string SResizeWidthFormat::Noun() { return ResizeNoun(); }
std::string SResizeWidthFormat::ReferenceName() { return ResizeReference(); }

int SResizeHeightFormat::MaximumValue(std::shared_ptr<Zell::DWindowController>) { return kLargestPicture; }
std::string SResizeHeightFormat::Noun() { return ResizeNoun(); }
std::string SResizeHeightFormat::ReferenceName() { return ResizeReference(); }
