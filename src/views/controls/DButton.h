#pragma once
// The button ("Button" in a view template): a standard Qt button showing "Title", or, with an
// "ImageName" (or a "Look" that names one), an image button drawn from that image set. The widget
// follows the properties; its size is measured from the widget's size hint. UI thread only.

#include <memory>
#include <string>

#include "views/controls/DButtonXp.h"

namespace Zell {

class DImageSet;
class DSysButton;

class DButton : public DButtonXp {
 public:
  DButton();
  ~DButton() override;

  // The view's Init, the "Hand" cursor, then the widget with its link back to this button.
  void Init() override;
  // The base reading, then the image look; true whatever the base reported.
  bool Deserialize(std::shared_ptr<DXml> element) override;
  void DidChangeProperty(const DProperty& property) override;
  // The size hint, 14 wider for a title on a standard or sliced button, never smaller than the
  // image set plus "Margin"; the maximum width is fixed with the set's "FixedWidth".
  bool DoMinMaxCalculation() override;
  // The base, then the action menu is attached to the same window.
  void AttachToWindow(std::shared_ptr<DWindowXp> window) override;
  // Opens the action menu under an "Action" button and shows the button pressed until it closes;
  // false (a plain press) for other styles or without a menu.
  bool OpenActionMenu();

  DSysButton* Widget() const { return button_; }
  std::shared_ptr<DImageSet> ImageSet() const { return imageSet_; }

 private:
  // The four state pictures, the nine-grid and the image size from the set.
  void RebuildImages();
  // The image look that fits "TitlePosition" and "Title"; none without an image set.
  void RebuildTemplate();

  std::shared_ptr<DImageSet> imageSet_;
  // Owned by the view's element slot (deleted with the view).
  DSysButton* button_ = nullptr;
};

}  // namespace Zell
