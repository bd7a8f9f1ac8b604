/*
 * Covers the place where devices and factories come from: which calls make a new object and which
 * return the process-wide one, which feature levels are accepted, and how results and formats are
 * translated. One test follows the whole drawing path, from render texture to surface, bitmap and
 * painter, then reads the pixels through a display texture opened on the same handle. The highest
 * feature level is process state, so the fixture that changes it sets it again after each test.
 */
#include "animation/hub/DXCentral.h"

#include <gtest/gtest.h>

#include <QColor>
#include <barrier>
#include <thread>
#include <vector>

#include "support/TemporaryFolder.h"

namespace {

using namespace Quillmarsh::DXTools;

// The pixel at (x, y) as premultiplied BGRA bytes packed into 0xAARRGGBB.
uint32_t PixelAt(ITexture* texture, int x, int y) {
  // Rows lie Pitch bytes apart, which can be more than width times 4. The bytes are joined one by
  // one so that the result does not depend on the machine's byte order: 00 00 80 80 in memory
  // gives 0x80800000.
  const uint8_t* p = texture->Bits() + y * texture->Pitch() + x * 4;
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

TEST(DXCentralTest, EachCreateDevice9GivesANewDevice) {
  ComPtr<IDisplayDevice> first;
  ComPtr<IDisplayDevice> second;
  ASSERT_TRUE(DXCentral::CreateDevice9(true, first));
  ASSERT_TRUE(DXCentral::CreateDevice9(false, second));
  // Both holders are still alive, so an address cannot have been reused and different pointers
  // mean two devices.
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_EQ(first->CheckDeviceState(), S_OK);
}

TEST(DXCentralTest, GetDevice11GivesOneDeviceAlsoToEightThreadsAtOnce) {
  constexpr int kThreads = 8;
  std::vector<ISharedDevice*> seen(kThreads, nullptr);
  // Holds the threads until all eight have arrived, so that their calls overlap.
  std::barrier start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // i is captured by value because the loop goes on changing it. Each thread writes only its own
    // element, so no lock is needed, and a failed call leaves a null that the comparison below
    // catches. The raw pointers are only compared, not followed.
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      ComPtr<ISharedDevice> device;
      if (DXCentral::GetDevice11(device)) seen[i] = device.Get();
    });
  }
  for (auto& thread : threads) thread.join();
  ComPtr<ISharedDevice> again;
  ASSERT_TRUE(DXCentral::GetDevice11(again));
  for (ISharedDevice* device : seen) EXPECT_EQ(device, again.Get());
}

TEST(DXCentralTest, FactoriesAreProcessWide) {
  ComPtr<ImageLoader> loader1, loader2;
  ComPtr<TextFormatFactory> text1, text2;
  ComPtr<GeometryFactory> geometry1, geometry2;
  ASSERT_TRUE(DXCentral::GetWIC(loader1) && DXCentral::GetWIC(loader2));
  ASSERT_TRUE(DXCentral::GetDWriteFactory(text1) && DXCentral::GetDWriteFactory(text2));
  ASSERT_TRUE(DXCentral::GetD2DFactory(geometry1) && DXCentral::GetD2DFactory(geometry2));
  EXPECT_EQ(loader1.Get(), loader2.Get());
  EXPECT_EQ(text1.Get(), text2.Get());
  EXPECT_EQ(geometry1.Get(), geometry2.Get());
}

struct LevelCase {
  const char* name;
  uint32_t highest;
  // 0 means that no device can be made.
  uint32_t reported;
};

class FeatureLevelTest : public testing::TestWithParam<LevelCase> {
 protected:
  // The setting outlives a test, so it goes back to a level at which later tests can create a
  // render device. TearDown runs after a failed assertion as well.
  void TearDown() override { DXCentral::SetHighestFeatureLevel(0xA000); }
};

