#include "mox/internal/TimeCodeMessages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MoxTestMedia.h"
#include "mox/reader/CAssetReader2.h"

using namespace Quillmarsh::Mox;

namespace {

// Writes bits most significant first, as the coded messages hold them.
class BitWriter {
 public:
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      current_ = uint8_t(current_ << 1 | ((value >> i) & 1));
      if (++count_ == 8) Flush();
    }
  }
  // A message's payload ends on a byte: a one, then zeros.
  std::vector<uint8_t> Aligned() {
    if (count_ != 0) {
      Put(1, 1);
      while (count_ != 0) Put(0, 1);
    }
    return bytes_;
  }

 private:
  void Flush() {
    bytes_.push_back(current_);
    current_ = 0;
    count_ = 0;
  }
  std::vector<uint8_t> bytes_;
  uint8_t current_ = 0;
  int count_ = 0;
};

struct Code {
  uint32_t hh, mm, ss, ff;
  bool drop;
};

// An SEI unit (start code, header, one message, trailing bits) with emulation prevention.
std::vector<uint8_t> SeiUnit(bool hevc, const Code& c) {
  BitWriter w;
  if (hevc)
    w.Put(1, 2);  // one clock timestamp
  else
    w.Put(0, 4);  // a frame: one clock timestamp (the stream has no HRD delays)
  w.Put(1, 1);
  if (!hevc) w.Put(0, 2);  // ct_type
  w.Put(0, 1);
  w.Put(0, 5);
  w.Put(1, 1);  // full
  w.Put(0, 1);
  w.Put(c.drop, 1);
  w.Put(c.ff, hevc ? 9 : 8);
  w.Put(c.ss, 6);
  w.Put(c.mm, 6);
  w.Put(c.hh, 5);
  // No time offset: HEVC says its length (0); H.264 without HRD parameters has 24 bits of it.
  w.Put(0, hevc ? 5 : 24);
  const std::vector<uint8_t> payload = w.Aligned();
  std::vector<uint8_t> rbsp = {uint8_t(hevc ? 136 : 1), uint8_t(payload.size())};
  rbsp.insert(rbsp.end(), payload.begin(), payload.end());
  rbsp.push_back(0x80);
  std::vector<uint8_t> unit = {0, 0, 0, 1};
  if (hevc) {
    unit.push_back(39 << 1);
    unit.push_back(1);
  } else {
    unit.push_back(6);
  }
  int zeros = 0;
  for (uint8_t b : rbsp) {
    if (zeros >= 2 && b <= 3) {
      unit.push_back(3);
      zeros = 0;
    }
    zeros = b == 0 ? zeros + 1 : 0;
    unit.push_back(b);
  }
  return unit;
}

// The stream with its SEI units taken out and the message put before the first picture.
std::vector<uint8_t> WithTimeCode(const std::vector<uint8_t>& stream, bool hevc, const Code& c) {
  std::vector<size_t> starts;
  for (size_t i = 0; i + 3 <= stream.size(); ++i)
    if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) starts.push_back(i + 3);
  std::vector<uint8_t> out;
  bool inserted = false;
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t begin = starts[k];
    size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : stream.size();
    while (end > begin && stream[end - 1] == 0) --end;
    const int type = hevc ? (stream[begin] >> 1) & 0x3F : stream[begin] & 0x1F;
    const bool sei = hevc ? type == 39 || type == 40 : type == 6;
    const bool picture = hevc ? type < 32 : type == 1 || type == 5;
    if (sei) continue;
    if (picture && !inserted) {
      const std::vector<uint8_t> unit = SeiUnit(hevc, c);
      out.insert(out.end(), unit.begin(), unit.end());
      inserted = true;
    }
    out.insert(out.end(), {0, 0, 0, 1});
    out.insert(out.end(), stream.begin() + long(begin), stream.begin() + long(end));
  }
  return out;
}

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) out += line;
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

