#include "inspector/timecode/DSysTimeCodeEntryField.h"

#include "core/object/DCreate.h"
#include "media/time/MoxTimeCode.h"
#include "inspector/timecode/TimeCodeField.h"

namespace Tavrel {

DSysTimeCodeEntryField::DSysTimeCodeEntryField() = default;

DSysTimeCodeEntryField::~DSysTimeCodeEntryField() { owner_.Dispose(); }

void DSysTimeCodeEntryField::ValueChanged(const TimeCodeEntryValue& value) {
  auto owner = owner_.Lock();
  if (!owner) return;
  // A new object, so that the field's observers hear of the edit.
  auto timeCode = Zell::DCreate<MoxTimeCode>();
  timeCode->SetTimeCode(value.ToTimeCode());
  owner->timeCode_ = timeCode;
}

}  // namespace Tavrel
