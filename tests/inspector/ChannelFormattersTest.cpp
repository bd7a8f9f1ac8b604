// The audio channel formatters: speaker labels and the source that feeds a channel.

#include <gtest/gtest.h>

#include "FormatterTestSupport.h"
#include "inspector/formatters/SFormatterAudioChannelLabel.h"
#include "inspector/formatters/SFormatterChannelSingleSource.h"
#include "media/MediaFixtures.h"
#include "media/tracks/MoxAudioTrack.h"

namespace {

using namespace Zell;
using tavrel::test::Channel;
using tavrel::test::ExpectIntTexts;
using tavrel::test::Format;
using tavrel::test::HoldingInt;
using tavrel::test::LoadFixture;
using tavrel::test::Source;

TEST(AudioChannelLabelFormatterTest, LabelNumbersAsSpeakerNames) {
  ExpectIntTexts<SFormatterAudioChannelLabel>(
      {{1, "Left"}, {3, "Center"}, {4, "LFE"}, {34, "Right Total"}, {0, "Unused"}, {19, ""}, {-1, ""}});
}

class ChannelSingleSourceFormatterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loaded_ = LoadFixture("quicktime.mov");
    ASSERT_TRUE(loaded_.reader);
    ASSERT_TRUE(loaded_.asset->AudioTrackAtIndex(1));
    // The labels a presentation gives the asset's tracks.
    loaded_.asset->AudioTrackAtIndex(0)->trackLabel = std::string("A");
    loaded_.asset->AudioTrackAtIndex(1)->trackLabel = std::string("B");
  }

  std::string TextOf(std::vector<std::shared_ptr<MoxChannelSource>> sources) {
    return Format<SFormatterChannelSingleSource>(Channel(1, MoxAudioLabel::Left, std::move(sources)), "Ignored");
  }

  tavrel::test::LoadedAsset loaded_;
};

TEST_F(ChannelSingleSourceFormatterTest, NamesTheTrackAndChannelOfTheFirstSource) {
  EXPECT_EQ(TextOf({Source(loaded_.asset, 1, 1), Source(loaded_.asset, 0, 2)}), "Track B Channel 1");
  EXPECT_EQ(TextOf({Source(loaded_.asset, 0, 2)}), "Track A Channel 2");
}

TEST_F(ChannelSingleSourceFormatterTest, NothingWithoutASourceItsAssetOrItsTrack) {
  EXPECT_EQ(TextOf({}), "");
  EXPECT_EQ(TextOf({Source(loaded_.asset, 2, 1)}), "");  // past the asset's two audio tracks
  EXPECT_EQ(TextOf({Source(loaded_.asset, -1, 1)}), "");
  EXPECT_EQ(TextOf({Source(nullptr, 0, 1)}), "");

  // The asset closed since the mapping was made.
  auto orphan = Source(LoadFixture("quicktime.mov").asset, 0, 1);
  EXPECT_EQ(TextOf({orphan}), "");

  // The first element decides, even when a later one is a real source.
  auto channel = DCreate<DObject>();
  channel->SetVectorForKeyPath("Sources", {HoldingInt(0), Source(loaded_.asset, 0, 1)});
  EXPECT_EQ(Format<SFormatterChannelSingleSource>(channel, ""), "");
  EXPECT_EQ(Format<SFormatterChannelSingleSource>(nullptr, ""), "");
}

}  // namespace