struct MessageCase {
  const char* name;
  bool hevc;
  const char* container;  // "" for the raw stream
  Code code;
  const char* text;
};

class TimeCodeMessage : public ::testing::TestWithParam<MessageCase> {};

// The first sample's time code is read from the message in the first picture's packet; FFmpeg's decoder
// reads the same from the decoded frame.
TEST_P(TimeCodeMessage, GivesTheCodeTheDecoderReads) {
  const MessageCase& c = GetParam();
  std::ifstream in(MoxTest::Fixture(c.hevc ? "sei-base.hevc" : "sei-base.h264"), std::ios::binary);
  const std::vector<uint8_t> base{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(base.empty());
  const std::vector<uint8_t> stream = WithTimeCode(base, c.hevc, c.code);
  const std::string raw = ::testing::TempDir() + "tc-" + c.name + (c.hevc ? ".hevc" : ".h264");
  std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()), long(stream.size()));
  std::string file = raw;
  if (*c.container) {
    file = raw + "." + c.container;
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -r 25 -i '" + raw + "' -c copy '" + file + "'").c_str()), 0);
  }
  const std::string decoded =
      Output("ffprobe -v error -read_intervals %+#1 -show_entries frame_tags=timecode -of csv=p=0 '" + file + "'");
  EXPECT_EQ(decoded.substr(0, decoded.find(',')), c.text);

  RObject<CString> path(new CString(file.c_str()));
  RObject<CAssetReader2> reader(CAssetReader2::Create(path.get()));
  ASSERT_TRUE(reader);
  RObject<CVideoIndexer> video(reader->GetVideoIndexer(0));
  ASSERT_TRUE(video);
  CTimeCode tc;
  ASSERT_EQ(video->GetFirstSampleTimeCode(tc), kOK);
  EXPECT_STREQ(tc.ToString(nullptr, ';'), c.text);
  EXPECT_EQ(tc.IsDropFrame(), c.code.drop);
}

INSTANTIATE_TEST_SUITE_P(Streams, TimeCodeMessage,
                         ::testing::Values(MessageCase{"H264Raw", false, "", {10, 0, 0, 0, false}, "10:00:00:00"},
                                           MessageCase{"H264Mp4", false, "mp4", {1, 2, 3, 4, false}, "01:02:03:04"},
                                           MessageCase{"H264Ts", false, "ts", {23, 59, 58, 24, false}, "23:59:58:24"},
                                           MessageCase{"HevcMp4", true, "mp4", {10, 0, 0, 0, false}, "10:00:00:00"},
                                           MessageCase{"HevcTs", true, "ts", {0, 0, 1, 2, false}, "00:00:01:02"},
                                           MessageCase{"HevcRaw", true, "", {1, 0, 0, 2, false}, "01:00:00:02"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Damaged or cut messages give no code and never read outside the packet.
TEST(TimeCodeMessages, DamagedPacketsGiveNone) {
  const std::vector<uint8_t> unit = SeiUnit(true, {10, 0, 0, 0, false});
  for (size_t cut = 0; cut < unit.size(); ++cut) {
    const std::vector<uint8_t> part(unit.begin(), unit.begin() + long(cut));
    const std::string text = Av::TimeCodeInPacket(AV_CODEC_ID_HEVC, nullptr, 0, part.data(), part.size());
    EXPECT_TRUE(text.empty() || text == "10:00:00:00") << cut;
  }
  const uint8_t ones[] = {0, 0, 1, 6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(Av::TimeCodeInPacket(AV_CODEC_ID_H264, ones, sizeof ones, ones, sizeof ones), "");
  const uint8_t gop[] = {0, 0, 1, 0xB8, 0x50};  // a GOP header cut short
  EXPECT_EQ(Av::TimeCodeInPacket(AV_CODEC_ID_MPEG2VIDEO, nullptr, 0, gop, sizeof gop), "");
}

}  // namespace
