/*
 * Checks drawings that paint themselves into a layer widget placed inside a host view. A factory
 * makes a drawing by name, AddDrawing puts a layer on the host and adds shapes in unit
 * coordinates, and the layer stretches them to its current size. The tests read back pixels,
 * geometry and child order from a 60 by 40 host. They also cover lifetimes: the layer goes away
 * with its drawing or with its host, whichever ends first.
 */
#include "views/drawings/DDrawingFactory.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include <memory>
#include <string>

#include "app/application/DApp.h"

namespace {

using namespace Zell;

// A border around the view and a fill inside it: an outline through the corners of the unit
// square, stretched to fill the layer, as the program's drawings make them.
class BorderDrawing : public DDrawing {
 public:
  explicit BorderDrawing(QColor colour = Qt::red) : colour_(colour) {}
  void AddDrawing(DPlatformView view) override {
    // CreateGrid has to succeed before the layer is used. When it fails, the drawing returns with
    // its earlier layer and host as they were.
    if (!CreateGrid(view)) return;
    QPainterPath square;
    square.addRect(QRectF(0, 0, 1, 1));
    DDrawingShape shape;
    shape.path = square;
    shape.pen = QPen(colour_, 2.0);
    // A miter join keeps the corners of the border square.
    shape.pen.setJoinStyle(Qt::MiterJoin);
    shape.brush = QBrush(Qt::yellow);
    Layer()->AddShape(shape);
  }

 private:
  QColor colour_;
};

class DDrawingTest : public testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first QWidget is made, so this has to come first.
    DApp();  // the Qt application
    host_ = std::make_unique<QWidget>();
    host_->resize(60, 40);
    host_->show();
  }

  // Counts the layers actually present in the host, whatever the drawings themselves report.
  int LayersInHost() const { return static_cast<int>(host_->findChildren<DDrawingLayer*>().size()); }

  std::unique_ptr<QWidget> host_;
};

TEST_F(DDrawingTest, TheLastCreatorOfANameWinsAndUnknownNamesGiveNone) {
  auto factory = DCreate<DDrawingFactory>();
  EXPECT_EQ(factory->Create("Border"), nullptr);
  factory->Register("Border", [] { return std::make_shared<BorderDrawing>(Qt::red); });
  factory->Register("Border", [] { return std::make_shared<BorderDrawing>(Qt::blue); });
  // A name registered with an empty creator gives no drawing, just like an unknown name.
  factory->Register("Empty", nullptr);
  EXPECT_EQ(factory->Create("Empty"), nullptr);
  auto drawing = factory->Create("Border");
  ASSERT_NE(drawing, nullptr);
  EXPECT_NE(drawing, factory->Create("Border"));  // a new drawing each time
  drawing->AddDrawing(DPlatformView(host_.get()));
  // A pixel on the left edge, halfway down, lies in the border. Blue there means that the second
  // creator registered for "Border" made the drawing.
  EXPECT_EQ(host_->grab().toImage().pixelColor(0, 20), QColor(Qt::blue));
}

TEST_F(DDrawingTest, TheLayerCoversTheViewAndFollowsItsSize) {
  BorderDrawing drawing;
  drawing.AddDrawing(DPlatformView(host_.get()));
  DDrawingLayer* layer = drawing.Layer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(drawing.Host(), host_.get());
  EXPECT_EQ(layer->geometry(), QRect(0, 0, 60, 40));
  EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
  host_->resize(120, 30);
  EXPECT_EQ(layer->geometry(), QRect(0, 0, 120, 30));
  // The stretched path is drawn in by half the pen width of 2 on each side so that the whole
  // stroke fits: 120 by 30 becomes 118 by 28, starting at (1, 1).
  EXPECT_EQ(layer->StretchedPath(layer->Shapes().front()).boundingRect(), QRectF(1, 1, 118, 28));

  const QImage picture = host_->grab().toImage();
  EXPECT_EQ(picture.pixelColor(0, 15), QColor(Qt::red));  // the stroke along the edge
  EXPECT_EQ(picture.pixelColor(119, 15), QColor(Qt::red));
  EXPECT_EQ(picture.pixelColor(60, 15), QColor(Qt::yellow));  // the fill inside
}

