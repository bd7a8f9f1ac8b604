#include "views/controls/DStaticText.h"

#include <algorithm>
#include <cmath>

#include "app/application/QStringConversion.h"
#include "views/controls/DSysText.h"
#include "views/controls/TextControlLook.h"

namespace Zell {

DStaticText::DStaticText() = default;

DStaticText::~DStaticText() = default;

void DStaticText::Init() {
  DStaticTextXp::Init();
  label_ = new DSysText;
  label_->SetOwner(As<DStaticText>());
  SetTextFont(label_, CreateFont());
  SetElement(label_);
  CalculateMinMax();
}

void DStaticText::ShowText() {
  if (text_.MultipleValues()) {
    label_->setText(ToQString(multipleValuesText_()));
    SetTextColor(label_, kMultipleValuesColor);
  } else {
    label_->setText(ToQString(FormattedText()));
    SetTextColor(label_, fontColor_());
  }
}

void DStaticText::DidChangeProperty(const DProperty& property) {
  DStaticTextXp::DidChangeProperty(property);
  if (!label_) return;
  if (&property == &text_) {
    ShowText();
    CalculateMinMax();
  } else if (&property == &wrap_) {
    label_->setWordWrap(wrap_());
    CalculateMinMax();
  } else if (&property == &truncateStyle_) {
    label_->SetElideMiddle(truncateStyle_() == kMiddle);
    CalculateMinMax();
  } else if (&property == &justification_) {
    label_->setAlignment(TextAlignmentForJustification(justification_()) | Qt::AlignVCenter);
  } else if (&property == &controlSize_ || &property == &font_) {
    // Through CreateFont for both: a named font stays when the size is inherited afterwards.
    SetTextFont(label_, CreateFont());
    CalculateMinMax();
  } else if (&property == &fontColor_) {
    if (!text_.MultipleValues()) SetTextColor(label_, fontColor_());
  }
  if (&property == &text_ || &property == &font_ || &property == &controlSize_ || &property == &wrap_ ||
      &property == &truncateStyle_ || &property == &frame_ || &property == &tooltip_) {
    RebuildTooltip();
  }
}

void DStaticText::RebuildTooltip() {
  // The text as shown, through its formatter: a value too wide for the label shows whole on hover.
  label_->setToolTip(AutomaticTooltip(label_->font(), FormattedText(), frame_().size.width, tooltip_()));
}

bool DStaticText::DoMinMaxCalculation() {
  if (!label_) return false;
  label_->ensurePolished();
  QSize size = label_->sizeHint();
  if (wrap_()) {
    // Wrapping within the view's maximum width; an unbounded one keeps every line whole.
    const double limit = maxWidth_();
    label_->setWordWrap(false);
    const QSize whole = label_->sizeHint();
    label_->setWordWrap(true);
    if (limit >= kUnbounded || whole.width() <= limit) {
      size = whole;
    } else {
      const int width = static_cast<int>(std::floor(limit));
      size = QSize(width, label_->heightForWidth(width));
    }
  }
  const double width = truncateStyle_().empty() ? size.width() : 0.0;
  const double height = size.height();
  DSize maximum = calculatedMaxSize_();
  if (height > 0.0) maximum.height = height;
  return StoreMeasuredSizes(DSize(width, height), maximum);
}

}  // namespace Zell
