#pragma once
// The base of background drawings: vector decoration (a rounded panel, a border, an arrow) painted
// behind everything a view contains. A view names its drawing in "BackgroundDrawing" and gets it
// from DDrawings(); AddDrawing builds it into the view's widget, in a layer of its own that this
// class creates and removes. UI thread only.

#include <QPointer>
#include <QWidget>

#include "core/object/DObject.h"
#include "views/drawings/DDrawingLayer.h"
#include "views/view/DPlatformView.h"

namespace Zell {

class DDrawing : public DObject {
 public:
  DDrawing();
  // Removes the layer from its view.
  ~DDrawing() override;

  // Builds the drawing into the view: CreateGrid first, and only when it succeeds shapes added to
  // Layer(), stretched to fill it.
  virtual void AddDrawing(DPlatformView view) = 0;

  DDrawingLayer* Layer() const { return layer_.data(); }
  QWidget* Host() const { return host_.data(); }

 protected:
  // A new layer in the view's widget, replacing this drawing's earlier one; false (nothing changes)
  // for a view without a widget.
  bool CreateGrid(DPlatformView view);
  // Removes the layer from its view and forgets both.
  void DeleteGrid();

 private:
  QPointer<QWidget> host_;
  // Owned by the host as its child, deleted by DeleteGrid; QPointer notices when the host went first.
  QPointer<DDrawingLayer> layer_;
};

}  // namespace Zell
