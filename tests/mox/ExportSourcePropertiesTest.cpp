// An export checks that its video source and writer agree on the picture size before it starts, so
// the sources describe their pictures before Begin as they will after it.
#include <gtest/gtest.h>

#include "MoxTestMedia.h"
#include "mox/video/CAssetVideoComposition.h"
#include "mox/video/CAssetVideoProcessorIPP.h"

using namespace Quillmarsh::Mox;

namespace {

struct Picture {
  long width, height;
  uint32_t format;
  long long scale;
  long fieldOrder;
};

Picture Describe(CAssetVideoReader* r) {
  RObject<CVideoProperties> p(r->GetProperties());
  EXPECT_TRUE(p);
  if (!p) return {};
  return {p->GetWidth(), p->GetHeight(), p->GetFormat(), p->GetTimeScale(), p->GetFieldOrder()};
}

void ExpectSame(const Picture& a, const Picture& b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.format, b.format);
  EXPECT_EQ(a.scale, b.scale);
  EXPECT_EQ(a.fieldOrder, b.fieldOrder);
}

TEST(ExportSourceProperties, DecodedReaderDescribesItsFramesBeforeBegin) {
  RObject<CAssetVideoDecompressor> r(CAssetVideoDecompressor::Create(MoxTest::Source("decode-h264.mov", 0)));
  ASSERT_TRUE(r);
  const Picture early = Describe(r.get());
  EXPECT_EQ(early.width, 320);
  EXPECT_EQ(early.height, 240);
  RObject<CValueList<unsigned>> formats(r->GetOutputFormats());
  ASSERT_TRUE(formats && formats->GetHead());
  EXPECT_EQ(early.format, formats->GetHead()->value->Get());  // the format Begin takes
  ASSERT_EQ(r->Begin(), kOK);
  ExpectSame(early, Describe(r.get()));

  // A format chosen before Begin shows at once.
  RObject<CAssetVideoDecompressor> bgra(CAssetVideoDecompressor::Create(MoxTest::Source("decode-h264.mov", 0)));
  ASSERT_EQ(bgra->SetOutputFormat(FourCC("BGRA")), kOK);
  EXPECT_EQ(Describe(bgra.get()).format, FourCC("BGRA"));
}

TEST(ExportSourceProperties, CompositionDescribesTheProcessorsOutputBeforeBegin) {
  RObject<CAssetVideoDecompressor> r(CAssetVideoDecompressor::Create(MoxTest::Source("decode-mpeg2i.ts", 0)));
  RObject<CAssetVideoProcessor> p(CAssetVideoProcessorIPP::Create());
  ASSERT_TRUE(r && p);
  p->SetTargetFieldOrder(1);
  p->SetDeinterlacingMode(2);
  p->SetCrop(Rectangle32{10, 0, 10, 0});
  p->SetResizeMode(2, 0, 0, 0, 1);
  p->SetTargetDimensions(640, 360);
  RObject<CAssetVideoComposition> c(new CAssetVideoComposition());
  ASSERT_EQ(c->SetSource(r.get()), kOK);
  ASSERT_EQ(c->SetProcessor(p.get()), kOK);

  RObject<CVideoProperties> source(r->GetProperties());
  ASSERT_TRUE(source);
  const Picture early = Describe(c.get());
  EXPECT_EQ(early.width, 640);
  EXPECT_EQ(early.height, 360);
  EXPECT_EQ(early.format, FourCC("BGRA"));
  EXPECT_EQ(early.scale, 2 * source->GetTimeScale());  // one frame per field
  EXPECT_EQ(early.fieldOrder, 1);
  ASSERT_EQ(c->Begin(), kOK);
  ExpectSame(early, Describe(c.get()));
  RObject<CVideoSample> first;
  ASSERT_EQ(c->ReadSample(*&first), kOK);
  RObject<CMediaSampleDataReference> data(first->GetDataReference());
  ASSERT_TRUE(data && data->IsType(CPixelDataReference::kType));
  EXPECT_EQ(static_cast<CPixelDataReference*>(data.get())->GetWidth(), 640);
  EXPECT_EQ(static_cast<CPixelDataReference*>(data.get())->GetHeight(), 360);
  c->End();
}

TEST(ExportSourceProperties, ProcessorOutputFollowsSettingsMadeAfterAnEarlyLook) {
  RObject<CAssetVideoDecompressor> r(CAssetVideoDecompressor::Create(MoxTest::Source("decode-h264.mov", 0)));
  RObject<CVideoProperties> in(r->GetProperties());
  RObject<CAssetVideoProcessor> p(CAssetVideoProcessorIPP::Create());
  ASSERT_EQ(p->SetInputProperties(in.get()), kOK);
  RObject<CVideoProperties> before;
  ASSERT_EQ(p->GetOutputProperties(*&before), kOK);
  EXPECT_EQ(before->GetWidth(), 320);
  p->SetTargetDimensions(160, 90);
  RObject<CVideoProperties> after;
  ASSERT_EQ(p->GetOutputProperties(*&after), kOK);
  EXPECT_EQ(after->GetWidth(), 160);
  EXPECT_EQ(after->GetHeight(), 90);
}

}  // namespace
