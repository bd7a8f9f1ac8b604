/*
 * Runs the render, display and shared devices against each other: creating and refusing textures,
 * opening one piece of memory through a handle, copying, locking and storing private data. The
 * fixture obtains one device of each role before each test. Pixels cross from role to role by the
 * handle read from a render texture's surface. How long a handle works depends on which textures
 * are still held, so the order of the Unset calls matters.
 */
#include "animation/hub/CpuDevice.h"

#include <gtest/gtest.h>

#include "animation/hub/DXCentral.h"

namespace {

using namespace Quillmarsh::DXTools;

// Format 87 is the one DxgiFormatToD3D pairs with the 21 given to the display device, so both
// sides describe the same pixels.
constexpr TextureDesc SharedDesc(uint32_t width, uint32_t height) {
  return TextureDesc{width, height, 87, kUsageDefault, kBindRenderTarget | kBindShaderResource, 0, kMiscShared};
}

class CpuDeviceTest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests use the devices without
  // null checks. GetDevice11 gives the process-wide device: lock results armed on it remain for
  // later tests unless they are used up.
  void SetUp() override {
    ASSERT_TRUE(DXCentral::CreateDevice10(render_));
    ASSERT_TRUE(DXCentral::CreateDevice9(true, display_));
    ASSERT_TRUE(DXCentral::GetDevice11(shared_));
  }
  // The shared handle of a render texture.
  static uint64_t HandleOf(IRenderTexture* texture) {
    ComPtr<ISurface> surface;
    // Stays 0 when the query is refused, so callers can take 0 for no handle.
    uint64_t handle = 0;
    if (SUCCEEDED(surface.QI(texture))) surface->GetSharedHandle(&handle);
    return handle;
  }

  ComPtr<IRenderDevice> render_;
  ComPtr<IDisplayDevice> display_;
  ComPtr<ISharedDevice> shared_;
};

TEST_F(CpuDeviceTest, SharedHandleOpensTheSamePixelsOnEveryRole) {
  ComPtr<IRenderTexture> made;
  ASSERT_EQ(render_->CreateTexture2D(SharedDesc(30, 7), &made), S_OK);
  const uint64_t handle = HandleOf(made.Get());
  ASSERT_NE(handle, 0u);

  ComPtr<IDisplayTexture> shown;
  // The display call takes the handle by a pointer to a writable value, so it gets a copy and the
  // constant stays good for the comparisons below.
  uint64_t openHandle = handle;
  ASSERT_EQ(display_->CreateTexture(30, 7, 21, &shown, &openHandle), S_OK);
  ComPtr<ISharedDeviceTexture> decoded;
  ASSERT_EQ(shared_->OpenSharedResource(handle, &decoded), S_OK);
  ComPtr<IRenderTexture> again;
  ASSERT_EQ(render_->OpenSharedResource(handle, &again), S_OK);
  EXPECT_NE(again.Get(), made.Get());  // a texture of its own over the same memory

  EXPECT_EQ(shown->Bits(), made->Bits());
  EXPECT_EQ(decoded->Bits(), made->Bits());
  // A row of 30 pixels has 120 bytes, so only a padded pitch, 128 at least, meets both this check
  // and the next.
  EXPECT_EQ(made->Pitch() % 64, 0);
  EXPECT_GE(made->Pitch(), 30 * 4);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(made->Bits()) % 64, 0u);
  EXPECT_EQ(made->Image().format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(made->Image().constBits(), made->Bits());  // no copy
  EXPECT_EQ(HandleOf(again.Get()), handle);
}

TEST_F(CpuDeviceTest, HandleOpensNothingOfAnotherSizeOrOnceItsTexturesAreGone) {
  ComPtr<IRenderTexture> made;
  ASSERT_EQ(render_->CreateTexture2D(SharedDesc(16, 16), &made), S_OK);
  uint64_t handle = HandleOf(made.Get());
  ComPtr<IDisplayTexture> shown;
  // The handle is valid, but the requested size has to match the 16 x 16 of the texture behind it.
  EXPECT_EQ(display_->CreateTexture(16, 8, 21, &shown, &handle), E_INVALIDARG);
  EXPECT_FALSE(shown);

  ComPtr<IRenderTexture> opened;
  ASSERT_EQ(render_->OpenSharedResource(handle, &opened), S_OK);
  // With made gone, opened alone holds the memory. Once both are released, the same number opens
  // nothing: a handle does not keep pixels alive.
  made.Unset();
  EXPECT_EQ(render_->OpenSharedResource(handle, &made), S_OK);  // the opened texture keeps the pixels
  made.Unset();
  opened.Unset();
  EXPECT_EQ(render_->OpenSharedResource(handle, &made), E_INVALIDARG);
  EXPECT_EQ(render_->OpenSharedResource(0, &made), E_INVALIDARG);
}

TEST_F(CpuDeviceTest, PrivateTexturesHaveNoHandleAndBadSizesAreRefused) {
  ComPtr<IRenderTexture> made;
  ASSERT_EQ(render_->CreateTexture2D(TextureDesc{8, 8, 87}, &made), S_OK);
  EXPECT_EQ(HandleOf(made.Get()), 0u);
  // Each row breaks one rule: no width, no height, format 0, and a side one above the limit. made
  // holds a texture before the first round, so the check for empty also covers the old one being
  // let go.
  for (const TextureDesc& desc : {TextureDesc{0, 8, 87}, TextureDesc{8, 0, 87}, TextureDesc{8, 8, 0},
                                  TextureDesc{TextureMemory::kMaxSide + 1, 8, 87}}) {
    EXPECT_EQ(render_->CreateTexture2D(desc, &made), E_INVALIDARG) << desc.width << "x" << desc.height;
    EXPECT_FALSE(made);
  }
  ComPtr<IDisplayTexture> shown;
  ASSERT_EQ(display_->CreateTexture(8, 8, 21, &shown, nullptr), S_OK);
  ComPtr<ISurface> surface;
  EXPECT_EQ(surface.QI(shown.Get()), E_NOINTERFACE);  // a display texture is no surface
}

