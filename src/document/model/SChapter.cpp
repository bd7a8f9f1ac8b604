#include "document/model/SChapter.h"

#include "core/object/DCreate.h"
#include "core/util/SystemInfo.h"

SChapter::SChapter() = default;

SChapter::~SChapter() = default;

const std::string& SChapter::ModelTypeName() const {
  static const std::string name = "Chapter";
  return name;
}

void SChapter::Init() {
  Zell::DModelObject::Init();
  uuid = Zell::CreateUUID();
  timeCode = Zell::DCreate<MoxTimeCode>();
}

void SChapter::DidChangeProperty(const Zell::DProperty& property) {
  Zell::DModelObject::DidChangeProperty(property);
  if (&property == &timeCode) {
    TimeFromTimeCode();
  } else if (&property == &time) {
    TimeCodeFromTime();
  }
}

void SChapter::TimeFromTimeCode() {
  auto code = timeCode();
  if (!code) return;
  // A time code value is its own time scale: its time is in its own units.
  const Quillmarsh::Mox::CTimeCode value = code->GetTimeCode();
  // The time code carries the video's start (the base); the time counts from the movie's start.
  time = value.ToTicks(value.GetTime() - timeCodeBase_);
}

void SChapter::TimeCodeFromTime() {
  auto code = timeCode();
  if (!code) return;
  Quillmarsh::Mox::CTimeCode value = code->GetTimeCode();
  if (value.GetDuration() <= 0) return;
  // The frame that holds the time: whole frames, truncated toward zero.
  value.FromFrames((value.FromTicks(time()) + timeCodeBase_) / value.GetDuration());
  // The same object keeps the new value, so "TimeCode" itself does not change.
  code->SetTimeCode(value);
}
