// The audio tab's channel mapping: the matrix of the mix programs, the source choices, a pick in the
// single-source display and a layout change, over the document of a file with two stereo tracks.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "InspectorTabsSupport.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxAudioTrack.h"
#include "mox/audio/CAssetAudioComposition.h"

namespace {

using Quillmarsh::Mox::FourCC;
using Sources = std::vector<std::shared_ptr<MoxChannelSource>>;

// One source of an output channel as the matrix should make it: the pick's channel, gain, phase.
struct Term {
  // A zero-based index into the picks. ExpectChannel adds 1 to get the channel number that Picks
  // gave that pick.
  int pick;
  // A linear factor, so 1.0 leaves the level unchanged.
  double gain;
  // In degrees: -90 and 90 are a quarter turn either way.
  double phase;
};

// The squares of the two factors add up to 0.76 + 0.24 = 1, so a surround channel spread over both
// sides with them keeps its total power. They are rounded to float before being widened, because
// the exact comparison in ExpectChannel would fail against a root taken in double precision.
const double kA = double(float(std::sqrt(0.76)));
const double kB = double(float(std::sqrt(0.24)));
// About 0.708, the share of the center that goes to each side.
const double kC = double(Quillmarsh::Mox::CAssetAudioComposition::DecibelToLinear(-3.0));

// Picks told apart by their channel number: pick i is channel i + 1 of track 0; none where empty.
Sources Picks(size_t count, int empty = -1) {
  Sources picks;
  for (size_t i = 0; i < count; ++i) {
    // The default of -1 matches no index, so every pick is made. An empty pick is stored as null
    // and not left out, because a pick's position says which input it is, and the later ones would
    // otherwise move up.
    if (int(i) == empty) {
      picks.push_back(nullptr);
      continue;
    }
    auto pick = Zell::DCreate<MoxChannelSource>();
    pick->channel = std::int32_t(i + 1);
    picks.push_back(pick);
  }
  return picks;
}

std::shared_ptr<MoxAudioTrack> MixTrack(MoxAudioProgram program, const Sources& picks) {
  auto track = Zell::DCreate<MoxAudioTrack>();
  // A single placeholder channel, so that a test can tell whether the rebuild replaced the track's
  // channels or left them.
  auto kept = Zell::DCreate<MoxAudioChannel>();
  kept->channel = 1;
  track->channels = {kept};
  track->program = program;
  track->programMixSource = picks;
  return track;
}

void ExpectChannel(const std::shared_ptr<MoxAudioChannel>& channel, int number, MoxAudioLabel label,
                   const std::vector<Term>& terms) {
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->channel(), number);
  EXPECT_EQ(channel->label(), label);
  const Sources sources = channel->sources();
  // The count is checked first because the loop indexes the sources by the expected terms. The
  // assertion ends only this helper, and the calling test goes on to its next channel.
  ASSERT_EQ(sources.size(), terms.size()) << "channel " << number;
  for (size_t i = 0; i < terms.size(); ++i) {
    EXPECT_EQ(sources[i]->channel(), terms[i].pick + 1) << "channel " << number << " source " << i;
    EXPECT_DOUBLE_EQ(sources[i]->gain(), terms[i].gain) << "channel " << number << " source " << i;
    EXPECT_DOUBLE_EQ(sources[i]->phase(), terms[i].phase) << "channel " << number << " source " << i;
  }
}

TEST(MixChannels, TheGainsAreTheSinglePrecisionRootsAndMinusThreeDecibels) {
  EXPECT_NEAR(kA, 0.87177980, 1e-7);
  EXPECT_NEAR(kB, 0.48989794, 1e-7);
  EXPECT_NEAR(kC, 0.70794578, 1e-6);
}

