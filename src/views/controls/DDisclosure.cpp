#include "views/controls/DDisclosure.h"

#include "views/controls/DOSDisclosure.h"

namespace Zell {
namespace {

constexpr const char* kSmall = "Small";
// The arrow's size at full scale; "Small" draws it at three quarters.
constexpr int kArrowSize = 16;

}  // namespace

DDisclosure::DDisclosure() = default;

DDisclosure::~DDisclosure() = default;

void DDisclosure::Init() {
  DDisclosureXp::Init();
  box_ = new DOSDisclosure;
  box_->SetOwner(As<DDisclosure>());
  SetElement(box_);
  box_->setEnabled(enabled_());
  RebuildWidget();
}

bool DDisclosure::Deserialize(std::shared_ptr<DXml> element) {
  DDisclosureXp::Deserialize(std::move(element));
  RebuildWidget();
  return true;
}

void DDisclosure::RebuildWidget() {
  if (!box_) return;
  // Qt has no render transform for a widget: the smaller size is an arrow drawn at 75 %.
  const int side = controlSize_() == kSmall ? kArrowSize * 3 / 4 : kArrowSize;
  box_->setIconSize(QSize(side, side));
  box_->SetExpanded(value_());
  CalculateMinMax();
}

void DDisclosure::DidChangeProperty(const DProperty& property) {
  DDisclosureXp::DidChangeProperty(property);
  if (!box_) return;
  if (&property == &controlSize_) {
    RebuildWidget();
  } else if (&property == &value_) {
    box_->SetExpanded(value_());
  } else if (&property == &enabled_) {
    box_->setEnabled(enabled_());
  }
}

bool DDisclosure::DoMinMaxCalculation() {
  if (!box_) return false;
  box_->ensurePolished();
  const QSize hint = box_->sizeHint();
  const double width = hint.width() - (controlSize_() == kSmall ? 0.125 : 0.0);
  const double height = hint.height() > 0 ? hint.height() : width;
  return StoreMeasuredSizes(DSize(width, height), DSize(width, height));
}

}  // namespace Zell
