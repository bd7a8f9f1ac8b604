// The inspector's drawings, painted on plain views of the view toolkit and read back from the
// widget: the light outline, the disclosure header's line and its arrow, their registration by
// name, and nothing on a view without a widget.

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>

#include "inspector/controller/SInspectorController.h"
#include "inspector/drawings/DRoundedBackgroundDrawing.h"
#include "inspector/drawings/SDisclosureArrowDrawing.h"
#include "inspector/drawings/SDisclosureBackgroundDrawing.h"
#include "views/ControlTesting.h"
#include "views/drawings/DDrawingFactory.h"
#include "views/view/DView.h"
#include "views/view/DViewCanvas.h"

namespace {

using tavrel::test::ShownControl;

QColor Grey(int level) { return QColor(level, level, level); }

// A white 100 x 40 plain view showing the named drawing, read back as a picture.
class DrawingPicture {
 public:
  explicit DrawingPicture(const std::string& drawing)
      : view_("<View BackgroundColor=\"255,255,255\" BackgroundDrawing=\"" + drawing + "\"/>") {
    view_->frame_ = Zell::DRect(0, 0, 100, 40);
    picture_ = view_->Canvas()->grab().toImage();
  }
  QColor At(int x, int y) const { return picture_.pixelColor(x, y); }
  const ShownControl<Zell::DView>& View() const { return view_; }

 private:
  ShownControl<Zell::DView> view_;
  QImage picture_;
};

class InspectorDrawingsTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    SInspectorController::RegisterDrawings();
  }
};

TEST_F(InspectorDrawingsTest, RoundedBackgroundOutlinesTheViewInLightGreyAndLeavesTheInside) {
  DrawingPicture picture(SInspectorController::kRoundedBackgroundDrawing);
  ASSERT_NE(Zell::DCast<Zell::DRoundedBackgroundDrawing>(picture.View()->ShownDrawing()), nullptr);
  const QColor outline = Zell::DBaseView::ConvertToQColor(Zell::DColor(0.9, 0.9, 0.9, 1.0));
  // Along every edge (the anti-aliased corner pixels themselves come out a little lighter).
  for (const auto& [x, y] : {std::pair{0, 1}, {0, 20}, {0, 38}, {99, 20}, {1, 0}, {50, 0}, {98, 0}, {50, 39}, {98, 39}})
    EXPECT_EQ(picture.At(x, y), outline) << x << "," << y;
  for (const auto& [x, y] : {std::pair{1, 20}, {50, 1}, {50, 20}, {98, 38}})
    EXPECT_EQ(picture.At(x, y), QColor(Qt::white)) << x << "," << y;
}

TEST_F(InspectorDrawingsTest, DisclosureBackgroundIsAGreyLineAlongTheBottom) {
  DrawingPicture picture(SInspectorController::kDisclosureBackgroundDrawing);
  for (int x : {0, 50, 99}) EXPECT_EQ(picture.At(x, 39), Grey(200)) << x;
  for (int y : {0, 20, 38}) EXPECT_EQ(picture.At(50, y), QColor(Qt::white)) << y;
}

TEST_F(InspectorDrawingsTest, DisclosureArrowFillsItsTriangleInsideADarkerEdge) {
  DrawingPicture picture(SInspectorController::kDisclosureArrowDrawing);
  EXPECT_EQ(picture.At(50, 30), Grey(220));  // inside
  EXPECT_EQ(picture.At(50, 39), Grey(220));  // the line under it, in the fill's colour
  EXPECT_EQ(picture.At(5, 39), Grey(220));
  EXPECT_EQ(picture.At(5, 5), QColor(Qt::white));  // beside the apex
  // Across the left edge at mid-height: white, the edge (darker than the fill, never darker than
  // its own colour), then the fill.
  int darkest = 255;
  int x = 0;
  for (; x < 50 && picture.At(x, 20) == QColor(Qt::white); ++x) {
  }
  EXPECT_GT(x, 15);
  for (int end = x + 4; x < end; ++x) darkest = std::min(darkest, picture.At(x, 20).red());
  EXPECT_LT(darkest, 220);
  EXPECT_GE(darkest, 200);
  auto drawing = Zell::DCast<SDisclosureArrowDrawing>(picture.View()->ShownDrawing());
  ASSERT_NE(drawing, nullptr);
  const auto& shapes = drawing->Layer()->Shapes();
  ASSERT_EQ(shapes.size(), 2u);  // the line first, behind the triangle
  EXPECT_EQ(shapes[0].pen.color(), Grey(220));
  EXPECT_EQ(shapes[1].pen.color(), Grey(200));
  EXPECT_EQ(shapes[1].brush.color(), Grey(220));
  EXPECT_EQ(shapes[1].pen.widthF(), 1.0);
  EXPECT_EQ(shapes[1].path.fillRule(), Qt::WindingFill);
}

TEST_F(InspectorDrawingsTest, RegisteringANameAgainReplacesItsCreator) {
  auto drawings = Zell::DDrawings();
  drawings->Register(SInspectorController::kRoundedBackgroundDrawing,
                     [] { return Zell::DCreate<SDisclosureBackgroundDrawing>(); });
  EXPECT_NE(
      Zell::DCast<SDisclosureBackgroundDrawing>(drawings->Create(SInspectorController::kRoundedBackgroundDrawing)),
      nullptr);
  SInspectorController::RegisterDrawings();
  EXPECT_NE(
      Zell::DCast<Zell::DRoundedBackgroundDrawing>(drawings->Create(SInspectorController::kRoundedBackgroundDrawing)),
      nullptr);
  EXPECT_NE(Zell::DCast<SDisclosureArrowDrawing>(drawings->Create(SInspectorController::kDisclosureArrowDrawing)),
            nullptr);
}

TEST_F(InspectorDrawingsTest, AViewWithoutAWidgetGetsNothing) {
  for (const char* name :
       {SInspectorController::kRoundedBackgroundDrawing, SInspectorController::kDisclosureBackgroundDrawing,
        SInspectorController::kDisclosureArrowDrawing}) {
    auto drawing = Zell::DDrawings()->Create(name);
    ASSERT_NE(drawing, nullptr) << name;
    drawing->AddDrawing(Zell::DPlatformView::NullView());
    EXPECT_EQ(drawing->Layer(), nullptr) << name;
  }
}

}  // namespace
