#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/tables/AudioChannelLabels.h"
#include "mox/base/FourCC.h"
#include "playback/audio/AudioPlaybackSessionXp.h"
#include "support/LogCapture.h"

namespace {

using Quillmarsh::Mox::CAudioProperties;
using Quillmarsh::Mox::FourCC;
using Quillmarsh::Mox::RObject;
using Tavrel::AudioMixFormat;
using Tavrel::AudioPlaybackSessionXp;
using Label = MoxAudioLabel;

RObject<CAudioProperties> Properties(uint32_t format, int32_t rate, const std::vector<Label>& labels) {
  RObject<CAudioProperties> properties(new CAudioProperties());
  const int32_t channels = static_cast<int32_t>(labels.size());
  const int32_t bytes = format == FourCC("twos") ? 2 : 4;
  properties->SetFormat(format);
  properties->SetSampleRate(rate);
  properties->SetChannels(channels);
  properties->SetBitsPerSample(8 * bytes);
  properties->SetBytesPerFrame(bytes * channels);
  properties->SetBytesPerPacket(bytes * channels);
  for (int32_t i = 0; i < channels; ++i) properties->SetChannelLabel(i, static_cast<int32_t>(labels[i]));
  return properties;
}

std::vector<int32_t> Labels(const CAudioProperties& properties) {
  std::vector<int32_t> labels(properties.GetChannels());
  for (int32_t i = 0; i < properties.GetChannels(); ++i) properties.GetChannelLabel(i, labels[i]);
  return labels;
}

std::vector<int32_t> Numbers(const std::vector<Label>& labels) {
  std::vector<int32_t> numbers;
  for (Label label : labels) numbers.push_back(static_cast<int32_t>(label));
  return numbers;
}

// The portable half with a clock the test sets and no device: every run follows the system time.
class DevicelessSession : public AudioPlaybackSessionXp {
 public:
  bool Open() override { return true; }
  bool Close() override {
    Shutdown();
    return true;
  }
  bool IsPassThroughFormat(const CAudioProperties*) override { return false; }
  bool DeviceMixFormat() override { return static_cast<bool>(output_); }
  void ResetPosition(int64_t position) override {
    StopIfRunning();
    basePosition_ = position;
    playedTime_ = 0;
  }
  int64_t CurrentTime() override { return now; }
  int64_t PlaybackPosition() override { return ScaledSystemTime(); }
  bool RegisterNotifications() override { return true; }
  bool Start() override { return true; }
  void StartPlaybackThread() override {}

  void SetOutput(const RObject<CAudioProperties>& output) { output_ = output; }
  std::vector<int32_t> Map() const { return std::vector<int32_t>(ChannelMap(), ChannelMap() + kMaxChannels); }

