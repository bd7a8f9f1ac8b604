#include "views/controls/DPathControl.h"

#include <QSignalBlocker>

#include "app/application/QStringConversion.h"
#include "core/util/DPath.h"
#include "views/controls/ComboControlLook.h"
#include "views/controls/DSysPathPopup.h"
#include "views/controls/TextControlLook.h"

namespace Zell {

DPathControl::DPathControl() = default;

DPathControl::~DPathControl() = default;

void DPathControl::Init() {
  DPathControlXp::Init();
  box_ = new DSysPathPopup;
  box_->SetOwner(As<DPathControl>());
  SetElement(box_);
  SetControlFont(ComboControlFont(controlSize_()));
}

void DPathControl::SetControlFont(const std::shared_ptr<DFont>& font) {
  fontSize_ = ApplyComboFont(box_, font);
  CalculateMinMax();
  RebuildTooltip();
}

void DPathControl::SelectedByIndex(int index) {
  if (index >= 0 && index < static_cast<int>(levels_.size())) PathSelected(levels_[index]);
}

void DPathControl::RebuildLevels() {
  levels_ = PathLevels(path_());
  const QSignalBlocker blocker(box_);
  box_->clear();
  for (const auto& level : levels_) box_->addItem(ToQString(DPath::Filename(level)));
  box_->setCurrentIndex(levels_.empty() ? -1 : 0);
}

void DPathControl::DidChangeProperty(const DProperty& property) {
  DPathControlXp::DidChangeProperty(property);
  if (!box_) return;
  if (&property == &path_) {
    RebuildLevels();
  } else if (&property == &controlSize_) {
    SetControlFont(ComboControlFont(controlSize_()));
  } else if (&property == &border_) {
    // Applied on every change, so that a later "Border" takes effect too.
    ApplyComboBorder(box_, border_());
  }
  if (&property == &path_ || &property == &controlSize_ || &property == &frame_ || &property == &tooltip_) {
    RebuildTooltip();
  }
}

void DPathControl::RebuildTooltip() {
  if (box_) box_->setToolTip(AutomaticTooltip(box_->font(), path_(), frame_().size.width, tooltip_()));
}

bool DPathControl::DoMinMaxCalculation() { return StoreComboSizes(*this, box_, 2.0 * fontSize_ - 4.0); }

}  // namespace Zell
