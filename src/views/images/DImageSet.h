#pragma once
// A named group of up to six pictures of one control, one per state: up, pushed, down, over,
// down-over and disabled. Buttons pick the picture of their state, plain views and split bars paint
// the up picture, and views may take their size from the set. Sets are read once from the
// "ImageSetList" of the resource registry; their pictures decode when first drawn. UI thread only.

#include <memory>
#include <string>

#include "core/object/DObject.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/values/DSize.h"
#include "core/values/DThickness.h"
#include "views/images/DImage.h"

namespace Zell {

class DXml;

class DImageSet : public DObject {
 public:
  static constexpr const char* kName = "Name";
  static constexpr const char* kFixedWidth = "FixedWidth";
  static constexpr const char* kFixedHeight = "FixedHeight";
  static constexpr const char* kNineGrid = "NineGrid";
  static constexpr const char* kWidth = "Width";
  static constexpr const char* kHeight = "Height";
  // Also the tags of the state elements, in state order.
  static constexpr const char* kUp = "Up";
  static constexpr const char* kPushed = "Pushed";
  static constexpr const char* kDown = "Down";
  static constexpr const char* kOver = "Over";
  static constexpr const char* kDownOver = "DownOver";
  static constexpr const char* kDisabled = "Disabled";
  static constexpr const char* kProportional = "Proportional";

  // The state indices.
  static constexpr int kStateUp = 0;
  static constexpr int kStatePushed = 1;
  static constexpr int kStateDown = 2;
  static constexpr int kStateOver = 3;
  static constexpr int kStateDownOver = 4;
  static constexpr int kStateDisabled = 5;

  DImageSet();
  ~DImageSet() override;

  // A new set read from one element of an "ImageSetList".
  static std::shared_ptr<DImageSet> CreateFromXml(const std::shared_ptr<DXml>& element);
  // Makes CreateFromXml the resource registry's maker of image sets.
  static void InstallInResources();

  // State elements are read by Deserialize itself, never built as child objects.
  bool AllowsChildren() const override { return false; }
  // The set's attributes by the generic reading, then one picture per state element.
  bool Deserialize(std::shared_ptr<DXml> element) override;

  // The picture of the state, possibly none; an index outside 0 to 5 gives the up picture. Choosing
  // a stand-in for a missing state is the caller's business.
  std::shared_ptr<DImage> ImageForState(int state);
  // The Size of the first picture there is, in state order; (0, 0) without any.
  DSize Size();
  // The picture of the element's first child with the state's tag, or none. The set's "FixedWidth",
  // "FixedHeight" and "Proportional" (as booleans), "Width" and "Height" (as whole numbers) and a
  // non-empty nine-grid are copied into it first; the child's own attributes then win.
  static std::shared_ptr<DImage> ReadStateImage(const std::shared_ptr<DXml>& element, const DThickness& grid,
                                                const std::string& state);

  DPropertyT<std::string> name_{this, kName};
  // A view using the set pins its width or height to the set's.
  DPropertyT<bool> fixedWidth_{this, kFixedWidth};
  DPropertyT<bool> fixedHeight_{this, kFixedHeight};
  // Fixed edges for stretching the pictures; a non-zero value makes buttons stretch them.
  DPropertyT<DThickness> nineGrid_{this, kNineGrid};
  DPropertyT<double> width_{this, kWidth};
  DPropertyT<double> height_{this, kHeight};
  DPropertyObjectT<DImage> up_{this, kUp};
  DPropertyObjectT<DImage> pushed_{this, kPushed};
  DPropertyObjectT<DImage> down_{this, kDown};
  DPropertyObjectT<DImage> over_{this, kOver};
  DPropertyObjectT<DImage> downOver_{this, kDownOver};
  DPropertyObjectT<DImage> disabled_{this, kDisabled};

 private:
  // In state order.
  DPropertyObjectT<DImage>* StateProperty(int state);
};

}  // namespace Zell
