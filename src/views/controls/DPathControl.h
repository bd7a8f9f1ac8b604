#pragma once
// The path control ("PathControl" in a view template): a Qt combo box whose closed face shows the
// file name of "Path" and whose list holds that name and then each enclosing folder's name up to
// the top. Its height is fixed by the font: twice the font size less 4. UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "views/controls/DPathControlXp.h"

namespace Zell {

class DFont;
class DSysPathPopup;

class DPathControl : public DPathControlXp {
 public:
  DPathControl();
  ~DPathControl() override;

  // The view's Init, then the widget with its link back to this view.
  void Init() override;
  void DidChangeProperty(const DProperty& property) override;
  bool DoMinMaxCalculation() override;

  // The level at the list index is chosen; an index out of range chooses nothing.
  void SelectedByIndex(int index);
  // The full path of each row of the list, in list order.
  const std::vector<std::string>& Levels() const { return levels_; }

  void SetControlFont(const std::shared_ptr<DFont>& font);
  DSysPathPopup* Widget() const { return box_; }

 private:
  void RebuildLevels();
  void RebuildTooltip();

  // Owned by the view's element slot.
  DSysPathPopup* box_ = nullptr;
  std::vector<std::string> levels_;
  double fontSize_ = 0.0;
};

}  // namespace Zell
