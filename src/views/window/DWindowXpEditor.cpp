// The portable half of the window's part in the live layout editor: the target view and the
// clicks that choose it.

#include "core/util/Log.h"
#include "views/view/DBaseView.h"
#include "views/window/DWindowXp.h"

namespace Zell {

void DWindowXp::SetEditorTarget(std::shared_ptr<DBaseView> view) {
  auto self = Sharable();
  if (auto previous = editorTarget_.lock()) previous->RemoveObserver(self, DBaseViewXp::kFrame);
  editorTarget_ = view;
  if (view) {
    const DRect frame = view->frame_();
    Log("%s (%f,%f %f,%f)", view->DebugName().c_str(), frame.origin.x, frame.origin.y, frame.size.width,
        frame.size.height);
  }
  ShowEditorOverlay(true);
  if (view) {
    std::weak_ptr<DWindowXp> weak = As<DWindowXp>();
    view->AddObserver(self, DBaseViewXp::kFrame, [weak] {
      if (auto window = weak.lock()) window->EditorTargetFrameChanged();
    });
  }
  EditorTargetFrameChanged();
}

void DWindowXp::EditorMouseDown(const DPoint& point, bool shift) {
  if (auto target = editorTarget_.lock(); shift && target) {
    if (auto parent = target->ParentView()) SetEditorTarget(parent);
    return;
  }
  std::shared_ptr<DBaseView> hit;
  if (rootView_ && rootView_->FindViewAtPoint(hit, point) && hit) SetEditorTarget(hit);
}

bool DWindowXp::GetRectForEditorOverlayView(DRect& rect) const {
  auto target = editorTarget_.lock();
  if (!target) return false;
  rect = target->FrameInWindow();
  return true;
}

}  // namespace Zell
