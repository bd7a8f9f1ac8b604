/*
 * Draws one layer with an image as its contents into an offscreen picture and checks the pixels:
 * placement, nine-part stretching, cross-fade, a missing file and a shadow. The images are written
 * as PNG files into test resource folders, named by an image object and set on the layer inside a
 * transaction, whose scope ends before the drawing. Changes under a quiet transaction show at
 * once; the fade uses an animated one and moves the time forward frame by frame.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include <cstdlib>
#include <memory>

#include "AnimationFixture.h"
#include "DrawingTarget.h"
#include "animation/core/SmartTransaction.h"
#include "animation/core/TimingFunction.h"
#include "support/LogCapture.h"
#include "views/ResourceFolders.h"
#include "views/images/DImage.h"

using namespace DesktopAnimation;
using tavrel::test::DrawingTarget;

namespace {

// A layer whose contents cache the test can see.
class CachingLayer : public Layer {
 public:
  using Layer::contentsCache;
  // Compares the shared pointers, so two image objects that name the same file count as different.
  bool Caches(const std::shared_ptr<Zell::DImage>& image) const {
    for (const auto& entry : contentsCache)
      if (entry.image == image) return true;
    return false;
  }
};

class LayerContentsTest : public tavrel::test::AnimationFixture {
 protected:
  LayerContentsTest() {
    tavrel::test::EnsureApplication();
    SmartTransaction quiet(true);
    layer->SetAnimationContext(context);
    // With the anchor in the corner and no position set, the layer covers the target from (0, 0)
    // to (99, 59), so layer coordinates can be read as target pixels.
    layer->SetAnchorPoint(Zell::DPoint(0, 0));
    layer->SetBounds(Zell::DRect(0, 0, 100, 60));
  }

  // The name goes without folder or extension: images/grid.png is asked for as grid.
  std::shared_ptr<Zell::DImage> ImageOf(const std::string& file) {
    auto image = Zell::DCreate<Zell::DImage>();
    image->file_ = file;
    return image;
  }
  std::shared_ptr<Zell::DImage> Solid(const std::string& name, QColor colour, int width = 20, int height = 20) {
    folders.WritePng(name + ".png", width, height, colour);
    return ImageOf(name);
  }

  tavrel::test::ResourceFolders folders;
  std::shared_ptr<AnimationContext> context = std::make_shared<AnimationContext>();
  std::shared_ptr<CachingLayer> layer = std::make_shared<CachingLayer>();
  DrawingTarget target;
};

TEST_F(LayerContentsTest, GravityPlacesTheImageInTheFrame) {
  const Zell::DSize size(100, 50);
  const Zell::DRect frame(-100, -100, 200, 200);
  struct Case {
    int gravity;
    Zell::DRect placed;
  };
  // The image is 100 x 50 and the frame 200 x 200 around the origin. Case 10 scales by the smaller
  // ratio, 200 / 100 = 2, and centres the 200 x 100 result; case 11 scales by the larger, 200 / 50
  // = 4, and overhangs the frame by 100 on the left and right. Cases 0, 1 and 8 keep the image's
  // size and only move it.
  const Case cases[] = {
      {9, Zell::DRect(-100, -100, 200, 200)},  {10, Zell::DRect(-100, -50, 200, 100)},
      {11, Zell::DRect(-200, -100, 400, 200)}, {0, Zell::DRect(-50, -25, 100, 50)},
      {1, Zell::DRect(-50, -100, 100, 50)},    {8, Zell::DRect(0, 50, 100, 50)},
      {12, Zell::DRect(-100, -100, 200, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gravity);
    EXPECT_EQ(Layer::PlaceContents(size, frame, static_cast<ContentsGravity>(c.gravity)), c.placed);
  }
}

TEST_F(LayerContentsTest, NinePartKeepsTheCornersAndStretchesTheMiddle) {
  QImage picture(40, 40, QImage::Format_ARGB32);
  picture.fill(Qt::blue);
  {
    // The order matters: the strips run the full length of each side, so the red corners must be
    // painted last. The scope ends the painter before the picture is saved.
    QPainter painter(&picture);
    painter.fillRect(0, 0, 40, 10, Qt::green);
    painter.fillRect(0, 30, 40, 10, Qt::green);
    painter.fillRect(0, 0, 10, 40, Qt::green);
    painter.fillRect(30, 0, 10, 40, Qt::green);
    for (const QPoint corner : {QPoint(0, 0), QPoint(30, 0), QPoint(0, 30), QPoint(30, 30)})
      painter.fillRect(QRect(corner, QSize(10, 10)), Qt::red);
  }
  picture.save(QString::fromStdString(folders.Root().At("images/grid.png")));
  {
    SmartTransaction quiet(true);
    layer->SetContents(ImageOf("grid"));
    // The rectangle is in fractions of the image: 0.25 x 40 = 10 pixels stay fixed on each side,
    // and the middle 20 x 20 stretches.
    layer->SetContentsCenter(Zell::DRect(0.25, 0.25, 0.5, 0.5));
  }
  target.Draw(*layer);
  const QRgb red = qRgba(255, 0, 0, 255), green = qRgba(0, 255, 0, 255), blue = qRgba(0, 0, 255, 255);
  // Corners 10 x 10 at the frame's corners.
  for (const QPoint p : {QPoint(2, 2), QPoint(8, 8), QPoint(97, 2), QPoint(91, 8), QPoint(2, 57), QPoint(97, 57)})
    EXPECT_EQ(target.At(p.x(), p.y()), red) << p.x() << "," << p.y();
  // Edges stretched along their length only, the centre to 80 x 40.
  for (const QPoint p : {QPoint(12, 5), QPoint(88, 5), QPoint(50, 55), QPoint(5, 30), QPoint(95, 30)})
    EXPECT_EQ(target.At(p.x(), p.y()), green) << p.x() << "," << p.y();
  for (const QPoint p : {QPoint(12, 12), QPoint(88, 48), QPoint(50, 30)})
    EXPECT_EQ(target.At(p.x(), p.y()), blue) << p.x() << "," << p.y();
}

TEST_F(LayerContentsTest, AContentsChangeCrossFadesAndKeepsOnlyTheNewImage) {
  const auto a = Solid("a", Qt::red, 100, 60);
  const auto b = Solid("b", Qt::blue, 100, 60);
  {
    SmartTransaction quiet(true);
    layer->SetContents(a);
  }
  {
    SmartTransaction animated(false, 1.0, TimingFunction::Create(0, 0, 1, 1));
    layer->SetContents(b);
  }
  // The fade runs from this frame for one second, so with linear timing it is a quarter done at
  // 10.25.
  Frame(context, 10.0);
  TransactionWin::EnterFrame(context, 10.25);
  target.Draw(*layer, 10.25);
  const QRgb pixel = target.At(50, 30);
  // The old image is drawn at 0.75 and the new one over it at 0.25. Red is 255 x 0.75 x 0.75,
  // about 143; blue is 255 x 0.25, about 64; alpha is 0.25 + 0.75 x 0.75 = 0.8125, about 207.
  EXPECT_NEAR(qRed(pixel), 143, 2);
  EXPECT_NEAR(qGreen(pixel), 0, 2);
  EXPECT_NEAR(qBlue(pixel), 64, 2);
  EXPECT_NEAR(qAlpha(pixel), 207, 2);
  EXPECT_TRUE(layer->Caches(a));
  EXPECT_TRUE(layer->Caches(b));
  TransactionWin::ExitFrame(context, 10.25);

  // The fade ended at 11.0, so the old image must have left the cache after this frame and
  // drawing.
  Frame(context, 12.0);
  target.Draw(*layer, 12.0);
  EXPECT_EQ(target.At(50, 30), qRgba(0, 0, 255, 255));
  EXPECT_FALSE(layer->Caches(a));
  EXPECT_TRUE(layer->Caches(b));
  EXPECT_EQ(layer->contentsCache.size(), 1u);
}

TEST_F(LayerContentsTest, AMissingFileDrawsNoContentsAndLogsNothing) {
  {
    SmartTransaction quiet(true);
    layer->SetContents(ImageOf("nowhere"));
    // The green shows that the layer itself is still drawn; without it, a layer skipped altogether
    // would look the same.
    layer->SetBackgroundColor(Zell::DColor(0, 1, 0, 1));
  }
  tavrel::test::LogCapture log;
  target.Draw(*layer);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(target.At(50, 30), qRgba(0, 255, 0, 255));
  EXPECT_TRUE(layer->contentsCache.empty());
}

TEST_F(LayerContentsTest, AShadowFallsBelowAndRightOfTheImage) {
  {
    SmartTransaction quiet(true);
    layer->SetContents(Solid("white", Qt::white));
    // Keeps the 20 x 20 image at its own size in the corner of the 60 x 60 layer, which leaves
    // room for the shadow to be seen.
    layer->SetContentsGravity(ContentsGravity::TopLeft);
    layer->SetBounds(Zell::DRect(0, 0, 60, 60));
    layer->SetPosition(Zell::DPoint(20, 20));
    layer->SetShadowColor(Zell::DColor(0, 0, 0, 0.5));
    // Moves the shadow to (23, 24) to (43, 44), so (30, 42) and (41, 30) lie outside the image but
    // inside the shadow.
    layer->SetShadowOffset(Zell::DSize(3, 4));
  }
  target.Draw(*layer);
  // The image covers (20, 20) to (40, 40) and stays white over its shadow.
  EXPECT_EQ(target.At(30, 30), qRgba(255, 255, 255, 255));
  const QRgb below = target.At(30, 42);
  const QRgb right = target.At(41, 30);
  for (const QRgb shade : {below, right}) {
    // Undimmed, the shadow would have an alpha of about 128; the bound of 40 leaves room for a
    // soft edge.
    EXPECT_GT(qAlpha(shade), 40);
    EXPECT_EQ(qRed(shade), 0);
  }
  // The shadow is moved away from the top-left edges, where less of it shows.
  EXPECT_LT(target.Alpha(30, 18), qAlpha(below));
  EXPECT_LT(target.Alpha(18, 30), qAlpha(right));
}

}  // namespace
