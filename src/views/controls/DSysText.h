#pragma once
// The label's widget: a Qt label of plain text (markup in a file name shows as typed) that can cut
// a text too long for it in the middle, and sends its mouse presses to the DStaticText through a
// weak link. UI thread only.

#include <QLabel>

#include <memory>

#include "views/view/DManagedWPtr.h"

namespace Zell {

class DStaticText;

class DSysText : public QLabel {
 public:
  DSysText();
  ~DSysText() override;

  void SetOwner(std::shared_ptr<DStaticText> owner) { owner_.SetTo(std::move(owner)); }
  // A text wider than the label is shown with its middle replaced by an ellipsis.
  void SetElideMiddle(bool elide);
  bool ElidesMiddle() const { return elideMiddle_; }
  // The text as painted at the current width.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  DManagedWPtr<DStaticText> owner_;
  bool elideMiddle_ = false;
};

}  // namespace Zell