TEST_F(CpuDeviceTest, CopyTakesOnlyTheDevicesOwnTexturesAndTheirRectangle) {
  ComPtr<IRenderTexture> source, staging, foreign;
  ASSERT_EQ(render_->CreateTexture2D(SharedDesc(40, 40), &source), S_OK);
  ASSERT_EQ(render_->CreateTexture2D(TextureDesc{16, 16, 87, kUsageStaging, 0, kCpuAccessRead}, &staging), S_OK);
  ComPtr<IRenderDevice> other;
  ASSERT_TRUE(DXCentral::CreateDevice10(other));
  ASSERT_EQ(other->CreateTexture2D(TextureDesc{16, 16, 87}, &foreign), S_OK);

  source->Image().fill(QColor(10, 20, 30));
  EXPECT_EQ(render_->CopySubresourceRegion(staging.Get(), source.Get(), 16, 16), S_OK);
  // The last pixel of the rectangle: 16 is a count of columns and rows, so index 15 must be
  // copied.
  EXPECT_EQ(staging->Image().pixel(15, 15), qRgb(10, 20, 30));
  // 17 columns fit the 40-wide source but not the 16-wide staging texture, and the copy is
  // refused, not clipped.
  EXPECT_EQ(render_->CopySubresourceRegion(staging.Get(), source.Get(), 17, 16), E_INVALIDARG);
  // The size fits this time; the only thing wrong is that foreign belongs to the second render
  // device.
  EXPECT_EQ(render_->CopySubresourceRegion(foreign.Get(), source.Get(), 16, 16), E_INVALIDARG);
}

TEST_F(CpuDeviceTest, StagingLockIsTakenOnceAndReleasedOnce) {
  ComPtr<ISharedDeviceTexture> staging;
  ASSERT_EQ(shared_->CreateTexture2D(TextureDesc{16, 16, 87, kUsageStaging, 0, kCpuAccessRead}, &staging), S_OK);
  // A texture is either locked or not: Unmap needs a lock, and a second Map is refused while the
  // first is held.
  EXPECT_EQ(shared_->Unmap(staging.Get()), E_INVALIDARG);
  EXPECT_EQ(shared_->Map(staging.Get(), 0), S_OK);
  EXPECT_EQ(shared_->Map(staging.Get(), 0), E_INVALIDARG);
  EXPECT_EQ(shared_->Unmap(staging.Get()), S_OK);

  // The seams: "still drawing" only for a lock that must not wait; a failure for any lock.
  shared_->SetStillDrawingLocks(1);
  // One still-drawing answer is armed. The waiting Map leaves it armed, the first Map with
  // kMapDoNotWait uses it up, and the second succeeds.
  EXPECT_EQ(shared_->Map(staging.Get(), 0), S_OK);
  EXPECT_EQ(shared_->Unmap(staging.Get()), S_OK);
  EXPECT_EQ(shared_->Map(staging.Get(), kMapDoNotWait), DXGI_ERROR_WAS_STILL_DRAWING);
  EXPECT_EQ(shared_->Map(staging.Get(), kMapDoNotWait), S_OK);
  EXPECT_EQ(shared_->Unmap(staging.Get()), S_OK);
  shared_->SetFailingLocks(1);
  EXPECT_EQ(shared_->Map(staging.Get(), 0), E_FAIL);

  ComPtr<IDisplayTexture> surface;
  ASSERT_EQ(display_->CreateRenderTarget(16, 16, 21, &surface), S_OK);
  // The display device has the same seam but answers with its own result code.
  display_->SetStillDrawingLocks(1);
  EXPECT_EQ(display_->LockRect(surface.Get(), kLockReadOnly | kLockDoNotWait), D3DERR_WASSTILLDRAWING);
}

TEST_F(CpuDeviceTest, DisplayTextureKeepsPrivateDataByIdentifier) {
  ComPtr<IDisplayTexture> texture;
  ASSERT_EQ(display_->CreateTexture(8, 8, 21, &texture, nullptr), S_OK);
  constexpr GUID kKey{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  // Differs from kKey in the last byte only, so a lookup that compares less than the whole
  // identifier would find the wrong entry.
  constexpr GUID kOther{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 12}};
  uint64_t value = 0x1122334455667788, read = 0;
  uint32_t size = sizeof read;
  EXPECT_EQ(texture->GetPrivateData(kKey, &read, &size), D3DERR_NOTFOUND);
  ASSERT_EQ(texture->SetPrivateData(kKey, &value, sizeof value), S_OK);
  EXPECT_EQ(texture->GetPrivateData(kOther, &read, &size), D3DERR_NOTFOUND);
  EXPECT_EQ(texture->GetPrivateData(kKey, &read, &size), S_OK);
  EXPECT_EQ(read, value);
  // The size goes in as the room in the buffer. With 4 bytes for an 8-byte value the call fails
  // and writes back the 8 it needs.
  uint32_t small = 4;
  EXPECT_EQ(texture->GetPrivateData(kKey, &read, &small), E_INVALIDARG);
  EXPECT_EQ(small, 8u);
}

}  // namespace