TEST_P(FeatureLevelTest, RenderDeviceTakesTheFirstLevelTheMachineGives) {
  DXCentral::SetHighestFeatureLevel(GetParam().highest);
  ComPtr<IRenderDevice> device;
  if (GetParam().reported == 0) {
    EXPECT_FALSE(DXCentral::CreateDevice10(device));
    EXPECT_FALSE(device);
    return;
  }
  ASSERT_TRUE(DXCentral::CreateDevice10(device));
  EXPECT_EQ(device->GetFeatureLevel(), GetParam().reported);
}

// The device gets the best level it asks for that the machine reaches. 0xA100 still gives 0xA000,
// because nothing higher is asked for; 0x9250 falls between two levels and gives the lower,
// 0x9200; 0x9000 lies below the last one accepted, so creation fails.
INSTANTIATE_TEST_SUITE_P(Levels, FeatureLevelTest,
                         testing::Values(LevelCase{"Level10", 0xA100, 0xA000}, LevelCase{"Level93", 0x9300, 0x9300},
                                         LevelCase{"Between", 0x9250, 0x9200}, LevelCase{"Level91", 0x9100, 0x9100},
                                         LevelCase{"None", 0x9000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DXCentralTest, CreateDevice2DRefusesNullAndDisplayDevicesWithoutTouchingTheHolder) {
  ComPtr<IRenderDevice> render;
  ASSERT_TRUE(DXCentral::CreateDevice10(render));
  ComPtr<Device2D> kept;
  ASSERT_TRUE(DXCentral::CreateDevice2D(render.Get(), kept));
  Device2D* before = kept.Get();

  // The holder goes in by reference and not through its address operator, which would empty it
  // before the call; this is what lets a refused call leave the old device in place.
  EXPECT_FALSE(DXCentral::CreateDevice2D(nullptr, kept));
  EXPECT_EQ(kept.Get(), before);
  ComPtr<IDisplayDevice> display;
  ASSERT_TRUE(DXCentral::CreateDevice9(true, display));
  EXPECT_FALSE(DXCentral::CreateDevice2D(display.Get(), kept));
  EXPECT_EQ(kept.Get(), before);
}

TEST(DXCentralTest, FilledRectangleOnARenderTextureReadsBackThroughTheDisplayDevice) {
  ComPtr<IRenderDevice> render;
  ComPtr<IDisplayDevice> display;
  ComPtr<Device2D> device2D;
  ComPtr<DeviceContext2D> context;
  ASSERT_TRUE(DXCentral::CreateDevice10(render));
  ASSERT_TRUE(DXCentral::CreateDevice9(true, display));
  ASSERT_TRUE(DXCentral::CreateDevice2D(render.Get(), device2D));
  ASSERT_EQ(device2D->CreateDeviceContext(context), S_OK);

  ComPtr<IRenderTexture> texture;
  ASSERT_EQ(
      render->CreateTexture2D(
          TextureDesc{64, 32, 87, kUsageDefault, kBindRenderTarget | kBindShaderResource, 0, kMiscShared}, &texture),
      S_OK);
  ComPtr<ISurface> surface;
  ASSERT_EQ(surface.QI(texture.Get()), S_OK);
  uint64_t handle = 0;
  ASSERT_EQ(surface->GetSharedHandle(&handle), S_OK);
  ComPtr<IDisplayTexture> shown;
  // Opened before anything is drawn, so the colours read at the end can only arrive through shared
  // memory.
  ASSERT_EQ(display->CreateTexture(64, 32, 21, &shown, &handle), S_OK);

  ComPtr<Bitmap2D> target;
  ASSERT_EQ(context->CreateBitmapFromSurface(surface.Get(), target), S_OK);
  context->BeginDraw();
  context->SetTarget(target.Get());
  context->SetTransform(QTransform::fromTranslate(8, 4));
  context->Clear(QColor(0, 0, 0, 0));
  ASSERT_NE(context->Painter(), nullptr);
  // The translation by (8, 4) moves this 10 x 6 rectangle to columns 8 to 17 and rows 4 to 9. The
  // checks below read its first and last pixel, then one just past the right edge and one just
  // before the left.
  context->Painter()->fillRect(QRect(0, 0, 10, 6), QColor(255, 0, 0, 128));
  EXPECT_EQ(context->EndDraw(), S_OK);
  // The painter goes away with the end of the drawing, and a second EndDraw has nothing left to
  // end.
  EXPECT_EQ(context->Painter(), nullptr);
  EXPECT_EQ(context->EndDraw(), E_FAIL);

  // Premultiplied: half-transparent red is stored as 0x80 alpha with 0x80 red.
  EXPECT_EQ(PixelAt(shown.Get(), 8, 4), 0x80800000u);
  EXPECT_EQ(PixelAt(shown.Get(), 17, 9), 0x80800000u);
  EXPECT_EQ(PixelAt(shown.Get(), 18, 9), 0u);
  EXPECT_EQ(PixelAt(shown.Get(), 7, 4), 0u);
  EXPECT_EQ(shown->Pitch() % 64, 0);
}

TEST(DXCentralTest, ImageLoaderGivesPremultipliedPixelsOrAFailure) {
  tavrel::test::TemporaryFolder folder;
  QImage image(4, 2, QImage::Format_ARGB32);
  // The file stores straight alpha with full blue, so the loader has to do the scaling: 255 x 51 /
  // 255 = 51.
  image.fill(QColor(0, 0, 255, 51));
  const std::string path = folder.At("blue.png");
  ASSERT_TRUE(image.save(QString::fromStdString(path)));

  ComPtr<ImageLoader> loader;
  ASSERT_TRUE(DXCentral::GetWIC(loader));
  QImage loaded;
  ASSERT_EQ(loader->Load(path, &loaded), S_OK);
  EXPECT_EQ(loaded.format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(loaded.size(), QSize(4, 2));
  // Blue at alpha 51 stored premultiplied: 0x33 alpha, 0x33 blue.
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(loaded.constScanLine(1))[1], 0x33000033u);

  // loaded still holds the good picture, so a failure must also clear it.
  EXPECT_EQ(loader->Load(folder.At("missing.png"), &loaded), E_FAIL);
  EXPECT_TRUE(loaded.isNull());
  // This file exists, so the failure has to come from decoding it.
  EXPECT_EQ(loader->Load(folder.Write("broken.png", "\x89PNG not really"), &loaded), E_FAIL);
}

struct ErrorName {
  // Unsigned, because values such as 0x88760868 do not fit a signed 32-bit number without a cast.
  uint32_t value;
  const char* text;
};

TEST(DXCentralTest, DXErrorToStringNamesTheKnownResultsOnly) {
  for (const ErrorName& row :
       {ErrorName{0x88760868, "D3DERR_DEVICELOST"}, ErrorName{0x88760874, "D3DERR_DEVICEHUNG"},
        ErrorName{0x88760870, "D3DERR_DEVICEREMOVED"}, ErrorName{0x8876017C, "D3DERR_OUTOFVIDEOMEMORY"},
        ErrorName{0x08760877, "S_PRESENT_MODE_CHANGED"}, ErrorName{0x08760878, "S_PRESENT_OCCLUDED"},
        ErrorName{0, "D3D_OK"}, ErrorName{0x80004005, "<unknown>"}, ErrorName{1, "<unknown>"}}) {
    EXPECT_STREQ(DXErrorToString(static_cast<HRESULT>(row.value)), row.text) << std::hex << row.value;
  }
}

TEST(DXCentralTest, DxgiFormatToD3DMapsFourFormatsAndNothingElse) {
  // A result of 0 means the format has no counterpart. 91 and 28 show that ordinary unlisted
  // values get it too, and 0xFFFFFFFF tests the far end of the range.
  const std::pair<uint32_t, uint32_t> rows[] = {{87, 21}, {88, 22}, {103, 0x3231564E}, {107, 0x32595559}, {91, 0},
                                                {28, 0},  {0, 0},   {0xFFFFFFFF, 0}};
  for (const auto& [dxgi, d3d] : rows) EXPECT_EQ(DxgiFormatToD3D(dxgi), d3d) << dxgi;
}

}  // namespace
