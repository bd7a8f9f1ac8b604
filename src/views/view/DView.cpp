#include "views/view/DView.h"

#include "app/application/DApp.h"
#include "app/resources/DAppResources.h"
#include "views/drawings/DDrawingFactory.h"
#include "views/images/DImage.h"
#include "views/images/DImageSet.h"
#include "views/view/DViewCanvas.h"

namespace Zell {
namespace {

// The view's outline: a closed unit square stretched over the view, stroked in the colour.
class BorderDrawing : public DDrawing {
 public:
  void AddDrawing(DPlatformView view) override {
    if (!CreateGrid(view)) return;
    DDrawingShape shape;
    shape.path.moveTo(0, 0);
    shape.path.lineTo(0, 1);
    shape.path.lineTo(1, 1);
    shape.path.lineTo(1, 0);
    shape.path.closeSubpath();
    // Qt strokes a pen of width 0 one pixel wide: no thickness is no line.
    if (thickness > 0) shape.pen = QPen(DBaseView::ConvertToQColor(color), thickness);
    Layer()->AddShape(std::move(shape));
  }

  int thickness = 0;
  DColor color;
};

}  // namespace

DView::DView() = default;

DView::~DView() = default;

void DView::Init() {
  DViewXp::Init();
  defaultCursor_ = std::string("Arrow");
  canvas_ = new DViewCanvas;
  SetElement(canvas_);
}

void DView::DidChangeProperty(const DProperty& property) {
  DViewXp::DidChangeProperty(property);
  if (!canvas_) return;
  if (&property == &imageName_) {
    SetImage(imageName_());
  } else if (&property == &image_) {
    // An emptied property leaves the picture shown.
    if (auto image = DCast<DImage>(image_())) canvas_->SetBackground(image->Brush());
  } else if (&property == &backgroundBorderThickness_ || &property == &backgroundBorderColor_) {
    RebuildBorderDrawing();
  } else if (&property == &backgroundDrawing_) {
    RebuildBackgroundDrawing();
  }
}

void DView::SetImage(const std::string& name) {
  auto resources = DAppRes();
  auto set = DCast<DImageSet>(resources ? resources->FindImageSetByName(name) : nullptr);
  if (!set) return;
  if (auto up = set->up_()) canvas_->SetBackground(up->Brush());
  SetMinMaxFromImageSet(set);
}

void DView::RebuildBackgroundDrawing() {
  auto drawings = DDrawings();
  shownDrawing_ = drawings ? drawings->Create(backgroundDrawing_()) : nullptr;
  if (shownDrawing_) shownDrawing_->AddDrawing(GetPlatformView());
}

void DView::RebuildBorderDrawing() {
  if (!border_) border_ = DCreate<BorderDrawing>();
  auto border = std::static_pointer_cast<BorderDrawing>(border_);
  border->thickness = backgroundBorderThickness_();
  border->color = backgroundBorderColor_();
  border->AddDrawing(GetPlatformView());
}

}  // namespace Zell
