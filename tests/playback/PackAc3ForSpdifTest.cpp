#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "playback/audio/PackAc3ForSpdif.h"
#include "support/TemporaryFolder.h"

namespace {

using Tavrel::Ac3FrameWords;
using Tavrel::kAc3BurstBytes;
using Tavrel::PackAc3ForSpdif;

// An AC-3 frame of `bytes` bytes: sync word, CRC, the rate and size codes, bsid 8 with the bsmod,
// then a counting pattern that shows where every byte lands.
std::vector<uint8_t> Frame(uint8_t fscod, uint8_t frmsizecod, uint8_t bsmod, size_t bytes) {
  std::vector<uint8_t> frame(std::max<size_t>(bytes, 6));
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7 + 3);
  frame[0] = 0x0B;
  frame[1] = 0x77;
  frame[4] = static_cast<uint8_t>(fscod << 6 | frmsizecod);
  frame[5] = static_cast<uint8_t>(8 << 3 | bsmod);
  return frame;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PackAc3ForSpdifTest, FrameBecomesOneBurstWithPreamblePayloadAndStuffing) {
  // 48 kHz, 448 kbit/s.
  const std::vector<uint8_t> frame = Frame(0, 30, 5, 1792);
  ASSERT_EQ(Ac3FrameWords(0, 30), 896);
  std::vector<uint8_t> burst(kAc3BurstBytes, 0xEE);
  ASSERT_TRUE(PackAc3ForSpdif(frame.data(), frame.size(), burst.data(), burst.size()));

  const std::vector<uint8_t> preamble(burst.begin(), burst.begin() + 8);
  // Pa F872, Pb 4E1F, data type 1 with bsmod 5, Pd 14336 bits, all little-endian.
  EXPECT_EQ(preamble, (std::vector<uint8_t>{0x72, 0xF8, 0x1F, 0x4E, 0x01, 0x05, 0x00, 0x38}));
  EXPECT_EQ(burst[8], 0x77);
  EXPECT_EQ(burst[9], 0x0B);
  for (size_t i = 0; i < frame.size(); i += 2) {
    ASSERT_EQ(burst[8 + i], frame[i + 1]) << "byte " << i;
    ASSERT_EQ(burst[9 + i], frame[i]) << "byte " << i;
  }
  for (size_t i = 1800; i < kAc3BurstBytes; ++i) ASSERT_EQ(burst[i], 0) << "stuffing at " << i;
}

