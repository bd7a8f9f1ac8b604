#include "views/view/DBaseView.h"

namespace Zell {

DBaseView::DBaseView() = default;

DBaseView::~DBaseView() = default;

void DBaseView::AddChild(std::shared_ptr<DObject> child, int index) {
  if (!DCast<DBaseView>(child)) return;
  DBaseViewXp::AddChild(std::move(child), index);
}

}  // namespace Zell
