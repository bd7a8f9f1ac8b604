#include <gtest/gtest.h>

#include <string>

#include "mox/format/AudioFormat.h"
#include "mox/format/ContainerFormat.h"
#include "mox/format/SubtitleFormat.h"
#include "mox/format/VideoFormat.h"

using namespace Quillmarsh::Mox;

namespace {

struct PcmCase {
  const char* code;
  const char* name;
  int bits;
};

class PcmFormat : public testing::TestWithParam<PcmCase> {};

TEST_P(PcmFormat, NameBitsAndCanonicalForm) {
  const uint32_t code = FourCC(*reinterpret_cast<const char(*)[5]>(GetParam().code));
  EXPECT_STREQ(AudioFormat::GetName(code), GetParam().name);
  EXPECT_EQ(AudioFormat::GetPCMBits(code), GetParam().bits);
  EXPECT_EQ(AudioFormat::GetCanonicalFormat(code), AudioFormat::LinearPCM);
  EXPECT_EQ(AudioFormat::GetCategoricalFormat(code), AudioFormat::LinearPCM);
}

INSTANTIATE_TEST_SUITE_P(Codes, PcmFormat,
                         testing::Values(PcmCase{"fl32", "32-bit Floating Point (Big Endian)", 32},
                                         PcmCase{"23lf", "32-bit Floating Point (Little Endian)", 32},
                                         PcmCase{"twos", "16-bit Signed Integer (Big Endian)", 16},
                                         PcmCase{"sowt", "16-bit Signed Integer (Little Endian)", 16},
                                         PcmCase{"in24", "24-bit Signed Integer (Big Endian)", 24},
                                         PcmCase{"42ni", "24-bit Signed Integer (Little Endian)", 24},
                                         PcmCase{"in32", "32-bit Signed Integer (Big Endian)", 32},
                                         PcmCase{"23ni", "32-bit Signed Integer (Little Endian)", 32},
                                         PcmCase{"raw ", "8-bit Unsigned Integer", 8},
                                         PcmCase{"int8", "8-bit Signed Integer", 8}));

TEST(AudioFormatTest, CompressedCodesStayThemselves) {
  EXPECT_EQ(AudioFormat::GetCanonicalFormat(AudioFormat::AAC), AudioFormat::AAC);
  EXPECT_EQ(AudioFormat::GetCategoricalFormat(AudioFormat::AC3), AudioFormat::AC3);
  EXPECT_FALSE(AudioFormat::IsPCM(AudioFormat::AC3));
  EXPECT_STREQ(AudioFormat::GetName(AudioFormat::AC3), "AC-3");
  EXPECT_EQ(AudioFormat::GetName(FourCC("zzzz")), nullptr);
}

TEST(VideoFormatTest, ProResFlavoursAndDecodedFormatsHaveNames) {
  EXPECT_STREQ(VideoFormat::GetName(FourCC("apch")), "Apple ProRes 422 HQ");
  EXPECT_STREQ(VideoFormat::GetName(FourCC("ap4x")), "Apple ProRes 4444 XQ");
  EXPECT_TRUE(VideoFormat::IsProRes(FourCC("apco")));
  EXPECT_FALSE(VideoFormat::IsProRes(FourCC("avc1")));
  for (const char* code : {"BGRA", "24BG", "UYVY", "YUYV", "I420", "YV12", "YV16", "NV12"})
    EXPECT_NE(VideoFormat::GetName(FourCC(*reinterpret_cast<const char(*)[5]>(code))), nullptr) << code;
  // Codes without a name of our own take FFmpeg's codec name.
  const char* h264 = VideoFormat::GetName(FourCC("avc1"));
  ASSERT_NE(h264, nullptr);
  EXPECT_NE(std::string(h264).find("H.264"), std::string::npos);
  EXPECT_EQ(VideoFormat::GetName(FourCC("zzzz")), nullptr);
}

TEST(ContainerFormatTest, NamesOfContainerCodes) {
  EXPECT_STREQ(ContainerFormat::GetName(FourCC("mov ")), "QuickTime Movie");
  EXPECT_STREQ(ContainerFormat::GetName(FourCC("mp2t")), "MPEG-2 Transport Stream");
  EXPECT_STREQ(ContainerFormat::GetName(FourCC("mkv ")), "Matroska");
  EXPECT_NE(ContainerFormat::GetName(FourCC("ogg ")), nullptr);  // a demuxer without a name of ours
  EXPECT_EQ(ContainerFormat::GetName(0), nullptr);
}

TEST(SubtitleFormatTest, NamesOfSubtitleCodes) {
  EXPECT_STREQ(SubtitleFormat::GetName(FourCC("c608")), "CEA-608 Closed Captions");
  EXPECT_STREQ(SubtitleFormat::GetName(FourCC("tx3g")), "3GPP Timed Text");
  EXPECT_EQ(SubtitleFormat::GetName(FourCC("zzzz")), nullptr);
}

}  // namespace
