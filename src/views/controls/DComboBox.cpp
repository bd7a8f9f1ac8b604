#include "views/controls/DComboBox.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

#include "app/application/DApp.h"
#include "app/application/QStringConversion.h"
#include "app/resources/DAppResources.h"
#include "views/controls/ComboControlLook.h"
#include "views/controls/DSysComboBox.h"
#include "views/controls/TextControlLook.h"
#include "views/images/DImageSet.h"

namespace Zell {

DComboBox::DComboBox() = default;

DComboBox::~DComboBox() = default;

void DComboBox::Init() {
  DComboBoxXp::Init();
  defaultCursor_ = std::string("Hand");
  box_ = new DSysComboBox;
  box_->SetOwner(As<DComboBox>());
  SetElement(box_);
  numberOfVisibleItems_ = box_->maxVisibleItems();
  SetControlFont(ComboControlFont(controlSize_()));
  ShowText();
}

void DComboBox::SetControlFont(const std::shared_ptr<DFont>& font) {
  fontSize_ = ApplyComboFont(box_, font);
  CalculateMinMax();
  RebuildTooltip();
}

void DComboBox::ShowText() {
  if (!box_) return;
  const bool multiple = text_.MultipleValues();
  // A keystroke's commit leaves the typing as it is: the formatted value would replace the text under
  // the caret, and the next keystroke would go into it.
  if (multiple || !committingKeystroke_) {
    const QString shown = ToQString(multiple ? multipleValuesText_() : FormattedText());
    // Unchanged text stays untouched, and the caret where it is.
    if (box_->currentText() != shown) box_->setEditText(shown);
  }
  SetTextColor(box_->lineEdit(), multiple ? kMultipleValuesColor : DColor());
}

void DComboBox::ShowMatchingSuggestion() {
  if (!box_) return;
  const auto items = content_();
  const auto match = std::find_if(items.begin(), items.end(), [this](const std::shared_ptr<DObject>& item) {
    return item && item->AsStringForKeyPath(kItemTitle) == text_();
  });
  const QSignalBlocker blocker(box_);
  box_->setCurrentIndex(match == items.end() ? -1 : static_cast<int>(match - items.begin()));
  // Moving the row puts its title in the box; the box keeps showing the value.
  ShowText();
}

void DComboBox::CommitAsNotEditing(const std::string& text) {
  auto self = Sharable();
  const bool editing = userIsEditingText_();
  userIsEditingText_ = false;
  SetUnformattedText(text);
  userIsEditingText_ = editing;
}

void DComboBox::EditingBegan() { userIsEditingText_ = true; }

void DComboBox::EditingEnded(const std::string& typed) {
  auto self = Sharable();
  userIsEditingText_ = false;
  if (!(text_.MultipleValues() && typed == multipleValuesText_())) SetUnformattedText(typed);
  ShowText();
}

void DComboBox::CommitTyped(const std::string& typed) {
  if (text_.MultipleValues() && typed == multipleValuesText_()) return;
  CommitAsNotEditing(typed);
}

void DComboBox::TextTyped(const std::string& typed) {
  if (!keystrokeUpdate_() || (text_.MultipleValues() && typed == multipleValuesText_())) return;
  auto self = Sharable();
  committingKeystroke_ = true;
  CommitAsNotEditing(typed);
  committingKeystroke_ = false;
}

void DComboBox::RevertToRawText() {
  if (!box_) return;
  box_->setEditText(ToQString(text_.MultipleValues() ? multipleValuesText_() : text_()));
}

void DComboBox::SuggestionChosen(const std::string& title, bool fromOpenList) {
  if (fromOpenList) {
    CommitAsNotEditing(title);
  } else {
    SetUnformattedText(title);
  }
}

void DComboBox::DidChangeProperty(const DProperty& property) {
  DComboBoxXp::DidChangeProperty(property);
  if (!box_) return;
  if (&property == &imageName_) {
    auto resources = DAppRes();
    imageSet_ = DCast<DImageSet>(resources ? resources->FindImageSetByName(imageName_()) : nullptr);
    CalculateMinMax();
  } else if (&property == &content_) {
    {
      const QSignalBlocker blocker(box_);
      box_->clear();
      for (const auto& item : content_()) {
        box_->addItem(ToQString(item ? item->AsStringForKeyPath(kItemTitle) : std::string()));
      }
    }
    ShowMatchingSuggestion();
  } else if (&property == &numberOfVisibleItems_) {
    box_->setMaxVisibleItems(std::max(numberOfVisibleItems_(), 1));
  } else if (&property == &text_) {
    ShowText();
  } else if (&property == &controlSize_) {
    SetControlFont(ComboControlFont(controlSize_()));
  } else if (&property == &enabled_) {
    box_->setEnabled(enabled_());
  }
  if (&property == &text_ || &property == &controlSize_ || &property == &frame_ || &property == &tooltip_) {
    RebuildTooltip();
  }
}

void DComboBox::RebuildTooltip() {
  if (box_) box_->setToolTip(AutomaticTooltip(box_->font(), text_(), frame_().size.width, tooltip_()));
}

bool DComboBox::DoMinMaxCalculation() {
  if (imageSet_) return SetMinMaxFromImageSet(imageSet_);
  return StoreComboSizes(*this, box_, 2.0 * fontSize_ - 2.0);
}

}  // namespace Zell
