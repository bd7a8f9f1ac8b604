/*
 * Keeps a time code value and the text of a line edit in step. SetValue and RevertText go from
 * value to text; CommitText goes from text to value through the library's parser and reports a
 * change last. Leaving the box after Return commits again, but then the value is equal and nothing
 * is reported.
 */
#include "inspector/timecode/TimeCodeEntry.h"

#include <QKeyEvent>

#include <algorithm>
#include <limits>
#include <string>

namespace Tavrel {

Quillmarsh::Mox::CTimeCode TimeCodeEntryValue::ToTimeCode() const {
  Quillmarsh::Mox::CTimeCode code(timeScale, frameDuration, modulus, dropFrame);
  code.FromFrames(totalFrames);
  return code;
}

TimeCodeEntryValue TimeCodeEntryValue::FromTimeCode(const Quillmarsh::Mox::CTimeCode& code) {
  TimeCodeEntryValue value;
  value.timeScale = code.GetTimeScale();
  value.frameDuration = code.GetDuration();
  value.modulus = code.GetModulus();
  value.dropFrame = code.IsDropFrame();
  // The clamp works in 64 bits before the cast: 3000000000 frames become 2147483647 instead of
  // wrapping to a negative count.
  value.totalFrames = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      code.GetTotalFrames(), std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  return value;
}

TimeCodeEntry::TimeCodeEntry() { setText(TextFor(value_)); }

TimeCodeEntry::~TimeCodeEntry() = default;

QString TimeCodeEntry::TextFor(const TimeCodeEntryValue& value) {
  return QString::fromLatin1(value.ToTimeCode().ToString(nullptr, ';'));
}

void TimeCodeEntry::SetValue(const TimeCodeEntryValue& value) {
  value_ = value;
  RevertText();
}

void TimeCodeEntry::RevertText() {
  const QString shown = TextFor(value_);
  // setText moves the cursor, drops the selection and clears the undo history, so it is skipped
  // when the text is already right.
  if (text() != shown) setText(shown);
}

bool TimeCodeEntry::CommitText() {
  std::string typed = text().trimmed().toStdString();
  // The separator before the frames decides drop-frame counting when the text is read; the code's
  // kind is not the user's to change here, so it is made the code's own before reading.
  const std::size_t last = typed.find_last_of(":;.,");
  // For a code without drop-frame counting, "01:00:00;12" is read as "01:00:00:12"; text without a
  // separator is left alone.
  if (last != std::string::npos) typed[last] = value_.dropFrame ? ';' : ':';
  // Starting from the present value gives the parser its rate, modulus and kind.
  Quillmarsh::Mox::CTimeCode code = value_.ToTimeCode();
  if (code.FromString(typed.c_str()) != Quillmarsh::Mox::kOK) {
    RevertText();
    return false;
  }
  TimeCodeEntryValue edited = value_;
  edited.totalFrames = TimeCodeEntryValue::FromTimeCode(code).totalFrames;
  if (edited == value_) {
    // The same count may have been typed in another form, such as with spaces around it, so the
    // text is still put back.
    RevertText();
    return false;
  }
  // Value and text are both up to date before the call, so an override can read Value() or call
  // SetValue.
  value_ = edited;
  RevertText();
  ValueChanged(value_);
  return true;
}

void TimeCodeEntry::ValueChanged(const TimeCodeEntryValue&) {}

void TimeCodeEntry::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The accepted key does not travel on to a parent, so Return here does not also press a
      // dialog's default button; Escape below likewise does not close the dialog.
      CommitText();
      event->accept();
      return;
    case Qt::Key_Escape:
      RevertText();
      event->accept();
      return;
    default: QLineEdit::keyPressEvent(event);
  }
}

void TimeCodeEntry::focusOutEvent(QFocusEvent* event) {
  // The commit comes first because the base class may emit editingFinished, whose listeners should
  // find the new value.
  CommitText();
  QLineEdit::focusOutEvent(event);
}

}  // namespace Tavrel