  int64_t now = 0;
};

TEST(AudioPlaybackSessionXpTest, PeriodIsDoubledUntilItHoldsTheMinimum) {
  EXPECT_EQ(AudioPlaybackSessionXp::FramesPerPeriod(100000, 48000, 1024), 1920);
  EXPECT_EQ(AudioPlaybackSessionXp::BufferDuration(1920, 48000), 1600000);
  EXPECT_EQ(AudioPlaybackSessionXp::FramesPerPeriod(100000, 44100, 1024), 1764);
  EXPECT_EQ(AudioPlaybackSessionXp::FramesPerPeriod(300000, 48000, 1024), 1440);
  EXPECT_EQ(AudioPlaybackSessionXp::FramesPerPeriod(0, 48000, 1024), 0);
}

TEST(AudioPlaybackSessionXpTest, MixFormatGivesTheFormatCodeOrRefuses) {
  using S = AudioMixFormat::SubFormat;
  struct Case {
    const char* name;
    uint16_t tag;
    int32_t bits;
    S sub;
    uint32_t code;  // 0: refused
  };
  const Case cases[] = {
      {"float tag, 32 bits", AudioMixFormat::kTagFloat, 32, S::kNone, FourCC("fl32")},
      {"pcm tag, 16 bits", AudioMixFormat::kTagPcm, 16, S::kNone, FourCC("twos")},
      {"pcm tag, 24 bits", AudioMixFormat::kTagPcm, 24, S::kNone, 0},
      {"extensible float", AudioMixFormat::kTagExtensible, 32, S::kFloat, FourCC("fl32")},
      {"extensible pcm 16", AudioMixFormat::kTagExtensible, 16, S::kPcm, FourCC("twos")},
      {"extensible pcm 32", AudioMixFormat::kTagExtensible, 32, S::kPcm, 0},
      {"extensible AC-3 over S/PDIF", AudioMixFormat::kTagExtensible, 16, S::kAc3Spdif, FourCC("ac-3")},
      {"extensible other", AudioMixFormat::kTagExtensible, 32, S::kOther, 0},
  };
  for (const Case& c : cases) {
    AudioMixFormat format;
    format.tag = c.tag;
    format.channels = 2;
    format.sampleRate = 48000;
    format.bitsPerSample = c.bits;
    format.blockAlign = 2 * c.bits / 8;
    format.subFormat = c.sub;
    RObject<CAudioProperties> properties(new CAudioProperties());
    EXPECT_EQ(AudioPlaybackSessionXp::MixFormatToProperties(format, *properties), c.code != 0) << c.name;
    EXPECT_EQ(properties->GetFormat(), c.code) << c.name;
    if (c.code == 0) continue;
    EXPECT_EQ(properties->GetSampleRate(), 48000) << c.name;
    EXPECT_EQ(properties->GetBytesPerFrame(), format.blockAlign) << c.name;
    EXPECT_EQ(Labels(*properties), Numbers({Label::Left, Label::Right})) << c.name;
  }
}

TEST(AudioPlaybackSessionXpTest, ChannelMaskGivesLabelsInBitOrder) {
  AudioMixFormat format;
  format.tag = AudioMixFormat::kTagExtensible;
  format.subFormat = AudioMixFormat::SubFormat::kFloat;
  format.channels = 8;
  format.sampleRate = 48000;
  format.bitsPerSample = 32;
  format.blockAlign = 32;
  format.channelMask = 0x63F;
  RObject<CAudioProperties> properties(new CAudioProperties());
  ASSERT_TRUE(AudioPlaybackSessionXp::MixFormatToProperties(format, *properties));
  EXPECT_EQ(Labels(*properties), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 10, 11}));
}

TEST(AudioPlaybackSessionXpTest, DefaultLabelsByChannelCount) {
  const std::vector<std::vector<Label>> table = {
      {Label::Center},
      {Label::Left, Label::Right},
      {Label::Left, Label::Right, Label::Center},
      {Label::Left, Label::Right, Label::LeftBack, Label::RightBack},
      {Label::Left, Label::Right, Label::Center, Label::LeftBack, Label::RightBack},
      {Label::Left, Label::Right, Label::Center, Label::LFE, Label::LeftBack, Label::RightBack},
      {Label::Left, Label::Right, Label::Center, Label::LFE, Label::CenterBack, Label::LeftSide, Label::RightSide},
      {Label::Left, Label::Right, Label::Center, Label::LFE, Label::LeftBack, Label::RightBack, Label::LeftSide,
       Label::RightSide},
  };
  for (size_t channels = 1; channels <= table.size(); ++channels) {
    RObject<CAudioProperties> properties(new CAudioProperties());
    properties->SetChannels(static_cast<int32_t>(channels));
    ASSERT_TRUE(AudioPlaybackSessionXp::SetDefaultChannelLabels(*properties)) << channels;
    EXPECT_EQ(Labels(*properties), Numbers(table[channels - 1])) << channels;
  }
  tavrel::test::LogCapture log;
  RObject<CAudioProperties> nine(new CAudioProperties());
  nine->SetChannels(9);
  EXPECT_FALSE(AudioPlaybackSessionXp::SetDefaultChannelLabels(*nine));
  EXPECT_TRUE(log.Contains("unexpected audio device channel count: 9"));
}

