#pragma once
// The pop-up menu button ("Popup" in a view template): a Qt combo box listing the titles of
// "Content", with separators and greyed disabled items. In the pull-down look a hidden first row
// holds "Title", which the closed box always shows. Its height is fixed by the font: twice the font
// size less 4. UI thread only.

#include <memory>

#include "views/controls/DPopupXp.h"

namespace Zell {

class DFont;
class DImageSet;
class DSysPopup;

class DPopup : public DPopupXp {
 public:
  DPopup();
  ~DPopup() override;

  // The view's Init, the "Hand" cursor, then the widget with its link back to this view.
  void Init() override;
  void DidChangeProperty(const DProperty& property) override;
  bool DoMinMaxCalculation() override;
  // A widget index: the pull-down's title row does nothing, and the box shows the title again after
  // any other choice.
  void SetSelectedIndex(int index) override;
  void RebuildMenuFromContent() override;

  // The font the box shows; its size fixes the height.
  void SetControlFont(const std::shared_ptr<DFont>& font);
  double FontSize() const { return fontSize_; }
  DSysPopup* Widget() const { return box_; }

 private:
  // The widget index of "Content"'s index (the pull-down's title row comes first).
  int WidgetIndex(int contentIndex) const { return IsPullDown() ? contentIndex + 1 : contentIndex; }
  void ShowSelection();
  void RebuildTooltip();

  // Owned by the view's element slot.
  DSysPopup* box_ = nullptr;
  std::shared_ptr<DImageSet> imageSet_;
  double fontSize_ = 0.0;
};

}  // namespace Zell
