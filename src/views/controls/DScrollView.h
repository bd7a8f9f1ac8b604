#pragma once
// The scroll view ("ScrollView" in a view template): a Qt scroll area without a frame whose scrolled
// widget is a canvas holding the document view's widget at its origin. The document view is as
// large as its minimum and at least as large as the visible area; the canvas follows it, so the
// scroll bars show how much of it is out of sight. The bars keep Qt's own policy until one of the
// three scroll-bar properties is set. UI thread only.

#include <memory>

#include "views/controls/DScrollViewXp.h"

class QScrollArea;
class QWidget;

namespace Zell {

class DScrollView : public DScrollViewXp {
 public:
  DScrollView();
  ~DScrollView() override;

  // The portable Init, then the scroll area, its canvas with the document view's widget, the
  // watch on the visible area and on the document view's minimum, and the first size.
  void Init() override;
  void DidChangeProperty(const DProperty& property) override;

  // The document view's frame and the canvas: the document view's minimum, grown to the visible
  // area; then the document view is laid out.
  void RecalculateSize();

  QScrollArea* Widget() const { return scroller_; }
  QWidget* Canvas() const { return canvas_; }

 private:
  void ApplyScrollbars();

  // Owned by the view's element slot.
  QScrollArea* scroller_ = nullptr;
  // Owned by the scroll area.
  QWidget* canvas_ = nullptr;
};

}  // namespace Zell