TEST_F(DDrawingTest, AFramedLineKeepsItsPlaceAlongTheEdge) {
  class BottomLine : public DDrawing {
   public:
    void AddDrawing(DPlatformView view) override {
      if (!CreateGrid(view)) return;
      DDrawingShape line;
      line.path.moveTo(0, 1);
      line.path.lineTo(1, 1);
      // The line alone has no height to stretch. The frame says that it belongs to a unit square,
      // so y = 1 stays at the bottom edge; in a host 40 high, the pen of width 1 fills row 39 and
      // leaves row 38 free.
      line.frame = QRectF(0, 0, 1, 1);
      line.pen = QPen(Qt::blue, 1.0);
      Layer()->AddShape(line);
    }
  };
  BottomLine drawing;
  drawing.AddDrawing(DPlatformView(host_.get()));
  const QImage picture = host_->grab().toImage();
  for (int x : {0, 30, 59}) EXPECT_EQ(picture.pixelColor(x, 39), QColor(Qt::blue)) << x;
  EXPECT_NE(picture.pixelColor(30, 38), QColor(Qt::blue));
  EXPECT_NE(picture.pixelColor(30, 0), QColor(Qt::blue));
}

// One child exists before the drawing is added and one comes after. The layer must end up beneath
// both, or it would paint over the view's own content.
TEST_F(DDrawingTest, TheLayerStaysBelowTheViewsOtherChildren) {
  auto* before = new QWidget(host_.get());
  BorderDrawing drawing;
  drawing.AddDrawing(DPlatformView(host_.get()));
  auto* after = new QWidget(host_.get());
  const QObjectList order = host_->children();  // bottom first
  EXPECT_EQ(order, (QObjectList{drawing.Layer(), before, after}));
}

// The new drawing is added while the old one still exists, so two layers overlap for a moment.
// Releasing the old drawing removes its layer at once and leaves the new one in place.
TEST_F(DDrawingTest, ReplacingADrawingRemovesTheOldLayer) {
  auto first = std::make_shared<BorderDrawing>();
  first->AddDrawing(DPlatformView(host_.get()));
  auto second = std::make_shared<BorderDrawing>(Qt::blue);
  second->AddDrawing(DPlatformView(host_.get()));
  EXPECT_EQ(LayersInHost(), 2);
  first.reset();
  EXPECT_EQ(LayersInHost(), 1);
  EXPECT_EQ(host_->findChild<DDrawingLayer*>(), second->Layer());
}

TEST_F(DDrawingTest, AddingTwiceLeavesOneLayer) {
  BorderDrawing drawing;
  drawing.AddDrawing(DPlatformView(host_.get()));
  // The second call leaves a single layer with one shape, so repeated calls don't pile up borders.
  drawing.AddDrawing(DPlatformView(host_.get()));
  EXPECT_EQ(LayersInHost(), 1);
  EXPECT_EQ(drawing.Layer()->Shapes().size(), 1u);
}

TEST_F(DDrawingTest, AViewWithoutAWidgetGetsNothing) {
  BorderDrawing drawing;
  drawing.AddDrawing(DPlatformView(host_.get()));
  drawing.AddDrawing(DPlatformView::NullView());
  EXPECT_EQ(LayersInHost(), 1);  // a failed attempt changes nothing
  EXPECT_EQ(drawing.Host(), host_.get());
}

TEST_F(DDrawingTest, AViewDestroyedFirstTakesItsLayerAlong) {
  BorderDrawing drawing;
  drawing.AddDrawing(DPlatformView(host_.get()));
  // The layer is a child widget, so Qt deletes it with the host while the drawing lives on. The
  // drawing must then report null for both, not pointers to destroyed widgets.
  host_.reset();
  EXPECT_EQ(drawing.Layer(), nullptr);
  EXPECT_EQ(drawing.Host(), nullptr);
}

TEST(DDrawings, IsOneRegistryForTheProcess) {
  auto registry = DDrawings();
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(DDrawings(), registry);
}

}  // namespace
