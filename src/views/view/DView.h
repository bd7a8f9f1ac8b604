#pragma once
// The plain view ("View" in a view template): a panel holding its child views, painting its
// background picture, its named background drawing and its border behind them, and reporting files
// dropped on it through "Drop" (the paths from GetDropFiles while the drop is delivered). UI thread
// only.

#include <memory>
#include <string>

#include "views/view/DViewXp.h"

namespace Zell {

class DDrawing;
class DViewCanvas;

class DView : public DViewXp {
 public:
  DView();
  ~DView() override;

  // The view's Init, the "Arrow" cursor, then the panel.
  void Init() override;
  void DidChangeProperty(const DProperty& property) override;

  DViewCanvas* Canvas() const { return canvas_; }
  const std::shared_ptr<DDrawing>& ShownDrawing() const { return shownDrawing_; }
  const std::shared_ptr<DDrawing>& Border() const { return border_; }

 private:
  // The set's up picture as background, and the set's fixed size as the view's; nothing for an
  // unknown set.
  void SetImage(const std::string& name);
  // A new drawing of the named kind replaces the shown one; an unknown name shows none.
  void RebuildBackgroundDrawing();
  // One border, rebuilt in place at each change of its thickness or colour.
  void RebuildBorderDrawing();

  // Owned by the view's element slot.
  DViewCanvas* canvas_ = nullptr;
  std::shared_ptr<DDrawing> shownDrawing_;
  std::shared_ptr<DDrawing> border_;
};

}  // namespace Zell
