// The Qt half of the window's part in the live layout editor: the overlay over the content canvas.

#include <cmath>

#include "views/editor/DEditorCanvasQt.h"
#include "views/window/DWindow.h"

namespace Zell {

QWidget* DWindow::EditorOverlay() const { return editorOverlay_.data(); }

void DWindow::ShowEditorOverlay(bool show) {
  if (show) {
    if (editorOverlay_ || !canvas_) return;
    editorOverlay_ = new DEditorCanvasQt(As<DWindow>(), canvas_);
    const DSize size = contentSize_();
    editorOverlay_->setGeometry(0, 0, static_cast<int>(std::lround(std::max(size.width, 0.0))),
                                static_cast<int>(std::lround(std::max(size.height, 0.0))));
    // Above every view of the content.
    editorOverlay_->raise();
    editorOverlay_->show();
    return;
  }
  if (!editorOverlay_) return;
  // The overlay may be inside its own press filter (a click that switched the editor off).
  editorOverlay_->hide();
  editorOverlay_->deleteLater();
  editorOverlay_ = nullptr;
}

void DWindow::EditorRedrawGuidelines() {
  if (editorOverlay_) editorOverlay_->update();
}

void DWindow::EditorTargetFrameChanged() {
  if (editorOverlay_) editorOverlay_->update();
}

}  // namespace Zell
