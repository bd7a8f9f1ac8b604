#pragma once
// The text field's widget: a Qt line edit that reports focus, edits, Return and Escape to the
// DTextField through a weak link, and drops typed text its formatter refuses (the text it would
// replace a selection with is what is vetted). A field that cannot be edited reads as its text, with
// no box around it. UI thread only.

#include <QLineEdit>

#include <memory>

#include "views/view/DManagedWPtr.h"

namespace Zell {

class DTextField;

class DSysTextField : public QLineEdit {
 public:
  DSysTextField();
  ~DSysTextField() override;

  void SetOwner(std::shared_ptr<DTextField> owner) { owner_.SetTo(std::move(owner)); }
  // The text set without any signal: a text put in by the view is no edit.
  void SetTextQuietly(const QString& text);
  // The field's frame around the current text on one line.
  QSize MeasuredSize();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void OnTextEdited();
  // The box and the text cursor while the field can be edited, neither while it cannot.
  void ShowEditable();

  DManagedWPtr<DTextField> owner_;
};

}  // namespace Zell
