#include "mox/video/CAssetVideoProcessor.h"

#include <gtest/gtest.h>

#include "MoxTestMedia.h"
#include "mox/graphics/CGraphicsContext_Memory.h"
#include "mox/graphics/CGraphicsSurfaceDataReference.h"
#include "mox/video/CAssetVideoComposition.h"
#include "mox/video/CAssetVideoProcessorIPP.h"
#include "mox/video/CVideoFormatConverter.h"

using namespace Quillmarsh::Mox;

namespace {

RObject<CAssetVideoDecompressor> Reader(const char* fixture) {
  RObject<CAssetVideoDecompressor> r(CAssetVideoDecompressor::Create(MoxTest::Source(fixture, 0)));
  if (r && r->Begin() != kOK) r.SafeRelease();
  return r;
}

RObject<CVideoSample> FirstFrame(CAssetVideoReader* r) {
  RObject<CVideoSample> s;
  EXPECT_EQ(r->ReadSample(*&s), kOK);
  return s;
}

struct Bgra { uint8_t b, g, r, a; };
Bgra PixelAt(CVideoSample* s, int x, int y) {
  RObject<CMediaSampleDataReference> data(s->GetDataReference());
  CLockedDataReference lock(data.get());
  const uint8_t* p = lock.GetData() + size_t(y) * size_t(lock.GetStride()) + size_t(x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

struct ResizeCase {
  const char* name;
  int32_t mode;
  bool pillarbox;  // the 4:3 source leaves filled columns at the sides of the 16:9 target
};

class ProcessorResize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ProcessorResize, CropAndTargetGiveTargetSizedBgraFrames) {
  RObject<CAssetVideoDecompressor> reader = Reader("decode-h264.mov");
  ASSERT_TRUE(reader);
  RObject<CVideoProperties> in(reader->GetProperties());
  RObject<CAssetVideoProcessor> p(CAssetVideoProcessorIPP::Create());
  ASSERT_TRUE(p);
  p->SetInputProperties(in.get());
  p->SetCrop(Rectangle32{10, 0, 10, 0});
  p->SetResizeMode(GetParam().mode, 0.0, 0.0, 0.0, 1.0);
  p->SetTargetDimensions(640, 360);
  ASSERT_EQ(p->Begin(), kOK);
  RObject<CVideoProperties> outProps;
  ASSERT_EQ(p->GetOutputProperties(*&outProps), kOK);
  EXPECT_EQ(outProps->GetWidth(), 640);
  EXPECT_EQ(outProps->GetHeight(), 360);
  EXPECT_EQ(outProps->GetFormat(), FourCC("BGRA"));
  for (int i = 0; i < 3; ++i) {
    RObject<CVideoSample> frame = FirstFrame(reader.get());
    ASSERT_EQ(p->AddSourceSample(frame.get(), nullptr), kOK);
    RObject<CVideoSample> out;
    ASSERT_EQ(p->GetTargetSample(*&out), kOK);
    EXPECT_EQ(out->GetTime(), frame->GetTime());
    RObject<CMediaSampleDataReference> data(out->GetDataReference());
    ASSERT_TRUE(data->IsType(CPixelDataReference::kType));
    auto* pix = static_cast<CPixelDataReference*>(data.get());
    EXPECT_EQ(pix->GetWidth(), 640);
    EXPECT_EQ(pix->GetHeight(), 360);
    EXPECT_EQ(pix->GetFormat(), FourCC("BGRA"));
    const Bgra edge = PixelAt(out.get(), 0, 180);
    if (GetParam().pillarbox) {
      EXPECT_EQ(edge.r + edge.g + edge.b, 0);
      EXPECT_EQ(edge.a, 255);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ProcessorResize,
                         ::testing::Values(ResizeCase{"NoScaling", 1, true}, ResizeCase{"Fit", 2, true},
                                           ResizeCase{"Fill", 3, false}, ResizeCase{"Stretch", 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CAssetVideoProcessor, WithoutTargetTheCropDecidesTheSize) {
  RObject<CAssetVideoDecompressor> reader = Reader("decode-h264.mov");
  RObject<CVideoProperties> in(reader->GetProperties());
  RObject<CAssetVideoProcessor> p(CAssetVideoProcessorIPP::Create());
  p->SetInputProperties(in.get());
  p->SetCrop(Rectangle32{10, 20, 30, 40});
  ASSERT_EQ(p->Begin(), kOK);
  RObject<CVideoSample> frame = FirstFrame(reader.get());
  ASSERT_EQ(p->AddSourceSample(frame.get(), nullptr), kOK);
  RObject<CVideoSample> out;
  ASSERT_EQ(p->GetTargetSample(*&out), kOK);
  RObject<CMediaSampleDataReference> data(out->GetDataReference());
  auto* pix = static_cast<CPixelDataReference*>(data.get());
  EXPECT_EQ(pix->GetWidth(), 320 - 70);
  EXPECT_EQ(pix->GetHeight(), 240 - 30);
}

TEST(CAssetVideoProcessor, SingleFrameDeinterlacingAnswersAtOnce) {
  RObject<CAssetVideoDecompressor> reader = Reader("decode-mpeg2i.ts");
  ASSERT_TRUE(reader);
  RObject<CVideoProperties> in(reader->GetProperties());
  EXPECT_EQ(in->GetFieldOrder(), 2);
  RObject<CAssetVideoProcessor> p(CAssetVideoProcessorIPP::Create());
  p->SetInputProperties(in.get());
  p->SetDeinterlacingMode(1);
  p->SetTargetFieldOrder(1);
  ASSERT_EQ(p->Begin(), kOK);
  for (int i = 0; i < 3; ++i) {
    RObject<CVideoSample> frame = FirstFrame(reader.get());
    ASSERT_EQ(p->AddSourceSample(frame.get(), nullptr), kOK);
    RObject<CVideoSample> out;
    ASSERT_EQ(p->GetTargetSample(*&out), kOK);
    EXPECT_EQ(out->GetTime(), frame->GetTime());
    EXPECT_EQ(out->GetFrameNumber(), frame->GetFrameNumber());
  }
  RObject<CVideoSample> none;
  EXPECT_NE(p->GetTargetSample(*&none), kOK);
}

TEST(CAssetVideoComposition, FieldRateDeinterlacingDoublesTheFrameCount) {
  RObject<CAssetVideoDecompressor> plain = Reader("decode-mpeg2i.ts");
  int source = 0;
  for (RObject<CVideoSample> s; plain->ReadSample(*&s) == kOK;) ++source;
  ASSERT_GT(source, 10);

  RObject<CAssetVideoDecompressor> reader(CAssetVideoDecompressor::Create(MoxTest::Source("decode-mpeg2i.ts", 0)));
  RObject<CAssetVideoProcessor> p(CAssetVideoProcessorIPP::Create());
  p->SetDeinterlacingMode(2);
  p->SetTargetFieldOrder(1);
  RObject<CAssetVideoComposition> c(new CAssetVideoComposition());
  ASSERT_EQ(c->SetSource(reader.get()), kOK);
  ASSERT_EQ(c->SetProcessor(p.get()), kOK);
  ASSERT_EQ(c->Begin(), kOK);
  RObject<CVideoProperties> props(c->GetProperties());
  RObject<CVideoProperties> in(reader->GetProperties());
  EXPECT_EQ(props->GetTimeScale(), 2 * in->GetTimeScale());
  EXPECT_EQ(props->GetFieldOrder(), 1);
  int frames = 0;
  int64_t last = -1;
  for (;;) {
    RObject<CVideoSample> s;
    Status st = c->ReadSample(*&s);
    if (st == kEndOfData) break;
    ASSERT_EQ(st, kOK);
    EXPECT_GT(s->GetTime(), last);
    last = s->GetTime();
    ++frames;
  }
  EXPECT_EQ(frames, 2 * source);
}

TEST(CVideoFormatConverter, ConvertsIntoMemoryOrIntoTheContextsSurfaces) {
  RObject<CAssetVideoDecompressor> reader = Reader("decode-h264.mov");
  RObject<CVideoProperties> in(reader->GetProperties());
  ASSERT_EQ(in->GetFormat(), FourCC("I420"));
  RObject<CVideoSample> frame = FirstFrame(reader.get());

  RObject<CVideoFormatConverter> plain(new CVideoFormatConverter());
  plain->SetInputProperties(in.get());
  ASSERT_EQ(plain->SetOutputFormat(FourCC("BGRA")), kOK);
  EXPECT_EQ(plain->SetOutputFormat(FourCC("RGBA")), kErrUnsupported);
  RObject<CVideoSample> out;
  EXPECT_EQ(plain->Convert(frame.get(), 0, *&out), kErrNotInitialized);
  ASSERT_EQ(plain->Begin(), kOK);
  ASSERT_EQ(plain->Convert(frame.get(), 0, *&out), kOK);
  EXPECT_EQ(out->GetTime(), frame->GetTime());
  const Bgra memoryPixel = PixelAt(out.get(), 100, 100);

  RObject<CGraphicsContext_Memory> ctx(new CGraphicsContext_Memory());
  RObject<CVideoFormatConverter> toSurface(new CVideoFormatConverter());
  toSurface->SetInputProperties(in.get());
  toSurface->SetGraphicsContext(ctx.get());
  ASSERT_EQ(toSurface->Begin(), kOK);
  RObject<CVideoSample> surfaced;
  ASSERT_EQ(toSurface->Convert(frame.get(), 0, *&surfaced), kOK);
  RObject<CMediaSampleDataReference> data(surfaced->GetDataReference());
  ASSERT_TRUE(data->IsType(CGraphicsSurfaceDataReference::kType));
  const Bgra surfacePixel = PixelAt(surfaced.get(), 100, 100);
  EXPECT_EQ(memoryPixel.r, surfacePixel.r);
  EXPECT_EQ(memoryPixel.g, surfacePixel.g);
  EXPECT_EQ(memoryPixel.b, surfacePixel.b);
  EXPECT_EQ(surfacePixel.a, 255);
  EXPECT_EQ(plain->Convert(nullptr, 0, *&out), kErrInvalidArg);
}

}  // namespace
