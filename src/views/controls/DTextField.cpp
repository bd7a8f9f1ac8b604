#include "views/controls/DTextField.h"

#include "app/application/QStringConversion.h"
#include "views/controls/DSysTextField.h"
#include "views/controls/TextControlLook.h"

namespace Zell {

DTextField::DTextField() = default;

DTextField::~DTextField() = default;

void DTextField::Init() {
  DTextFieldXp::Init();
  box_ = new DSysTextField;
  box_->SetOwner(As<DTextField>());
  SetTextFont(box_, CreateFont());
  SetElement(box_);
  box_->setEnabled(enabled_());
  CalculateMinMax();
}

void DTextField::ShowText() {
  const bool multiple = text_.MultipleValues();
  const QString shown = ToQString(multiple ? multipleValuesText_() : FormattedText());
  // Unchanged text stays untouched, so that a committed keystroke keeps the caret where it is.
  if (box_->text() != shown) box_->SetTextQuietly(shown);
  SetTextColor(box_, multiple ? kMultipleValuesColor : fontColor_());
  EditingStarted(FromQString(shown));
}

void DTextField::CommitBoxText() {
  if (!box_ || committing_) return;
  const std::string typed = FromQString(box_->text());
  if (typed == EditStartText()) return;
  if (text_.MultipleValues() && typed == multipleValuesText_()) return;
  // Writing "Text" may release the field through its bindings; it stays to the end of the commit.
  auto self = Sharable();
  committing_ = true;
  std::string corrected;
  // A refused change committed the correction; the box shows it as it shows any "Text".
  if (!UpdatedTextFromOS(typed, corrected)) ShowText();
  EditingStarted(FromQString(box_->text()));
  committing_ = false;
}

void DTextField::RevertBoxText() {
  if (box_) ShowText();
}

void DTextField::TextEdited() {
  if (keystrokeUpdate_()) CommitBoxText();
}

void DTextField::DidChangeProperty(const DProperty& property) {
  DTextFieldXp::DidChangeProperty(property);
  if (!box_) return;
  if (&property == &text_) {
    ShowText();
  } else if (&property == &justification_) {
    box_->setAlignment(TextAlignmentForJustification(justification_()) | Qt::AlignVCenter);
  } else if (&property == &font_ || &property == &controlSize_) {
    SetTextFont(box_, CreateFont());
    CalculateMinMax();
  } else if (&property == &fontColor_) {
    if (!text_.MultipleValues()) SetTextColor(box_, fontColor_());
  } else if (&property == &placeholder_) {
    box_->setPlaceholderText(ToQString(placeholder_()));
  } else if (&property == &enabled_) {
    box_->setEnabled(enabled_());
  }
  if (&property == &text_ || &property == &font_ || &property == &controlSize_ || &property == &frame_ ||
      &property == &tooltip_) {
    RebuildTooltip();
  }
}

void DTextField::RebuildTooltip() {
  box_->setToolTip(AutomaticTooltip(box_->font(), text_(), frame_().size.width, tooltip_()));
}

bool DTextField::DoMinMaxCalculation() {
  if (!box_) return false;
  const QSize size = box_->MeasuredSize();
  DSize maximum = calculatedMaxSize_();
  if (size.height() > 0) maximum.height = size.height();
  return StoreMeasuredSizes(DSize(size.width(), size.height()), maximum);
}

}  // namespace Zell
