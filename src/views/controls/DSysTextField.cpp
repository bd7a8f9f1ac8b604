#include "views/controls/DSysTextField.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

#include "app/application/QStringConversion.h"
#include "views/controls/DTextField.h"
#include "views/view/DViewQtEventProxy.h"

namespace Zell {

DSysTextField::DSysTextField() {
  connect(this, &QLineEdit::textEdited, this, [this] { OnTextEdited(); });
  // The text keeps its colour when the field cannot be edited (the view sets it for every state).
  QPalette shown = palette();
  shown.setColor(QPalette::Disabled, QPalette::Base, Qt::transparent);
  setPalette(shown);
}

void DSysTextField::ShowEditable() {
  setFrame(isEnabled());
  if (isEnabled())
    setCursor(Qt::IBeamCursor);
  else
    setCursor(Qt::ArrowCursor);
}

void DSysTextField::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) ShowEditable();
}

DSysTextField::~DSysTextField() = default;

void DSysTextField::SetTextQuietly(const QString& text) {
  const QSignalBlocker blocker(this);
  setText(text);
}

QSize DSysTextField::MeasuredSize() {
  ensurePolished();
  // QLineEdit's own size hint, with the text's width in place of its fixed number of characters.
  const QFontMetrics metrics(font());
  const QMargins text = textMargins();
  const QMargins contents = contentsMargins();
  constexpr int kHorizontalMargin = 2;
  constexpr int kVerticalMargin = 1;
  const int width = metrics.horizontalAdvance(this->text()) + 2 * kHorizontalMargin + text.left() + text.right() +
                    contents.left() + contents.right();
  const int height = std::max(metrics.height(), 14) + 2 * kVerticalMargin + text.top() + text.bottom() +
                     contents.top() + contents.bottom();
  QStyleOptionFrame option;
  initStyleOption(&option);
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

void DSysTextField::OnTextEdited() {
  DViewQtEventProxy::EventScope scope(this);
  if (auto owner = owner_.Lock()) owner->TextEdited();
}

void DSysTextField::focusInEvent(QFocusEvent* event) {
  if (auto owner = owner_.Lock()) owner->EditingStarted(FromQString(text()));
  QLineEdit::focusInEvent(event);
}

void DSysTextField::focusOutEvent(QFocusEvent* event) {
  {
    DViewQtEventProxy::EventScope scope(this);
    if (auto owner = owner_.Lock()) owner->CommitBoxText();
  }
  QLineEdit::focusOutEvent(event);
}

void DSysTextField::keyPressEvent(QKeyEvent* event) {
  {
    DViewQtEventProxy::EventScope scope(this);
    auto owner = owner_.Lock();
    if (owner && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
      owner->CommitBoxText();
    } else if (owner && event->key() == Qt::Key_Escape) {
      owner->RevertBoxText();
    } else if (owner && !event->text().isEmpty() && event->text().at(0).isPrint()) {
      QString proposed = text();
      if (hasSelectedText()) {
        proposed.replace(selectionStart(), static_cast<int>(selectedText().size()), event->text());
      } else {
        proposed.insert(cursorPosition(), event->text());
      }
      if (!owner->IsPartialStringValid(FromQString(proposed))) {
        event->accept();
        return;
      }
    }
  }
  // Return and Escape go on to the window as well (default and cancel buttons).
  QLineEdit::keyPressEvent(event);
}

}  // namespace Zell
