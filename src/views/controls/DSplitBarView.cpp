#include "views/controls/DSplitBarView.h"

#include "app/application/DApp.h"
#include "app/resources/DAppResources.h"
#include "views/controls/DSysSplitBarView.h"
#include "views/images/DImageSet.h"

namespace Zell {

DSplitBarView::DSplitBarView() = default;

DSplitBarView::~DSplitBarView() = default;

void DSplitBarView::Init() {
  DSplitBarViewXp::Init();
  bar_ = new DSysSplitBarView;
  bar_->SetOwner(As<DSplitBarView>());
  SetElement(bar_);
  // Installing the widget applied the (empty) cursor properties: the bar keeps its resize cursor.
  bar_->setCursor(Qt::SizeVerCursor);
}

void DSplitBarView::ApplyResizeCursor() {
  if (!ParentView()) return;
  bar_->setCursor(IsParentVertical() ? Qt::SizeVerCursor : Qt::SizeHorCursor);
}

void DSplitBarView::DidChangeProperty(const DProperty& property) {
  DSplitBarViewXp::DidChangeProperty(property);
  if (!bar_) return;
  if (&property == &frame_) {
    ApplyResizeCursor();
  } else if (&property == &imageName_) {
    SetImage(imageName_());
  }
}

void DSplitBarView::SetImage(const std::string& name) {
  auto resources = DAppRes();
  auto set = DCast<DImageSet>(resources ? resources->FindImageSetByName(name) : nullptr);
  if (!set) return;
  if (auto up = set->up_()) bar_->SetBackground(up->Brush());
  SetMinMaxFromImageSet(set);
}

}  // namespace Zell