TEST(PackAc3ForSpdifTest, FrameWordsFollowTheRateColumns) {
  struct Case {
    uint32_t fscod, frmsizecod;
    int32_t words;
  };
  const Case cases[] = {
      {1, 0, 69}, {1, 1, 70},    {1, 36, 1393}, {1, 37, 1394}, {1, 38, -1},   {1, 39, 0},
      {0, 0, 64}, {0, 37, 1280}, {0, 38, 0},    {2, 0, 96},    {2, 37, 1920}, {3, 10, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Ac3FrameWords(c.fscod, c.frmsizecod), c.words) << "fscod " << c.fscod << " frmsizecod " << c.frmsizecod;
}

TEST(PackAc3ForSpdifTest, RefusedInputsLeaveTheDestinationAlone) {
  const std::vector<uint8_t> frame = Frame(0, 30, 0, 1792);
  std::vector<uint8_t> notSynced = frame;
  notSynced[0] = 0x0C;
  struct Case {
    const char* name;
    std::vector<uint8_t> source;
    size_t destinationSize;
  };
  const Case cases[] = {
      {"destination one byte short", frame, kAc3BurstBytes - 1},
      {"no sync word", notSynced, kAc3BurstBytes},
      {"five-byte source", std::vector<uint8_t>(frame.begin(), frame.begin() + 5), kAc3BurstBytes},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> burst(c.destinationSize, 0xEE);
    EXPECT_FALSE(PackAc3ForSpdif(c.source.data(), c.source.size(), burst.data(), burst.size())) << c.name;
    EXPECT_EQ(burst, std::vector<uint8_t>(c.destinationSize, 0xEE)) << c.name;
  }
}

TEST(PackAc3ForSpdifTest, RefusedFramesKeepNothingButTheHeaderCopy) {
  struct Case {
    const char* name;
    std::vector<uint8_t> source;
  };
  const Case cases[] = {
      {"frame-size code 40", Frame(0, 40, 0, 4000)},
      {"source shorter than its frame", Frame(0, 30, 0, 1000)},
      {"44.1 kHz code 38", Frame(1, 38, 0, 4000)},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> burst(kAc3BurstBytes, 0xEE);
    EXPECT_FALSE(PackAc3ForSpdif(c.source.data(), c.source.size(), burst.data(), burst.size())) << c.name;
    for (size_t i = 0; i < kAc3BurstBytes; ++i) {
      if (i >= 8 && i < 14) continue;
      ASSERT_EQ(burst[i], 0xEE) << c.name << " at " << i;
    }
  }
}

TEST(PackAc3ForSpdifTest, EmptyFrameCodesGiveAnEmptyBurst) {
  for (uint8_t code : {38, 39}) {
    const std::vector<uint8_t> frame = Frame(0, code, 2, 64);
    std::vector<uint8_t> burst(kAc3BurstBytes, 0xEE);
    ASSERT_TRUE(PackAc3ForSpdif(frame.data(), frame.size(), burst.data(), burst.size())) << int(code);
    EXPECT_EQ(burst[6], 0);
    EXPECT_EQ(burst[7], 0);
    for (size_t i = 8; i < kAc3BurstBytes; ++i) ASSERT_EQ(burst[i], 0) << int(code) << " at " << i;
  }
}

// The reference muxer's bursts of a generated AC-3 stream are ours byte for byte.
TEST(PackAc3ForSpdifTest, BurstsOfAnEncodedStreamMatchTheReferenceMuxer) {
  tavrel::test::TemporaryFolder folder("tavrel-spdif");
  ASSERT_FALSE(folder.Path().empty());
  const std::string ac3 = folder.At("tone.ac3");
  const std::string spdif = folder.At("tone.spdif");
  const std::string encode =
      "ffmpeg -v error -y -f lavfi -i sine=frequency=1000:sample_rate=48000:duration=0.5 "
      "-ac 2 -c:a ac3 -b:a 448k -f ac3 '" +
      ac3 + "'";
  const std::string wrap = "ffmpeg -v error -y -i '" + ac3 + "' -c copy -f spdif '" + spdif + "'";
  ASSERT_EQ(std::system(encode.c_str()), 0);
  ASSERT_EQ(std::system(wrap.c_str()), 0);
  const std::vector<uint8_t> stream = ReadFile(ac3);
  const std::vector<uint8_t> reference = ReadFile(spdif);

  size_t offset = 0;
  size_t bursts = 0;
  while (offset + 6 <= stream.size()) {
    const size_t bytes = 2 * static_cast<size_t>(Ac3FrameWords(stream[offset + 4] >> 6, stream[offset + 4] & 0x3F));
    ASSERT_GT(bytes, 0u);
    ASSERT_LE(offset + bytes, stream.size());
    std::vector<uint8_t> burst(kAc3BurstBytes);
    ASSERT_TRUE(PackAc3ForSpdif(stream.data() + offset, bytes, burst.data(), burst.size())) << "frame " << bursts;
    ASSERT_GE(reference.size(), (bursts + 1) * kAc3BurstBytes);
    ASSERT_TRUE(std::equal(burst.begin(), burst.end(), reference.begin() + bursts * kAc3BurstBytes))
        << "frame " << bursts;
    offset += bytes;
    ++bursts;
  }
  EXPECT_EQ(offset, stream.size());
  EXPECT_GT(bursts, 10u);
  EXPECT_EQ(reference.size(), bursts * kAc3BurstBytes);
}

}  // namespace
