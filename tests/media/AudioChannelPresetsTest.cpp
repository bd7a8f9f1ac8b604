/*
 * Checks the table of audio channel presets and the matching of a track against it. The tests look
 * rows up by four-character code, ask whether one preset fits a track, and ask for the first row
 * that fits. Fitting depends on the track's channel count, on its channel labels and on how many
 * sources feed each channel. One track can fit several rows, so the order of the table is part of
 * the result and is pinned by its own test. When no row fits, matching answers with 'mchn'.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/object/DCreate.h"
#include "media/tables/AudioChannelPresets.h"
#include "media/tracks/MoxAudioChannel.h"
#include "media/tracks/MoxAudioTrack.h"

using Quillmarsh::Mox::FourCC;
using Quillmarsh::Mox::FourCCToString;

namespace {

// A track whose channels carry the labels, each with the given number of sources (one by default).
std::shared_ptr<MoxAudioTrack> TrackWith(const std::vector<int32_t>& labels,
                                         const std::vector<int>& sourceCounts = {}) {
  auto track = Zell::DCreate<MoxAudioTrack>();
  std::vector<std::shared_ptr<MoxAudioChannel>> channels;
  for (size_t i = 0; i < labels.size(); ++i) {
    auto channel = Zell::DCreate<MoxAudioChannel>();
    channel->channel = int32_t(i + 1);
    channel->label = static_cast<MoxAudioLabel>(labels[i]);
    std::vector<std::shared_ptr<MoxChannelSource>> sources;
    // Counts may be fewer than labels; the remaining channels get one source. {1, 2} for four
    // labels gives 1, 2, 1, 1.
    const int count = i < sourceCounts.size() ? sourceCounts[i] : 1;
    for (int s = 0; s < count; ++s) {
      auto source = Zell::DCreate<MoxChannelSource>();
      source->channel = int32_t(i + 1);
      sources.push_back(source);
    }
    channel->sources = sources;
    channels.push_back(channel);
  }
  // The announced count and the channel list are separate fields, and matching looks at both, so
  // they are set to agree here.
  track->channelCount = int32_t(labels.size());
  track->channels = channels;
  return track;
}

TEST(AudioChannelPresets, TableHoldsTheTwentyFiveRowsInOrder) {
  const auto presets = AudioChannelPresets();
  ASSERT_EQ(presets.size(), 25u);
  const char* codes[] = {"mono", "stmx", "1chn", "1ste", "51mx", "71mx", "2chn", "3.00", "3chn",
                         "2ste", "quad", "rcen", "3.10", "4chn", "5sur", "5chn", "3ste", "51su",
                         "6chn", "7sur", "7chn", "4ste", "71su", "8chn", "mchn"};
  for (size_t i = 0; i < presets.size(); ++i) EXPECT_EQ(FourCCToString(presets[i].code), codes[i]) << "row " << i + 1;
  // The first character is in the highest byte: 33 is '3', 2E the full stop, 30 and 30 the zeros.
  EXPECT_EQ(presets[7].code, 0x332E3030u) << "'3.00' holds a full stop";
  EXPECT_EQ(presets[22].name, "7.1 Surround Sound");
  EXPECT_EQ(presets[22].outputLabels, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 10, 11}));
  EXPECT_TRUE(presets[24].outputLabels.empty());
  int downmixes = 0;
  for (const auto& p : presets) downmixes += p.mixedFromLabels.empty() ? 0 : 1;
  // Rows that name the labels they are mixed from are the downmixes; for the other rows that list
  // is empty.
  EXPECT_EQ(downmixes, 3);
}

TEST(AudioChannelPresets, FindCopiesTheRowOrLeavesTheRecord) {
  AudioChannelPreset preset;
  preset.name = "untouched";
  // The result must be checked before the record is used, since a failed search leaves in it
  // whatever it held before.
  EXPECT_FALSE(FindAudioChannelPreset(FourCC("xxxx"), preset));
  EXPECT_EQ(preset.name, "untouched");
  EXPECT_EQ(preset.code, 0u);

  ASSERT_TRUE(FindAudioChannelPreset(FourCC("51mx"), preset));
  EXPECT_EQ(preset.code, FourCC("51mx"));
  EXPECT_EQ(preset.name, "5.1 Surround to Stereo Mix");
  EXPECT_EQ(preset.outputLabels, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(preset.mixedFromLabels, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));

  // A copy: changing it leaves the table as it was.
  preset.outputLabels.clear();
  AudioChannelPreset again;
  ASSERT_TRUE(FindAudioChannelPreset(FourCC("51mx"), again));
  EXPECT_EQ(again.outputLabels.size(), 2u);
}

TEST(AudioChannelPresets, Names) {
  EXPECT_EQ(AudioChannelPresetName(FourCC("mchn")), "Multichannel");
  EXPECT_EQ(AudioChannelPresetName(FourCC("3.10")), "3.1");
  EXPECT_EQ(AudioChannelPresetName(FourCC("stmx")), "Stereo to Mono Mix");
  EXPECT_EQ(AudioChannelPresetName(0), "");
  EXPECT_EQ(AudioChannelPresetName(FourCC("xxxx")), "");
}

struct MatchCase {
  const char* name;
  std::vector<int32_t> labels;
  std::vector<int> sourceCounts;
  const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name. Without it a
// failing case would be shown as raw bytes. It has to stay in the namespace of MatchCase.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class Match : public testing::TestWithParam<MatchCase> {};

// Compares codes as text, so a failure shows readable characters instead of two numbers.
TEST_P(Match, FirstFittingRowWins) {
  const MatchCase& c = GetParam();
  auto track = TrackWith(c.labels, c.sourceCounts);
  EXPECT_EQ(FourCCToString(MatchAudioChannelPreset(*track)), c.expected);
}

// Several cases hang on row order. {1, 2} with single sources takes "1ste", which stands before
// the downmixes. With six sources per channel "1ste" no longer fits and "51mx" comes before
// "71mx". {1, 2, 5, 6} would be "quad", but a second source on channel 2 rules that out and leaves
// "4chn". Neither the order of labels nor a repeated label spoils stereo: {2, 1} and {1, 1} both
// fit.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Match,
    testing::Values(
        MatchCase{"CenterIsMono", {3}, {}, "mono"}, MatchCase{"CenterOfTwoSourcesIsStereoToMono", {3}, {2}, "stmx"},
        MatchCase{"OtherSingleIsSingleChannel", {1}, {}, "1chn"},
        MatchCase{"UnusedSingleIsSingleChannel", {0}, {}, "1chn"}, MatchCase{"LeftRightIsStereo", {1, 2}, {}, "1ste"},
        MatchCase{"RightLeftIsStereo", {2, 1}, {}, "1ste"}, MatchCase{"LeftLeftIsStereo", {1, 1}, {}, "1ste"},
        MatchCase{"MixedStereoIsTheFirstDownmix", {1, 2}, {6, 6}, "51mx"},
        MatchCase{"OtherPairIsDualChannel", {3, 4}, {}, "2chn"}, MatchCase{"ThreeZero", {3, 1, 2}, {}, "3.00"},
        MatchCase{"ThreeWithLfeIsThreeChannel", {1, 2, 4}, {}, "3chn"},
        MatchCase{"DualStereo", {1, 2, 1, 2}, {}, "2ste"}, MatchCase{"DualStereoGrouped", {1, 1, 2, 2}, {}, "2ste"},
        MatchCase{"Quad", {1, 2, 5, 6}, {}, "quad"}, MatchCase{"RearCenter", {1, 2, 3, 9}, {}, "rcen"},
        MatchCase{"ThreeOne", {1, 2, 3, 4}, {}, "3.10"}, MatchCase{"FourOther", {1, 2, 3, 12}, {}, "4chn"},
        MatchCase{"FourWithMixedSourceIsFourChannel", {1, 2, 5, 6}, {1, 2}, "4chn"},
        MatchCase{"FiveZero", {1, 2, 3, 5, 6}, {}, "5sur"}, MatchCase{"FiveOne", {1, 2, 3, 4, 5, 6}, {}, "51su"},
        // Surround channels at the sides (AC-3's 5.1, quad(side)) are the same layouts.
        MatchCase{"FiveOneWithSides", {1, 2, 3, 4, 10, 11}, {}, "51su"},
        MatchCase{"FiveZeroWithSides", {1, 2, 3, 10, 11}, {}, "5sur"},
        MatchCase{"QuadWithSides", {1, 2, 10, 11}, {}, "quad"},
        MatchCase{"TripleStereo", {1, 2, 1, 2, 1, 2}, {}, "3ste"},
        MatchCase{"SixOther", {1, 2, 3, 4, 5, 7}, {}, "6chn"},
        MatchCase{"SevenZero", {1, 2, 3, 5, 6, 10, 11}, {}, "7sur"},
        MatchCase{"SevenOne", {1, 2, 3, 4, 5, 6, 10, 11}, {}, "71su"},
        MatchCase{"EightOther", {1, 2, 3, 4, 5, 6, 7, 8}, {}, "8chn"},
        MatchCase{"NineIsMultichannel", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, "mchn"},
        MatchCase{"NoneIsMultichannel", {}, {}, "mchn"}));

TEST(AudioChannelPresets, MatchesNeedTheChannelCount) {
  auto track = TrackWith({1, 2});
  AudioChannelPreset stereo;
  ASSERT_TRUE(FindAudioChannelPreset(FourCC("1ste"), stereo));
  EXPECT_TRUE(AudioChannelPresetMatches(*track, stereo));
  // Just the announced count changes; the list still holds left and right, so the count alone is
  // enough to refuse the match.
  track->channelCount = 3;
  EXPECT_FALSE(AudioChannelPresetMatches(*track, stereo));
}

TEST(AudioChannelPresets, ACountThatDisagreesWithTheChannelListFitsNothing) {
  // Two channels announced but none listed: no stereo, whatever the outputs' labels.
  auto track = Zell::DCreate<MoxAudioTrack>();
  track->channelCount = 2;
  EXPECT_FALSE(AudioChannelPresetCodeMatches(*track, FourCC("1ste")));
  EXPECT_FALSE(AudioChannelPresetCodeMatches(*track, FourCC("2chn")));
  // "mchn" is the fallback here, not a fit: as a preset it has no outputs and is itself refused by
  // the code match.
  EXPECT_EQ(MatchAudioChannelPreset(*track), FourCC("mchn"));
}

TEST(AudioChannelPresets, CodeMatches) {
  // This one track fits "1ste", "71mx" and "2chn" alike. Asking about one code says nothing of
  // which row the first-fit search would choose.
  auto stereo = TrackWith({1, 2});
  EXPECT_TRUE(AudioChannelPresetCodeMatches(*stereo, FourCC("1ste")));
  EXPECT_TRUE(AudioChannelPresetCodeMatches(*stereo, FourCC("71mx"))) << "a downmix takes single sources too";
  EXPECT_TRUE(AudioChannelPresetCodeMatches(*stereo, FourCC("2chn"))) << "unused outputs take any labels";
  EXPECT_FALSE(AudioChannelPresetCodeMatches(*stereo, FourCC("quad")));
  EXPECT_FALSE(AudioChannelPresetCodeMatches(*stereo, FourCC("mchn"))) << "no outputs never fit";
  EXPECT_FALSE(AudioChannelPresetCodeMatches(*stereo, FourCC("xxxx")));
  // Code 0 is treated like an unknown code and fits nothing.
  EXPECT_FALSE(AudioChannelPresetCodeMatches(*stereo, 0));
}

}  // namespace
