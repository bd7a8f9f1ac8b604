#include "views/controls/DPopup.h"

#include <QListView>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include "app/application/DApp.h"
#include "app/application/QStringConversion.h"
#include "app/resources/DAppResources.h"
#include "core/values/DControlSize.h"
#include "views/controls/ComboControlLook.h"
#include "views/controls/DSysPopup.h"
#include "views/controls/TextControlLook.h"
#include "views/fonts/DFont.h"
#include "views/images/DImageSet.h"

namespace Zell {

DPopup::DPopup() = default;

DPopup::~DPopup() = default;

void DPopup::Init() {
  DPopupXp::Init();
  defaultCursor_ = std::string("Hand");
  box_ = new DSysPopup;
  box_->SetOwner(As<DPopup>());
  SetElement(box_);
  box_->setEnabled(enabled_());
  SetControlFont(ComboControlFont(controlSize_()));
}

void DPopup::SetControlFont(const std::shared_ptr<DFont>& font) {
  fontSize_ = ApplyComboFont(box_, font);
  CalculateMinMax();
  RebuildTooltip();
}

void DPopup::RebuildMenuFromContent() {
  if (!box_) return;
  const QSignalBlocker blocker(box_);
  box_->clear();
  auto* model = qobject_cast<QStandardItemModel*>(box_->model());
  if (IsPullDown()) {
    // Never shown in the open list; the closed box shows it while it is the current row.
    box_->addItem(ToQString(title_()));
    if (model) model->item(0)->setEnabled(false);
    if (auto* list = qobject_cast<QListView*>(box_->view())) list->setRowHidden(0, true);
  }
  for (const auto& item : content_()) {
    if (IsSeparator(item)) {
      box_->insertSeparator(box_->count());
      continue;
    }
    box_->addItem(ToQString(item ? item->AsStringForKeyPath(kItemTitle) : std::string()));
    if (!IsEnabledItem(item) && model) model->item(box_->count() - 1)->setEnabled(false);
  }
  ShowSelection();
}

void DPopup::ShowSelection() {
  if (!box_) return;
  const QSignalBlocker blocker(box_);
  if (IsPullDown()) {
    box_->setCurrentIndex(box_->count() > 0 ? 0 : -1);
    return;
  }
  auto chosen = selectedObject_.Get();
  if (!chosen) {
    box_->setCurrentIndex(-1);
    return;
  }
  const auto items = content_();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == chosen) {
      box_->setCurrentIndex(WidgetIndex(static_cast<int>(i)));
      return;
    }
  }
  // An object that is not among the items leaves the box without a choice.
  box_->setCurrentIndex(-1);
}

void DPopup::SetSelectedIndex(int index) {
  if (IsPullDown()) {
    if (index <= 0) return;
    auto self = Sharable();
    DPopupXp::SetSelectedIndex(index - 1);
    ShowSelection();
    return;
  }
  DPopupXp::SetSelectedIndex(index);
}

void DPopup::DidChangeProperty(const DProperty& property) {
  DPopupXp::DidChangeProperty(property);
  if (!box_) return;
  if (&property == &imageName_) {
    auto resources = DAppRes();
    imageSet_ = DCast<DImageSet>(resources ? resources->FindImageSetByName(imageName_()) : nullptr);
    CalculateMinMax();
  } else if (&property == &selectedObject_) {
    ShowSelection();
  } else if (&property == &enabled_) {
    box_->setEnabled(enabled_());
  } else if (&property == &border_) {
    ApplyComboBorder(box_, border_());
  } else if (&property == &controlSize_) {
    SetControlFont(ComboControlFont(controlSize_()));
  } else if (&property == &title_ || &property == &look_) {
    RebuildMenuFromContent();
  } else if (&property == &value_) {
    if (!value_.Populated()) ShowSelection();
  }
  if (&property == &value_ || &property == &controlSize_ || &property == &frame_ || &property == &tooltip_) {
    RebuildTooltip();
  }
}

void DPopup::RebuildTooltip() {
  if (box_) box_->setToolTip(AutomaticTooltip(box_->font(), value_(), frame_().size.width, tooltip_()));
}

bool DPopup::DoMinMaxCalculation() {
  if (imageSet_) return SetMinMaxFromImageSet(imageSet_);
  return StoreComboSizes(*this, box_, 2.0 * fontSize_ - 4.0);
}

}  // namespace Zell
