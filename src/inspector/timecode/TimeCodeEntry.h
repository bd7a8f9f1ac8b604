#pragma once
// The time code entry control: a one-line box that shows one time code as "HH:MM:SS:FF" (";" before
// the frames of a drop-frame code) and takes a typed one, committed by Return or by leaving the box
// and thrown away by Escape. It holds the five values of a time code; a typed text changes only its
// frame count, keeping the code's rate and kind. It reports a value only for a user's edit that
// changed it, never for one set by the program. UI thread only.

#include <QLineEdit>
#include <QString>

#include <cstdint>

#include "mox/time/CTimeCode.h"

namespace Tavrel {

// One time code as the control holds it.
struct TimeCodeEntryValue {
  std::int64_t timeScale = 30;     // units per second
  std::int64_t frameDuration = 1;  // units per frame
  std::int32_t modulus = 30;       // frames per second the code counts
  bool dropFrame = false;
  std::int32_t totalFrames = 0;

  // The library's time code of these values, and the values of one (a frame count beyond 32 bits
  // is clamped).
  Quillmarsh::Mox::CTimeCode ToTimeCode() const;
  static TimeCodeEntryValue FromTimeCode(const Quillmarsh::Mox::CTimeCode& code);

  friend bool operator==(const TimeCodeEntryValue& a, const TimeCodeEntryValue& b) {
    return a.timeScale == b.timeScale && a.frameDuration == b.frameDuration && a.modulus == b.modulus &&
           a.dropFrame == b.dropFrame && a.totalFrames == b.totalFrames;
  }
  friend bool operator!=(const TimeCodeEntryValue& a, const TimeCodeEntryValue& b) { return !(a == b); }
};

class TimeCodeEntry : public QLineEdit {
 public:
  TimeCodeEntry();
  ~TimeCodeEntry() override;

  // Shows the value; raises no change.
  void SetValue(const TimeCodeEntryValue& value);
  const TimeCodeEntryValue& Value() const { return value_; }
  // The value's text.
  static QString TextFor(const TimeCodeEntryValue& value);
  // The typed text as the value's new frame count: true and ValueChanged when it differs from the
  // value; text that is no time code of the value's rate shows the value again.
  bool CommitText();
  // The box shows the value again.
  void RevertText();

 protected:
  // A user's edit has given the control this new value (already its value).
  virtual void ValueChanged(const TimeCodeEntryValue& value);

  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  TimeCodeEntryValue value_;
};

}  // namespace Tavrel
