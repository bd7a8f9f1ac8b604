#include "views/controls/DSysComboBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "app/application/QStringConversion.h"
#include "views/controls/DComboBox.h"
#include "views/view/DViewQtEventProxy.h"

namespace Zell {

DSysComboBox::DSysComboBox() {
  setEditable(true);
  // Typed text is the value; it never becomes a new item of the list.
  setInsertPolicy(QComboBox::NoInsert);
  connect(this, &QComboBox::activated, this, [this](int index) { OnActivated(index); });
  // Only the user's edits, not the text the control is given.
  connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    DViewQtEventProxy::EventScope scope(this);
    if (auto owner = owner_.Lock()) owner->TextTyped(FromQString(text));
  });
}

DSysComboBox::~DSysComboBox() = default;

void DSysComboBox::hidePopup() {
  // Qt reports the choice (activated) right after closing the list, inside the same call.
  closingList_ = true;
  QComboBox::hidePopup();
}

void DSysComboBox::OnActivated(int index) {
  const bool fromList = closingList_;
  closingList_ = false;
  DViewQtEventProxy::EventScope scope(this);
  if (auto owner = owner_.Lock()) owner->SuggestionChosen(FromQString(itemText(index)), fromList);
}

void DSysComboBox::focusInEvent(QFocusEvent* event) {
  if (event->reason() != Qt::PopupFocusReason) {
    if (auto owner = owner_.Lock()) owner->EditingBegan();
  }
  QComboBox::focusInEvent(event);
}

void DSysComboBox::focusOutEvent(QFocusEvent* event) {
  // The control's own list takes the focus while it is open; editing goes on.
  if (event->reason() != Qt::PopupFocusReason) {
    DViewQtEventProxy::EventScope scope(this);
    if (auto owner = owner_.Lock()) owner->EditingEnded(FromQString(currentText()));
  }
  QComboBox::focusOutEvent(event);
}

void DSysComboBox::keyPressEvent(QKeyEvent* event) {
  closingList_ = false;
  {
    DViewQtEventProxy::EventScope scope(this);
    auto owner = owner_.Lock();
    if (owner && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
      owner->CommitTyped(FromQString(currentText()));
    } else if (owner && event->key() == Qt::Key_Escape) {
      owner->RevertToRawText();
    }
  }
  QComboBox::keyPressEvent(event);
}

}  // namespace Zell
