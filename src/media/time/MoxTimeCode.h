#pragma once
// One time code travelling through the object model as an immutable value: whoever has a new time
// code makes a new object, sets its value once and assigns the object to a property, whose observers
// then hear of it. Changing the value of a stored object notifies nobody. UI thread only.

#include "core/object/DObject.h"
#include "mox/time/CTimeCode.h"

class MoxTimeCode : public Zell::DObject {
 public:
  MoxTimeCode() = default;
  ~MoxTimeCode() override = default;

  Quillmarsh::Mox::CTimeCode GetTimeCode() const { return timeCode_; }
  // Replaces the value by a copy, without notification.
  void SetTimeCode(const Quillmarsh::Mox::CTimeCode& timeCode) { timeCode_ = timeCode; }

 private:
  Quillmarsh::Mox::CTimeCode timeCode_;
};
