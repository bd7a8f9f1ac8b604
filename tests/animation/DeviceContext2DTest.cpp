/*
 * Fixes the drawing rules of the 2D context. A painter is available only between BeginDraw and
 * EndDraw and only while a target is set, whereas target and transform belong to the context and
 * can be set before drawing starts. The fixture builds the chain from render device to 2D device
 * to context and adds two 16 x 16 bitmaps; the tests paint through the context and read the
 * bitmaps' pixels.
 */
#include "animation/hub/DeviceContext2D.h"

#include <gtest/gtest.h>

#include "animation/hub/DXCentral.h"

namespace {

using namespace Quillmarsh::DXTools;

class DeviceContext2DTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DXCentral::CreateDevice10(render_));
    ASSERT_TRUE(DXCentral::CreateDevice2D(render_.Get(), device_));
    ASSERT_EQ(device_->CreateDeviceContext(context_), S_OK);
    first_ = Target();
    second_ = Target();
  }
  // Uses EXPECT because the fatal assertions cannot stand in a function that returns a value.
  // Several tests read untouched pixels without clearing first, so they rely on a new texture
  // starting at zero.
  ComPtr<Bitmap2D> Target() {
    ComPtr<IRenderTexture> texture;
    ComPtr<ISurface> surface;
    ComPtr<Bitmap2D> bitmap;
    EXPECT_EQ(render_->CreateTexture2D(TextureDesc{16, 16, 87, kUsageDefault, kBindRenderTarget}, &texture), S_OK);
    EXPECT_EQ(surface.QI(texture.Get()), S_OK);
    EXPECT_EQ(context_->CreateBitmapFromSurface(surface.Get(), bitmap), S_OK);
    return bitmap;  // keeps its texture alive
  }
  static QRgb At(Bitmap2D* bitmap, int x, int y) { return bitmap->Image().pixel(x, y); }

  ComPtr<IRenderDevice> render_;
  ComPtr<Device2D> device_;
  ComPtr<DeviceContext2D> context_;
  ComPtr<Bitmap2D> first_;
  ComPtr<Bitmap2D> second_;
};

TEST_F(DeviceContext2DTest, ClearReplacesTheWholeTargetWhateverTheTransform) {
  context_->BeginDraw();
  context_->SetTarget(first_.Get());
  context_->Clear(QColor(255, 255, 255));
  // At this scale a clear that obeyed the transform would reach only 4 x 4 pixels and leave (15,
  // 15) white. One that blended transparent black over the white would change nothing.
  context_->SetTransform(QTransform::fromScale(0.25, 0.25));
  context_->Clear(QColor(0, 0, 0, 0));
  EXPECT_EQ(context_->EndDraw(), S_OK);
  EXPECT_EQ(At(first_.Get(), 0, 0), 0u);
  EXPECT_EQ(At(first_.Get(), 15, 15), 0u);
}

TEST_F(DeviceContext2DTest, TargetChangedWhileDrawingTakesTheFollowingStrokes) {
  context_->BeginDraw();
  context_->SetTarget(first_.Get());
  context_->Painter()->fillRect(QRect(0, 0, 4, 4), Qt::red);
  context_->SetTarget(second_.Get());
  // Painter is called again after the switch, so that the stroke goes to the new target.
  context_->Painter()->fillRect(QRect(4, 4, 4, 4), Qt::blue);
  EXPECT_EQ(context_->EndDraw(), S_OK);
  EXPECT_EQ(At(first_.Get(), 1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(At(first_.Get(), 5, 5), 0u);
  EXPECT_EQ(At(second_.Get(), 1, 1), 0u);
  EXPECT_EQ(At(second_.Get(), 5, 5), qRgb(0, 0, 255));
  EXPECT_EQ(context_->GetTarget().Get(), second_.Get());
}

TEST_F(DeviceContext2DTest, TransformStaysForTheNextDrawing) {
  // Set before BeginDraw, both values must be picked up when drawing starts: the square at the
  // origin lands at (10, 10).
  context_->SetTransform(QTransform::fromTranslate(10, 10));
  context_->SetTarget(first_.Get());
  EXPECT_EQ(context_->Painter(), nullptr);  // not drawing yet
  context_->BeginDraw();
  context_->Painter()->fillRect(QRect(0, 0, 2, 2), Qt::green);
  context_->EndDraw();
  EXPECT_EQ(At(first_.Get(), 10, 10), qRgb(0, 255, 0));
  EXPECT_EQ(At(first_.Get(), 0, 0), 0u);
  EXPECT_EQ(context_->GetTransform(), QTransform::fromTranslate(10, 10));
}

TEST_F(DeviceContext2DTest, DrawingWithoutATargetHasNoPainter) {
  context_->BeginDraw();
  EXPECT_EQ(context_->Painter(), nullptr);
  context_->Clear(Qt::red);  // nothing to clear; no crash
  // A drawing without a target still counts as begun, so the first EndDraw succeeds and only the
  // second fails.
  EXPECT_EQ(context_->EndDraw(), S_OK);
  EXPECT_EQ(context_->EndDraw(), E_FAIL);
}

TEST_F(DeviceContext2DTest, ImageBitmapIsAPremultipliedCopyThatDrawsOntoTheTarget) {
  QImage image(2, 2, QImage::Format_ARGB32);
  image.fill(QColor(0, 0, 255, 128));
  ComPtr<Bitmap2D> bitmap;
  ASSERT_EQ(context_->CreateBitmapFromImage(image, bitmap), S_OK);
  EXPECT_EQ(bitmap->Image().format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(bitmap->Surface(), nullptr);
  image.fill(Qt::red);  // the bitmap keeps its own pixels
  context_->BeginDraw();
  context_->SetTarget(first_.Get());
  // The image covers (3, 3) to (4, 4). Over a transparent target its premultiplied values arrive
  // unchanged, so alpha and blue both read 128.
  context_->Painter()->drawImage(QPoint(3, 3), bitmap->Image());
  context_->EndDraw();
  EXPECT_EQ(qAlpha(At(first_.Get(), 3, 3)), 128);
  EXPECT_EQ(qBlue(At(first_.Get(), 4, 4)), 128);  // premultiplied blue at half alpha
  EXPECT_EQ(context_->CreateBitmapFromImage(QImage(), bitmap), E_INVALIDARG);
  EXPECT_EQ(context_->CreateBitmapFromSurface(nullptr, bitmap), E_INVALIDARG);
}

}  // namespace
