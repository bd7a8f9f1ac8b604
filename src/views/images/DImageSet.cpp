/*
 * Reads a group of state pictures from one XML element and hands them out by state index. The
 * set's own attributes are read first, because each picture then starts from them before its own
 * element is applied. The name table, the index constants and the property table share one order,
 * which must be changed in all three together. Reading creates the image objects, while their
 * bitmaps load later through DImage.
 */
#include "views/images/DImageSet.h"

#include "app/resources/DAppResources.h"
#include "core/values/Convert.h"
#include "core/xml/DXml.h"

namespace Zell {
namespace {

constexpr int kStateCount = 6;
const char* const kStateNames[kStateCount] = {DImageSet::kUp,   DImageSet::kPushed,   DImageSet::kDown,
                                              DImageSet::kOver, DImageSet::kDownOver, DImageSet::kDisabled};

// A whole number as std::stoi reads it ("12px" is 12); 0 when the text starts with none.
double WholeNumber(const std::string& text) { return static_cast<double>(types::convert<int>(text)); }

bool Boolean(const std::string& text) { return types::convert<bool>(text); }

}  // namespace

DImageSet::DImageSet() = default;
DImageSet::~DImageSet() = default;

std::shared_ptr<DImageSet> DImageSet::CreateFromXml(const std::shared_ptr<DXml>& element) {
  auto set = DCreate<DImageSet>();
  set->Deserialize(element);
  return set;
}

// Must run before the registry needs to build image sets. The lambda serves to return the set as
// the DObject the registry's creator type deals in.
void DImageSet::InstallInResources() {
  DAppResources::SetImageSetCreator(
      [](const std::shared_ptr<DXml>& element) -> std::shared_ptr<DObject> { return CreateFromXml(element); });
}

bool DImageSet::Deserialize(std::shared_ptr<DXml> element) {
  DObject::Deserialize(element);
  // Taken after the generic reading, which is what fills nineGrid_ from the element.
  const DThickness grid = nineGrid_();
  for (int state = 0; state < kStateCount; ++state) {
    // A state without an element keeps no picture at all.
    if (auto image = ReadStateImage(element, grid, kStateNames[state])) *StateProperty(state) = image;
  }
  return true;
}

std::shared_ptr<DImage> DImageSet::ImageForState(int state) {
  // An index out of range becomes the up state here, since StateProperty indexes its array
  // unchecked.
  if (state < 0 || state >= kStateCount) state = kStateUp;
  return StateProperty(state)->Get();
}

DSize DImageSet::Size() {
  for (int state = 0; state < kStateCount; ++state) {
    // The first picture decides even if its size turns out to be (0, 0). Asking may decode its
    // bitmap when it has no positive "Width" and "Height".
    if (auto image = StateProperty(state)->Get()) return image->Size();
  }
  return DSize();
}

std::shared_ptr<DImage> DImageSet::ReadStateImage(const std::shared_ptr<DXml>& element, const DThickness& grid,
                                                  const std::string& state) {
  auto child = element ? element->ChildByTag(state) : nullptr;
  if (!child) return nullptr;
  auto image = DCreate<DImage>();
  // Booleans read as the set's own properties read them, so "true" and "1" mean the same here.
  if (element->HasAttribute(kFixedWidth)) image->fixedWidth_ = Boolean(element->Attribute(kFixedWidth));
  if (element->HasAttribute(kFixedHeight)) image->fixedHeight_ = Boolean(element->Attribute(kFixedHeight));
  // Each attribute is copied only if present, so a missing one leaves the image's default instead
  // of writing 0 or false.
  if (element->HasAttribute(kWidth)) image->width_ = WholeNumber(element->Attribute(kWidth));
  if (element->HasAttribute(kHeight)) image->height_ = WholeNumber(element->Attribute(kHeight));
  if (element->HasAttribute(kProportional)) image->proportional_ = Boolean(element->Attribute(kProportional));
  if (!grid.IsEmpty()) image->nineGrid_ = grid;
  // Must stay after the copies above: reading the child last is what lets its attributes override
  // the set's.
  image->Deserialize(child);
  return image;
}

// The state must be 0 to 5. The pointer refers to a member of this set and is valid only while the
// set lives.
DPropertyObjectT<DImage>* DImageSet::StateProperty(int state) {
  DPropertyObjectT<DImage>* properties[kStateCount] = {&up_, &pushed_, &down_, &over_, &downOver_, &disabled_};
  return properties[state];
}

}  // namespace Zell