TEST(AudioPlaybackSessionXpTest, ChannelMapFollowsLabels) {
  struct Case {
    const char* name;
    std::vector<Label> source;
    std::vector<Label> output;
    std::vector<int32_t> map;
  };
  const std::vector<Label> backs = {Label::Left, Label::Right,    Label::Center,
                                    Label::LFE,  Label::LeftBack, Label::RightBack};
  const std::vector<Label> sides = {Label::Left, Label::Right,    Label::Center,
                                    Label::LFE,  Label::LeftSide, Label::RightSide};
  const Case cases[] = {
      {"mono on stereo", {Label::Center}, {Label::Left, Label::Right}, {0, 0, -1, -1, -1, -1, -1, -1}},
      {"5.1 backs on 5.1 sides", backs, sides, {0, 1, 2, 3, 4, 5, -1, -1}},
      {"5.1 sides on 5.1 backs", sides, backs, {0, 1, 2, 3, 4, 5, -1, -1}},
      {"unmatched output stays silent",
       {Label::Left, Label::Right},
       {Label::Left, Label::Right, Label::Center},
       {0, 1, -1, -1, -1, -1, -1, -1}},
      {"backs are not sides for 2 to 4",
       {Label::LeftBack, Label::RightBack},
       {Label::Left, Label::Right, Label::LeftSide, Label::RightSide},
       {-1, -1, -1, -1, -1, -1, -1, -1}},
      {"6.1 backs on a 7.1 centre back",
       {Label::Left, Label::Right, Label::Center, Label::LFE, Label::LeftBack, Label::LeftSide, Label::RightSide},
       {Label::Left, Label::Right, Label::Center, Label::LFE, Label::CenterBack, Label::RightBack, Label::LeftSide,
        Label::RightSide},
       {0, 1, 2, 3, 4, -1, 5, 6}},
      {"later source wins an output",
       {Label::Left, Label::Left},
       {Label::Left, Label::Right},
       {1, -1, -1, -1, -1, -1, -1, -1}},
      {"unlabelled source plays nowhere",
       {Label::Unused, Label::Right},
       {Label::Left, Label::Right},
       {-1, 1, -1, -1, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    DevicelessSession session;
    const auto source = Properties(FourCC("fl32"), 48000, c.source);
    const auto output = Properties(FourCC("fl32"), 48000, c.output);
    ASSERT_TRUE(session.ConfigureChannelMap(source.get(), output.get())) << c.name;
    EXPECT_EQ(session.Map(), c.map) << c.name;
  }
}

TEST(AudioPlaybackSessionXpTest, ConfigureRefusesWhatItCannotPlay) {
  struct Case {
    const char* name;
    RObject<CAudioProperties> source;
    const char* message;
  };
  const std::vector<Label> nine(9, Label::Center);
  const Case cases[] = {
      {"AAC source", Properties(FourCC("aac "), 48000, {Label::Left, Label::Right}), "invalid source audio format"},
      {"other rate", Properties(FourCC("fl32"), 44100, {Label::Left, Label::Right}),
       "invalid source audio sample rate"},
      {"nine channels", Properties(FourCC("fl32"), 48000, nine), "too many audio input channels"},
  };
  for (const Case& c : cases) {
    DevicelessSession session;
    session.SetOutput(Properties(FourCC("fl32"), 48000, {Label::Left, Label::Right}));
    tavrel::test::LogCapture log;
    EXPECT_FALSE(session.Configure(c.source.get())) << c.name;
    EXPECT_TRUE(log.Contains(c.message)) << c.name << ": " << log.Text();
  }

  DevicelessSession unconfigured;
  tavrel::test::LogCapture log;
  const auto stereo = Properties(FourCC("fl32"), 48000, {Label::Left, Label::Right});
  EXPECT_FALSE(unconfigured.Configure(stereo.get()));
  EXPECT_TRUE(log.Contains("audio output has not been configured"));
  unconfigured.SetOutput(stereo);
  EXPECT_TRUE(unconfigured.Configure(stereo.get()));
  EXPECT_FALSE(unconfigured.Configure(stereo.get()));
  EXPECT_TRUE(log.Contains("audio output has already begun"));
}

TEST(AudioPlaybackSessionXpTest, ConversionIsNeededOnlyWhenTheLayoutOrSampleSizeDiffers) {
  struct Case {
    const char* name;
    RObject<CAudioProperties> source;
    bool needed;
  };
  const Case cases[] = {
      {"same layout", Properties(FourCC("fl32"), 48000, {Label::Left, Label::Right}), false},
      {"swapped channels", Properties(FourCC("fl32"), 48000, {Label::Right, Label::Left}), true},
      {"16-bit source", Properties(FourCC("twos"), 48000, {Label::Left, Label::Right}), true},
      {"mono source", Properties(FourCC("fl32"), 48000, {Label::Center}), true},
  };
  for (const Case& c : cases) {
    DevicelessSession session;
    session.SetOutput(Properties(FourCC("fl32"), 48000, {Label::Left, Label::Right}));
    ASSERT_TRUE(session.Configure(c.source.get())) << c.name;
    EXPECT_EQ(session.NeedsConversion(), c.needed) << c.name;
  }
}

TEST(AudioPlaybackSessionXpTest, SixteenBitSamplesBecomeSinglePrecisionFloats) {
  DevicelessSession session;
  session.SetOutput(Properties(FourCC("fl32"), 48000, {Label::Left, Label::Right, Label::Center}));
  const auto source = Properties(FourCC("twos"), 48000, {Label::Right, Label::Left});
  ASSERT_TRUE(session.Configure(source.get()));
  const int16_t samples[] = {32767, -32768, 1, -1, 12345, 0};
  std::vector<uint8_t> out(3 * 4 * 3, 0xEE);
  ASSERT_EQ(session.ConvertSample(reinterpret_cast<const uint8_t*>(samples), sizeof samples, out.data(), out.size()),
            out.size());
  std::vector<float> values(9);
  std::memcpy(values.data(), out.data(), out.size());
  const float scale = static_cast<float>(1.0 / 32767.0);
  // Output left takes source channel 1, right channel 0; the centre has no source.
  const std::vector<float> expected = {-32768 * scale, 32767 * scale, 0.0f,          -1 * scale, 1 * scale,
                                       0.0f,           0 * scale,     12345 * scale, 0.0f};
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], expected[i]) << i;
  EXPECT_EQ(values[1], 32767 * scale);
}

