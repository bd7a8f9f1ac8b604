#include "mox/internal/PictureConverter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DecoderThreadCounts.h"

using namespace Quillmarsh::Mox;

namespace {

// A 1080p 4:2:0 picture of uneven content, in buffers of its own (the scaler's threads need them).
Av::FramePtr TestPicture() {
  Av::FramePtr f = Av::NewFrame();
  f->format = AV_PIX_FMT_YUV420P;
  f->width = 1920;
  f->height = 1080;
  if (av_frame_get_buffer(f.get(), 0) < 0) return {};
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < (p ? 540 : 1080); ++y)
      for (int x = 0; x < f->linesize[p]; ++x)
        f->data[p][size_t(y) * f->linesize[p] + x] = uint8_t((x * 7 + y * 13 + p * 50) ^ (x * y));
  return f;
}

// The bytes of a conversion to BGRA at the size given (0: the picture's own).
std::vector<uint8_t> ToBgra(Av::PictureConverter& converter, const AVFrame* picture, int width, int height) {
  const int w = width ? width : picture->width;
  const int h = height ? height : picture->height;
  std::vector<uint8_t> out(size_t(w) * h * 4);
  uint8_t* data[4] = {out.data(), nullptr, nullptr, nullptr};
  const int linesize[4] = {w * 4, 0, 0, 0};
  EXPECT_EQ(converter.ToMemory(picture, FourCC("BGRA"), width, height, data, linesize), kOK);
  return out;
}

// Large pictures convert in slices on the scaler's threads, one per core by default: at every count the
// same size and a smaller one give the bytes of a conversion on one thread.
TEST(PictureConverter, SlicesOnAnyNumberOfThreadsGiveThePicturesOfOne) {
  const Av::FramePtr picture = TestPicture();
  ASSERT_TRUE(picture);
  for (const auto [width, height] : {std::pair{0, 0}, std::pair{1280, 720}}) {
    Av::PictureConverter one;
    one.SetScalerThreads(1);
    const std::vector<uint8_t> want = ToBgra(one, picture.get(), width, height);
    for (const int threads : MoxTest::kDecoderThreadCounts) {
      SCOPED_TRACE(std::to_string(width) + " wide on " + MoxTest::ThreadsName(threads));
      Av::PictureConverter converter;
      converter.SetScalerThreads(threads);
      EXPECT_TRUE(ToBgra(converter, picture.get(), width, height) == want);
    }
  }
}

}  // namespace