TEST(MixChannels, FivePointOneFoldsTheBacksIntoBothSidesAQuarterTurnApart) {
  // Six picks in the order Left, Right, Center, LFE, left back, right back.
  auto track = MixTrack(MoxAudioProgram::Surround51ToStereoMix, Picks(6));
  SInspectorController::RebuildMixChannels(track);
  const auto channels = track->channels();
  ASSERT_EQ(channels.size(), 2u);
  // Left is its own pick at full level, the center at about 0.708, the left back at about 0.872
  // and the right back at about 0.490, both backs turned by -90 degrees. Pick 3, the LFE, goes to
  // neither side.
  ExpectChannel(channels[0], 1, MoxAudioLabel::Left, {{0, 1.0, 0}, {2, kC, 0}, {4, kA, -90}, {5, kB, -90}});
  // The mirror image: the two back factors change places and the turn is +90, so the same back
  // channel reaches the two sides half a turn apart.
  ExpectChannel(channels[1], 2, MoxAudioLabel::Right, {{1, 1.0, 0}, {2, kC, 0}, {4, kB, 90}, {5, kA, 90}});
  // Copies of the picks: the picks themselves keep their values.
  EXPECT_NE(channels[0]->sources()[0], track->programMixSource()[0]);
  // The copy in the left channel has the gain kA, while the pick it was made from still has 1.0.
  EXPECT_DOUBLE_EQ(track->programMixSource()[4]->gain(), 1.0);
}

TEST(MixChannels, SevenPointOneTakesTheBacksStraightAndMatrixesTheSides) {
  // This program has eight inputs. Picks 4 and 5 go to their own side at full level, and picks 6
  // and 7 are spread over both sides as the backs of 5.1 are.
  auto track = MixTrack(MoxAudioProgram::Surround71ToStereoMix, Picks(8));
  SInspectorController::RebuildMixChannels(track);
  const auto channels = track->channels();
  ASSERT_EQ(channels.size(), 2u);
  ExpectChannel(channels[0], 1, MoxAudioLabel::Left,
                {{0, 1.0, 0}, {2, kC, 0}, {4, 1.0, 0}, {6, kA, -90}, {7, kB, -90}});
  ExpectChannel(channels[1], 2, MoxAudioLabel::Right, {{1, 1.0, 0}, {2, kC, 0}, {5, 1.0, 0}, {6, kB, 90}, {7, kA, 90}});
}

TEST(MixChannels, StereoToMonoIsOneCenterOfTwoUnitySources) {
  auto track = MixTrack(MoxAudioProgram::StereoToMonoMix, Picks(2));
  SInspectorController::RebuildMixChannels(track);
  ASSERT_EQ(track->channels().size(), 1u);
  // Both picks keep full gain; the sum is not scaled down.
  ExpectChannel(track->channels()[0], 1, MoxAudioLabel::Center, {{0, 1.0, 0}, {1, 1.0, 0}});
}

TEST(MixChannels, AnEmptyPickFeedsNothing) {
  // Pick 4 is null. Each side then has three sources instead of four, and the others keep their
  // gains and phases: pick 5 still enters at kB on the left and kA on the right.
  auto track = MixTrack(MoxAudioProgram::Surround51ToStereoMix, Picks(6, 4));
  SInspectorController::RebuildMixChannels(track);
  const auto channels = track->channels();
  ASSERT_EQ(channels.size(), 2u);
  ExpectChannel(channels[0], 1, MoxAudioLabel::Left, {{0, 1.0, 0}, {2, kC, 0}, {5, kB, -90}});
  ExpectChannel(channels[1], 2, MoxAudioLabel::Right, {{1, 1.0, 0}, {2, kC, 0}, {5, kA, 90}});
}