TEST(AudioPlaybackSessionXpTest, ConversionStaysWithinBothBuffers) {
  DevicelessSession session;
  session.SetOutput(Properties(FourCC("fl32"), 48000, {Label::Left, Label::Right}));
  const auto mono = Properties(FourCC("fl32"), 48000, {Label::Center});
  ASSERT_TRUE(session.Configure(mono.get()));
  const float source[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  // Room for three output frames of the four, with a guard byte after them.
  std::vector<uint8_t> out(3 * 8 + 1, 0xEE);
  EXPECT_EQ(session.ConvertSample(reinterpret_cast<const uint8_t*>(source), sizeof source, out.data(), 3 * 8), 24u);
  EXPECT_EQ(out[24], 0xEE);
  // A partial source frame is not read.
  EXPECT_EQ(session.ConvertSample(reinterpret_cast<const uint8_t*>(source), 6, out.data(), 3 * 8), 4u * 2);
  EXPECT_EQ(AudioPlaybackSessionXp::CopySample(out.data(), out.size(), out.data() + 8, 4), 4u);
}

TEST(AudioPlaybackSessionXpTest, ClockWithoutDeviceFollowsSystemTimeTimesSpeed) {
  DevicelessSession session;
  session.ResetPosition(30'000'000);
  session.now = 5'000'000;
  ASSERT_TRUE(session.StartAt(2.0));
  EXPECT_EQ(session.Running(), 1);
  session.now += 10'000'000;
  EXPECT_EQ(session.CurrentPosition(), 30'000'000 + 20'000'000);
  session.StopIfRunning();
  session.now += 50'000'000;
  EXPECT_EQ(session.CurrentPosition(), 50'000'000);
  ASSERT_TRUE(session.StartAt(1.0));
  session.now += 2'500'000;
  EXPECT_EQ(session.CurrentPosition(), 52'500'000);
  session.ResetPosition(1'000);
  EXPECT_EQ(session.Running(), 0);
  EXPECT_EQ(session.CurrentPosition(), 1'000);
}

}  // namespace
