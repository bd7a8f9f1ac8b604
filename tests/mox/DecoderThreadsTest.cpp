#include <gtest/gtest.h>

#include "mox/internal/StreamDecoder.h"

using namespace Quillmarsh::Mox;

// Up to 1080p the default leaves two cores to the conversion and the caller where there are six or
// more, and takes no more than eight; larger pictures decode on one thread per core.
TEST(DefaultDecoderThreads, TwoFewerThanTheCoresUpTo1080pAtMostEightOnePerCoreAbove) {
  EXPECT_EQ(Av::DefaultDecoderThreads(8, 1920, 1080), 6);
  EXPECT_EQ(Av::DefaultDecoderThreads(8, 1920, 1088), 6);
  EXPECT_EQ(Av::DefaultDecoderThreads(6, 1280, 720), 4);
  EXPECT_EQ(Av::DefaultDecoderThreads(4, 1920, 1080), 4);
  EXPECT_EQ(Av::DefaultDecoderThreads(10, 1920, 1080), 8);
  EXPECT_EQ(Av::DefaultDecoderThreads(16, 1920, 1080), 8);
  EXPECT_EQ(Av::DefaultDecoderThreads(64, 640, 480), 8);
  EXPECT_EQ(Av::DefaultDecoderThreads(8, 3840, 2160), 8);
  EXPECT_EQ(Av::DefaultDecoderThreads(16, 3840, 2160), 16);
  EXPECT_EQ(Av::DefaultDecoderThreads(6, 2560, 1440), 6);
  EXPECT_EQ(Av::DefaultDecoderThreads(0, 3840, 2160), 1);
  EXPECT_EQ(Av::DefaultDecoderThreads(1, 640, 480), 1);
}
