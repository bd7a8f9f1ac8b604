#pragma once
// The time code field's widget: the entry control with a weak link back to its field. A user's edit
// becomes a new time code object in the field's "TimeCode"; a widget that outlives its field
// ignores further edits. UI thread only.

#include <memory>

#include "inspector/timecode/TimeCodeEntry.h"
#include "views/view/DManagedWPtr.h"

namespace Tavrel {

class TimeCodeField;

class DSysTimeCodeEntryField : public TimeCodeEntry {
 public:
  DSysTimeCodeEntryField();
  ~DSysTimeCodeEntryField() override;

  void SetOwner(std::shared_ptr<TimeCodeField> owner) { owner_.SetTo(std::move(owner)); }
  std::shared_ptr<TimeCodeField> Owner() const { return owner_.Lock(); }

 protected:
  void ValueChanged(const TimeCodeEntryValue& value) override;

 private:
  Zell::DManagedWPtr<TimeCodeField> owner_;
};

}  // namespace Tavrel
