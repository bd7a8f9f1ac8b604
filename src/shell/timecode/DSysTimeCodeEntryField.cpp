/*
 * Turns an edited entry value into a time code and puts it on the owning field.
 */
#include "shell/timecode/DSysTimeCodeEntryField.h"

#include "core/object/DCreate.h"
#include "media/time/MoxTimeCode.h"
#include "mox/time/CTimeCode.h"
#include "shell/timecode/TimeCodeField.h"

namespace Tavrel {

DSysTimeCodeEntryField::DSysTimeCodeEntryField() = default;

DSysTimeCodeEntryField::~DSysTimeCodeEntryField() { owner_.Dispose(); }

void DSysTimeCodeEntryField::ValueChanged(const TimeCodeEntryValue& value) {
  // An edit that arrives when the owner is gone is dropped.
  auto owner = owner_.Lock();
  if (!owner) return;
  Quillmarsh::Mox::CTimeCode code(value.timeScale, value.frameDuration, value.modulus, value.dropFrame);
  code.FromFrames(value.totalFrames);
  // A new object, so that the field's observers hear of the edit.
  auto timeCode = Zell::DCreate<MoxTimeCode>();
  // Filled before it is assigned, so observers never see an empty time code.
  timeCode->SetTimeCode(code);
  owner->timeCode_ = timeCode;
}

}  // namespace Tavrel
