#include "mox/internal/SharedPicture.h"

#include <gtest/gtest.h>

#include <vector>

#include "MoxTestMedia.h"
#include "DecoderThreadCounts.h"
#include "SingleThreadDecode.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/reader/CAssetVideoDecompressor.h"

extern "C" {
#include <libavutil/frame.h>
}

using namespace Quillmarsh::Mox;

namespace {

// A 4:2:0 picture in one buffer, as the decoder's pool lays them out, each byte numbered.
Av::FramePtr NumberedPicture(int width, int height) {
  Av::FramePtr f = Av::NewFrame();
  if (!f) return f;
  f->format = AV_PIX_FMT_YUV420P;
  f->width = width;
  f->height = height;
  if (av_frame_get_buffer(f.get(), 64) < 0) return {};
  for (int p = 0; p < 3; ++p) {
    const int rows = p == 0 ? height : (height + 1) / 2;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < f->linesize[p]; ++x) f->data[p][y * f->linesize[p] + x] = uint8_t(p * 61 + y * 7 + x);
  }
  return f;
}

TEST(SharedPicture, ADecodedPictureInTheFormatAskedForIsSharedAndOutlivesItsFrame) {
  Av::FramePtr frame = NumberedPicture(70, 41);
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->buf[1], nullptr) << "the planes are expected in one buffer";
  const uint64_t sum = MoxTest::FrameChecksum(frame.get());
  CPixelDataReference* raw = nullptr;
  ASSERT_EQ(Av::ShareDecodedPicture(frame.get(), FourCC("I420"), raw), kOK);
  RObject<CPixelDataReference> shared(raw);
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(shared->Plane(p), frame->data[p]) << "plane " << p;
    EXPECT_EQ(shared->GetLayout().stride[p], frame->linesize[p]) << "plane " << p;
  }
  EXPECT_EQ(shared->GetWidth(), 70);
  EXPECT_EQ(shared->GetHeight(), 41);
  EXPECT_EQ(av_buffer_get_ref_count(frame->buf[0]), 2) << "the reference holds the decoder's buffer";
  // The whole layout lies inside the buffer: a reader of length bytes from the base reads nothing else.
  EXPECT_LE(shared->Plane(0) + shared->GetLayout().length, frame->buf[0]->data + frame->buf[0]->size);
  frame.reset();
  EXPECT_EQ(MoxTest::PictureChecksum(shared.get()), sum) << "the pixels stay while the reference lives";
}

struct RefusedCase {
  const char* name;
  uint32_t code;
  void (*spoil)(AVFrame*);
};

class SharedPictureRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SharedPictureRefused, IsLeftToTheConverter) {
  Av::FramePtr frame = NumberedPicture(64, 32);
  ASSERT_TRUE(frame);
  Av::FramePtr keep(av_frame_clone(frame.get()));  // the buffers, whatever the case does to the frame
  ASSERT_TRUE(keep);
  if (GetParam().spoil) GetParam().spoil(frame.get());
  const int holders = av_buffer_get_ref_count(keep->buf[0]);
  CPixelDataReference* raw = reinterpret_cast<CPixelDataReference*>(1);
  EXPECT_EQ(Av::ShareDecodedPicture(frame.get(), GetParam().code, raw), kErrUnsupported);
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(av_buffer_get_ref_count(keep->buf[0]), holders) << "nothing is held";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedPictureRefused,
    ::testing::Values(
        // The same FFmpeg format with the chroma planes the other way round.
        RefusedCase{"SwappedChromaCode", FourCC("YV12"), nullptr},
        RefusedCase{"AnotherFormat", FourCC("BGRA"), nullptr},
        RefusedCase{"FlippedRows", FourCC("I420"),
                    [](AVFrame* f) {
                      f->data[0] += f->linesize[0] * (f->height - 1);
                      f->linesize[0] = -f->linesize[0];
                    }},
        // A plane outside the first buffer (FFmpeg's own pool gives each plane a buffer of its own).
        RefusedCase{"PlaneInAnotherBuffer", FourCC("I420"),
                    [](AVFrame* f) {
                      static uint8_t elsewhere[32 * 16 * 2];
                      f->data[2] = elsewhere;
                    }},
        RefusedCase{"PlanesOutOfOrder", FourCC("I420"), [](AVFrame* f) { std::swap(f->data[1], f->data[2]); }},
        // Memory the frame wraps without owning it.
        RefusedCase{"NoBuffer", FourCC("I420"), [](AVFrame* f) { av_buffer_unref(&f->buf[0]); }}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Shared pictures are the decoder's own: every one of a whole file's frames held at once keeps the
// picture it had when read, while the decoder goes on decoding into its pool (sized by its threads).
TEST(SharedPicture, HeldFramesOfTheReaderKeepTheirPicturesWhileDecodingGoesOn) {
  for (const int threads : MoxTest::kDecoderThreadCounts)
    for (const char* fixture : {"seek-h264.mp4", "seek-hevc.ts"}) {
      SCOPED_TRACE(std::string(fixture) + " on " + MoxTest::ThreadsName(threads));
      const MoxTest::FixedDecoderThreads fixed(threads);
      const MoxTest::StraightFrames single = MoxTest::SingleThreadDecode(MoxTest::Fixture(fixture), 0);
      ASSERT_GT(single.sums.size(), 20u);
      RObject<CAssetReader2> asset = tavrel::test::OpenFixture(fixture);
      ASSERT_TRUE(asset && asset->WaitForIndexer(20000) == kOK);
      RObject<CAssetVideoDecompressor> reader(asset->CreateDecompressedVideoReader(0));
      ASSERT_TRUE(reader);
      ASSERT_EQ(reader->SetOutputFormat(FourCC("I420")), kOK);
      ASSERT_EQ(reader->Begin(), kOK);
      std::vector<RObject<CVideoSample>> held;
      for (;;) {
        RObject<CVideoSample> s;
        const Status st = reader->ReadSample(*&s);
        if (st == kEndOfData) break;
        ASSERT_EQ(st, kOK);
        held.push_back(s);
      }
      ASSERT_EQ(held.size(), single.sums.size());
      // A seek decodes its group of pictures again into the same pool.
      ASSERT_EQ(reader->Seek(0, false), kOK);
      RObject<CVideoSample> again;
      ASSERT_EQ(reader->ReadSample(*&again), kOK);
      size_t i = 0;
      for (auto it = single.sums.begin(); it != single.sums.end(); ++it, ++i) {
        RObject<CMediaSampleDataReference> data(held[i]->GetDataReference());
        EXPECT_EQ(MoxTest::PictureChecksum(data.get()), it->second) << "frame " << i;
      }
    }
}

}  // namespace
