#include "views/controls/DScrollViewXp.h"

#include "views/view/DView.h"

namespace Zell {

DScrollViewXp::DScrollViewXp() = default;

DScrollViewXp::~DScrollViewXp() = default;

void DScrollViewXp::Init() {
  DBaseView::Init();
  documentView_ = DCreate<DView>();
}

void DScrollViewXp::AddChild(std::shared_ptr<DObject> child, int index) {
  documentView_->AddChild(std::move(child), index);
  if (documentView_->ParentView()) return;
  // The portable addition only: the document view's widget stays inside the scrolled canvas.
  DBaseViewXp::AddChild(documentView_, -1);
}

void DScrollViewXp::RemoveChild(std::shared_ptr<DObject> child) { documentView_->RemoveChild(std::move(child)); }

bool DScrollViewXp::Deserialize(std::shared_ptr<DXml> element) {
  DBaseView::Deserialize(element);
  documentView_->layoutName_ = layoutName_();
  return true;
}

void DScrollViewXp::DidChangeProperty(const DProperty& property) {
  DBaseView::DidChangeProperty(property);
  if (&property == &layoutName_ && documentView_) documentView_->layoutName_ = layoutName_();
}

bool DScrollViewXp::DoMinMaxCalculation() {
  documentView_->CalculateMinMax();
  return false;
}

}  // namespace Zell
