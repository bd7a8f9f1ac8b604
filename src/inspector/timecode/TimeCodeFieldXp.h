#pragma once
// The portable half of the time code field ("TimeCodeField" in a view template): the time code it
// shows and edits, held as a MoxTimeCode in "TimeCode" so that a template can bind it to any time
// code of the model; every edit replaces the object. "Minimum" and "Maximum" are declared for
// templates and not used; "Source" is free text for the description. UI thread only.

#include <string>

#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "media/time/MoxTimeCode.h"
#include "views/view/DBaseView.h"

namespace Tavrel {

class TimeCodeFieldXp : public Zell::DBaseView {
 public:
  static constexpr const char* kTimeCode = "TimeCode";
  static constexpr const char* kMinimum = "Minimum";
  static constexpr const char* kMaximum = "Maximum";
  static constexpr const char* kSource = "Source";
  static constexpr const char* kEnabled = "Enabled";

  static const char* StaticType() { return "TimeCodeField"; }
  std::string Type() const override { return StaticType(); }

  // A readable account of the time code: its text, source, kind, scale, rate, frame duration,
  // frame count and whole seconds.
  virtual std::string GetHumanReadableDescription() = 0;

  Zell::DPropertyObjectT<MoxTimeCode> timeCode_{this, kTimeCode};
  Zell::DPropertyObjectT<MoxTimeCode> minimum_{this, kMinimum};
  Zell::DPropertyObjectT<MoxTimeCode> maximum_{this, kMaximum};
  Zell::DPropertyT<std::string> source_{this, kSource};
  // A field that cannot be edited shows its time code as text (the inspector's inspect mode).
  Zell::DPropertyT<bool> enabled_{this, kEnabled, true};
};

}  // namespace Tavrel