struct KeptCase {
  const char* name;
  MoxAudioProgram program;
  size_t picks;
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class MixChannelsKept : public testing::TestWithParam<KeptCase> {};

// Picks that do not fit the program, or a program that mixes nothing, leave the channels alone.
TEST_P(MixChannelsKept, LeaveTheTracksChannels) {
  auto track = MixTrack(GetParam().program, Picks(GetParam().picks));
  // Holds the pointers to the channels, so the comparison below demands the same objects and not
  // equal new ones.
  const auto before = track->channels();
  SInspectorController::RebuildMixChannels(track);
  EXPECT_EQ(track->channels(), before);
}

// Five and seven picks miss the six of 5.1 on either side, and six are too few for the eight of
// 7.1. The Stereo case has a fitting count, but its program mixes nothing.
INSTANTIATE_TEST_SUITE_P(MixChannels, MixChannelsKept,
                         testing::Values(KeptCase{"FivePicks", MoxAudioProgram::Surround51ToStereoMix, 5},
                                         KeptCase{"SevenPicks", MoxAudioProgram::Surround51ToStereoMix, 7},
                                         KeptCase{"Stereo", MoxAudioProgram::Stereo, 2},
                                         KeptCase{"SevenPointOneOfSix", MoxAudioProgram::Surround71ToStereoMix, 6}),
                         [](const testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

// Works on the edit presentation of a real document and counts the layout notifications, which
// show whether a change to a channel or program was announced.
class InspectorChannelMappingTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::InspectorApplication();
    document_ = tavrel::test::OpenShownDocument("quicktime.mov");
    inspector_ = tavrel::test::AnsweringInspector(tavrel::test::TabsTemplate(), window_);
    // Sources are chosen in edit mode, for the edit presentation, with the audio transcoded.
    document_->editMode = SInspectorController::kEditMode;
    presentation_ = inspector_->presentation_();
    ASSERT_NE(presentation_, nullptr);
    // The tests change the edit presentation and compare it with the inspected one, which stands
    // for the file as it is, so the two must be different objects.
    ASSERT_NE(presentation_, document_->inspectPresentation());
    presentation_->audioExportMode = SPresentation::ExportModes::Transcode;
    ASSERT_EQ(presentation_->audioTracks().size(), 2u);
    // Registered last, so the changes made above are not counted. Selecting a track may still
    // raise the count, which is why the tests set it to zero just before the step they measure.
    document_->audioLayoutChanged.AddObserver(inspector_, [this] { ++layoutChanges_; });
  }
  void TearDown() override {
    if (inspector_) inspector_->TryToClose();
    tavrel::test::CloseAllDocuments();
  }

  std::shared_ptr<MoxAudioTrack> SelectTrack(size_t index) {
    auto track = presentation_->audioTracks()[index];
    presentation_->audioTrackController()->ClearSelection();
    presentation_->audioTrackController()->AddToSelection(track);
    return track;
  }
  // The source choice of the title.
  std::string ChoiceID(const std::string& title) {
    for (const auto& entry : inspector_->channelSourceContent_())
      if (entry->AsStringForKeyPath("Title") == title) return entry->AsStringForKeyPath("UniqueID");
    // An empty string is also the identifier of "None", so a missing title has to fail here or it
    // would pass as that choice.
    ADD_FAILURE() << "no choice " << title;
    return {};
  }

  std::shared_ptr<SDocument> document_;
  std::shared_ptr<tavrel::test::AnsweringWindow> window_;
  std::shared_ptr<SInspectorController> inspector_;
  std::shared_ptr<SPresentation> presentation_;
  int layoutChanges_ = 0;
};

TEST_F(InspectorChannelMappingTest, TheChoicesAreEveryChannelOfTheFileThenNone) {
  std::vector<std::string> titles;
  for (const auto& entry : inspector_->channelSourceContent_()) titles.push_back(entry->AsStringForKeyPath("Title"));
  // A separator follows each track's channels, so one also stands before "None".
  EXPECT_EQ(titles, (std::vector<std::string>{"Track A  Channel 1", "Track A  Channel 2", "---", "Track B  Channel 1",
                                              "Track B  Channel 2", "---", "None"}));
  EXPECT_EQ(inspector_->channelSourceContent_().back()->AsStringForKeyPath("UniqueID"), "");
}

TEST_F(InspectorChannelMappingTest, OnePickGivesTheChannelACopyOfTheSourceAndNotifiesOnce) {
  auto track = SelectTrack(0);
  const std::string id = ChoiceID("Track B  Channel 2");
  ASSERT_FALSE(id.empty());
  // Reset after the selection, so that only the pick below is counted.
  layoutChanges_ = 0;
  auto channel = track->channels()[0];
  channel->singleSourceUniqueID = id;
  EXPECT_EQ(layoutChanges_, 1);
  ASSERT_EQ(channel->sources().size(), 1u);
  // Tracks count from 0 and channels from 1, so "Track B  Channel 2" is track 1, channel 2.
  EXPECT_EQ(channel->sources()[0]->track(), 1);
  EXPECT_EQ(channel->sources()[0]->channel(), 2);
  EXPECT_EQ(channel->sources()[0]->SourceUniqueID(), id);
  // The file's own channel is not the one changed.
  EXPECT_NE(channel->sources()[0], document_->inspectPresentation()->audioTracks()[1]->channels()[1]->sources()[0]);
}

// Passing the audio through writes the file's own channels, so the mapping is set aside (and the
// sources cannot be chosen there); back to transcoding, the user's mapping is the track's again.
TEST_F(InspectorChannelMappingTest, AMappingOutlivesAPassThroughAndBack) {
  auto track = SelectTrack(0);
  // Feeding channel 1 from channel 2 breaks the identity mapping. The check that follows makes
  // sure of it, since otherwise the pass-through would have nothing to set aside.
  track->channels()[0]->singleSourceUniqueID = ChoiceID("Track A  Channel 2");
  ASSERT_FALSE(track->IsIdentityChannelMapping());
  presentation_->audioExportMode = SPresentation::ExportModes::Passthrough;
  EXPECT_TRUE(track->IsIdentityChannelMapping()) << "passed through as the file holds it";
  EXPECT_FALSE(inspector_->channelSourcesChangable_());
  presentation_->audioExportMode = SPresentation::ExportModes::Transcode;
  EXPECT_TRUE(inspector_->channelSourcesChangable_());
  ASSERT_EQ(track->channels().size(), 2u);
  ASSERT_EQ(track->channels()[0]->sources().size(), 1u);
  EXPECT_EQ(track->channels()[0]->sources()[0]->track(), 0);
  EXPECT_EQ(track->channels()[0]->sources()[0]->channel(), 2) << "channel 1 from Track A Channel 2";
  // Channel 2 was never remapped, so after the round trip both channels are fed by source channel
  // 2.
  EXPECT_EQ(track->channels()[1]->sources()[0]->channel(), 2);
}

TEST_F(InspectorChannelMappingTest, NoneEmptiesAOneSourceChannelAndLeavesAMixedOne) {
  auto track = SelectTrack(0);
  auto single = track->channels()[0];
  // The empty identifier is the one the "None" choice carries.
  single->singleSourceUniqueID = std::string();
  EXPECT_TRUE(single->sources().empty());

  auto mixed = track->channels()[1];
  auto extra = Zell::DCreate<MoxChannelSource>();
  // The copy brings over the source's other values, and only its channel number is changed, which
  // gives the output channel two different sources.
  extra->CopyFrom(mixed->sources()[0]);
  extra->channel = 1;
  mixed->sources = {mixed->sources()[0], extra};
  layoutChanges_ = 0;
  // The identifier matches no source. A channel with several sources keeps them and no
  // notification is sent, so a mix is not lost this way.
  mixed->singleSourceUniqueID = std::string("no such source");
  EXPECT_EQ(mixed->sources().size(), 2u);
  EXPECT_EQ(layoutChanges_, 0);
}

TEST_F(InspectorChannelMappingTest, AFivePointOneMixOfAStereoFileShowsSixRowsAndMixesWhatItHas) {
  auto track = SelectTrack(0);
  layoutChanges_ = 0;
  track->program = MoxAudioProgram::Surround51ToStereoMix;
  // Only that the change is announced matters here; the exact number of notifications is left
  // open.
  EXPECT_GE(layoutChanges_, 1);
  auto rows = inspector_->mixedChannelController_();
  ASSERT_NE(rows, nullptr);
  // The rows are the program's six inputs, while the track itself ends up with two output
  // channels.
  ASSERT_EQ(rows->arrangedObjects().size(), 6u);
  const Sources picks = track->programMixSource();
  ASSERT_EQ(picks.size(), 6u);
  // The file has Left and Right: those two picks; the other positions stay empty for now.
  ASSERT_NE(picks[0], nullptr);
  ASSERT_NE(picks[1], nullptr);
  for (size_t i = 2; i < 6; ++i) EXPECT_EQ(picks[i], nullptr) << i;
  const auto channels = track->channels();
  ASSERT_EQ(channels.size(), 2u);
  // Of the four sources a side can have, only its own front pick is filled; the center and the
  // backs are still empty and feed nothing.
  EXPECT_EQ(channels[0]->sources().size(), 1u);
  EXPECT_EQ(channels[1]->sources().size(), 1u);
  EXPECT_EQ(track->program(), MoxAudioProgram::Surround51ToStereoMix);
  auto mix = Zell::DCast<Zell::DBaseView>(inspector_->FindViewByName("MixSourceChannelDisplay"));
  auto single = Zell::DCast<Zell::DBaseView>(inspector_->FindViewByName("SingleSourceChannelDisplay"));
  EXPECT_TRUE(mix->visible_());
  EXPECT_FALSE(single->visible_());

  // A pick in a row makes every row's shown source a pick.
  auto center = Zell::DCast<MoxAudioChannel>(rows->arrangedObjects()[2]);
  // Row 2 is the center. Picking for this one row also fills the positions that were null until
  // now, as the loop below checks.
  center->singleSourceUniqueID = ChoiceID("Track B  Channel 1");
  const Sources picked = track->programMixSource();
  for (size_t i = 0; i < 6; ++i) EXPECT_NE(picked[i], nullptr) << i;
  EXPECT_EQ(picked[2]->track(), 1);
  // With all picks filled, the left side has its full four sources: left, center and both backs.
  EXPECT_EQ(track->channels()[0]->sources().size(), 4u);
}

TEST_F(InspectorChannelMappingTest, AStereoTrackMadeFivePointOneKeepsItsChannelsAndFillsTheRest) {
  auto track = SelectTrack(0);
  track->program = MoxAudioProgram::Surround51;
  const auto channels = track->channels();
  ASSERT_EQ(channels.size(), 6u);
  EXPECT_EQ(channels[0]->label(), MoxAudioLabel::Left);
  EXPECT_EQ(channels[0]->sources()[0]->channel(), 1);
  EXPECT_EQ(channels[1]->sources()[0]->channel(), 2);
  EXPECT_EQ(channels[1]->sources()[0]->track(), 0);
  // The file has no center: the first file channel not used yet, track B's first.
  EXPECT_EQ(channels[2]->label(), MoxAudioLabel::Center);
  // Track A's two channels already feed Left and Right, so the next free one in file order is
  // channel 1 of track 1.
  EXPECT_EQ(channels[2]->sources()[0]->track(), 1);
  EXPECT_EQ(channels[2]->sources()[0]->channel(), 1);
  // Numbers follow the new layout from 1 to 6, wherever each channel's source comes from.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(channels[i]->channel(), int(i + 1));
}

// A 5.1 track whose surround channels are at the sides (as AC-3 has them) is 5.1, and choosing that
// layout again keeps each channel with its side label and its source.
TEST_F(InspectorChannelMappingTest, FivePointOneWithSideChannelsKeepsItsSides) {
  const std::vector<MoxAudioLabel> labels = {MoxAudioLabel::Left, MoxAudioLabel::Right,    MoxAudioLabel::Center,
                                             MoxAudioLabel::LFE,  MoxAudioLabel::LeftSide, MoxAudioLabel::RightSide};
  auto track = Zell::DCreate<MoxAudioTrack>();
  std::vector<std::shared_ptr<MoxAudioChannel>> channels;
  for (size_t i = 0; i < labels.size(); ++i) {
    auto source = Zell::DCreate<MoxChannelSource>();
    source->track = 0;
    source->channel = std::int32_t(i + 1);
    auto channel = Zell::DCreate<MoxAudioChannel>();
    channel->channel = std::int32_t(i + 1);
    channel->label = labels[i];
    channel->sources = {source};
    channels.push_back(channel);
  }
  track->channels = channels;
  presentation_->audioTracks = {track};
  presentation_->audioTrackController()->ClearSelection();
  presentation_->audioTrackController()->AddToSelection(track);
  // The program was never set on this track, so it is worked out from the channels' labels, and
  // the side pair counts as 5.1 just as a back pair does.
  EXPECT_EQ(track->program(), MoxAudioProgram::Surround51);
  // Going by way of another six-channel program makes the next line a real change of program and
  // not a repeat of the current one.
  track->program = MoxAudioProgram::SixChannel;
  track->program = MoxAudioProgram::Surround51;
  const auto rebuilt = track->channels();
  ASSERT_EQ(rebuilt.size(), labels.size());
  for (size_t i = 0; i < labels.size(); ++i) {
    // Positions 4 and 5 must come back as LeftSide and RightSide, not as the back labels of the
    // other 5.1 form.
    EXPECT_EQ(rebuilt[i]->label(), labels[i]) << i;
    ASSERT_EQ(rebuilt[i]->sources().size(), 1u) << i;
    EXPECT_EQ(rebuilt[i]->sources()[0]->channel(), int(i + 1)) << i;
  }
}

}  // namespace
