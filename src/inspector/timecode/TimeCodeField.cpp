/*
 * Ties the field's properties to its time code widget, in both directions. Init makes the widget;
 * from then on DidChangeProperty passes changes of size, time code and enabled state to it. A
 * user's edit comes back as a new object in timeCode_, and showing that object raises no further
 * edit because SetValue reports nothing. The size limits are worked out from the widget's own
 * measurements.
 */
#include "inspector/timecode/TimeCodeField.h"

#include <string>

#include "core/values/Convert.h"
#include "inspector/timecode/DSysTimeCodeEntryField.h"
#include "views/controls/TextControlLook.h"
#include "views/fonts/DFont.h"
#include "views/fonts/DFontManager.h"

namespace Tavrel {

namespace {

struct FixedSize {
  int width;
  int height;
};

// The widget's fixed size for a control size text; false for a text that names none.
bool FixedSizeFor(const std::string& controlSize, FixedSize& size) {
  if (controlSize == "Normal") {
    size = {90, 22};
  } else if (controlSize == "Small") {
    size = {80, 20};
  } else if (controlSize == "Mini") {
    size = {70, 18};
  } else {
    // The size is left untouched here, and the caller then keeps whatever fixed size the widget
    // had.
    return false;
  }
  return true;
}

}  // namespace

TimeCodeField::TimeCodeField() = default;

TimeCodeField::~TimeCodeField() = default;

void TimeCodeField::Init() {
  TimeCodeFieldXp::Init();
  entry_ = new DSysTimeCodeEntryField;
  // A field that cannot be edited reads as text, not as an empty box.
  entry_->setStyleSheet(
      QStringLiteral("QLineEdit { color: black; border: 1px solid lightgray; }"
                     " QLineEdit:disabled { color: black; border: 1px solid transparent; background: transparent; }"));
  SetElement(entry_);
  entry_->SetOwner(As<TimeCodeField>());
  // A change of the enabled state before the widget existed was passed over, so the present state
  // is applied now.
  entry_->setEnabled(enabled_());
  CalculateMinMax();
}

void TimeCodeField::DidChangeProperty(const Zell::DProperty& property) {
  TimeCodeFieldXp::DidChangeProperty(property);
  // A property can change before Init has made the widget; the base still hears of it, but there
  // is nothing to update.
  if (!entry_) return;
  // Properties are told apart by address, so the reference must be to the member itself and not to
  // a copy.
  if (&property == &controlSize_) {
    ApplyControlSize();
  } else if (&property == &timeCode_) {
    ShowTimeCode();
  } else if (&property == &enabled_) {
    entry_->setEnabled(enabled_());
  }
}

void TimeCodeField::ApplyControlSize() {
  const std::string sizeName = controlSize_();
  // The font and the fixed size are set before the limits are worked out, because the measurement
  // at the end depends on both.
  if (auto fonts = Zell::DFonts()) {
    SetTextFont(entry_, fonts->ControlFont(Zell::types::convert<Zell::DControlSize>(sizeName)));
  }
  FixedSize size{};
  // The limits are recalculated even for a name without a fixed size, since the font may have
  // changed.
  if (FixedSizeFor(sizeName, size)) entry_->setFixedSize(size.width, size.height);
  DoMinMaxCalculation();
}

void TimeCodeField::ShowTimeCode() {
  // An empty time code leaves the box as it is.
  auto object = timeCode_();
  if (!object) return;
  entry_->SetValue(TimeCodeEntryValue::FromTimeCode(object->GetTimeCode()));
}

bool TimeCodeField::DoMinMaxCalculation() {
  if (!entry_) return false;
  // The widget's own height within its limits, as it would measure itself with room to spare.
  entry_->ensurePolished();
  // The style sheet has been applied by now, so the hint takes it into account. A fixed size makes
  // minimum and maximum equal, so "Small" gives a height of 20 whatever the hint says.
  const QSize wanted = entry_->sizeHint().expandedTo(entry_->minimumSize()).boundedTo(entry_->maximumSize());
  const double height = wanted.height();
  const Zell::DSize minimum(minWidth_(), height);
  Zell::DSize maximum = calculatedMaxSize_();
  // The maximum width is carried over from the present limits; a height of 0 leaves the maximum
  // height as it was too.
  if (height > 0) maximum.height = height;
  // Unchanged limits are not assigned again, and the result tells the caller whether anything
  // moved.
  if (minimum == calculatedMinSize_() && maximum == calculatedMaxSize_()) return false;
  calculatedMinSize_ = minimum;
  calculatedMaxSize_ = maximum;
  return true;
}

// Builds a multi-line text of the time code's parts and its source; without a time code the text
// is empty.
std::string TimeCodeField::GetHumanReadableDescription() {
  auto object = timeCode_();
  if (!object) return std::string();
  const Quillmarsh::Mox::CTimeCode code = object->GetTimeCode();
  const long long scale = code.GetTimeScale();
  // Seconds are the time divided by the scale, so a scale of 0 is replaced by 1 for the division,
  // while the "Scale" line still prints 0.
  const long long divisor = scale == 0 ? 1 : scale;
  std::string text = "<QMTimeCode>\n\n\tValue: ";
  text += code.ToString(nullptr, ';');
  text += "\n\tSource: " + source_();
  text += "\n\tDrop-Frame: ";
  text += code.IsDropFrame() ? "Yes" : "No";
  text += "\n\tScale: " + std::to_string(scale) + "\n\n";
  text += "\tModulus: " + std::to_string(code.GetModulus()) + "\n\n";
  text += "\tDuration: " + std::to_string(code.GetDuration()) + "\n\n";
  text += "\tTotal Frame Count: " + std::to_string(code.GetTotalFrames()) + "\n";
  text += "\tTotal Seconds:" + std::to_string(code.GetTime() / divisor) + "\n\n";
  return text;
}

}  // namespace Tavrel
