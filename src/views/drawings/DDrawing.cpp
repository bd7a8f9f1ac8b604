#include "views/drawings/DDrawing.h"

namespace Zell {

DDrawing::DDrawing() = default;

DDrawing::~DDrawing() { DeleteGrid(); }

bool DDrawing::CreateGrid(DPlatformView view) {
  QWidget* host = qobject_cast<QWidget*>(view.View());
  if (host == nullptr) return false;
  DeleteGrid();
  host_ = host;
  layer_ = new DDrawingLayer(host);
  return true;
}

void DDrawing::DeleteGrid() {
  if (host_ && layer_) delete layer_.data();
  layer_ = nullptr;
  host_ = nullptr;
}

}  // namespace Zell
