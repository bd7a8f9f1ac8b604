/*
 * Checks how an audio track derives its texts, program, channel count and channel summary from a
 * few stored values, and how it loads, appends and clones. Most cases build a small track by hand,
 * assign channels whose sources point into a fake asset, and read back what the track worked out
 * from them. Assigning the channel list drives much of this: it refreshes the count, the
 * controller, the program and the summary together. The later cases open real media through
 * fixtures, where a reader and its index supply the values. Those cases then drop the asset,
 * reload or clone to see which values survive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "GermanNumbers.h"
#include "MediaFixtures.h"
#include "core/object/DCreate.h"
#include "core/util/DLocale.h"
#include "core/util/DLocaleXp.h"
#include "media/asset/MoxAsset.h"
#include "media/tables/AudioChannelPresets.h"
#include "media/tracks/MoxAudioChannel.h"
#include "media/tracks/MoxAudioTrack.h"
#include "media/tracks/MoxChannelSource.h"
#include "mox/format/AudioFormat.h"
#include "support/LogCapture.h"

using namespace Quillmarsh::Mox;
using tavrel::test::LoadFixture;

using tavrel::test::Channel;
using tavrel::test::Source;

namespace {

using TrackSources = std::vector<std::shared_ptr<MoxChannelSource>>;
using TrackChannels = std::vector<std::shared_ptr<MoxAudioChannel>>;

// An asset (never loaded) whose audio tracks carry the letters and channel counts given.
struct FakeAsset {
  // Holds the asset for the length of a test. The sources made by the tests point at it, and the
  // summary looks up letters and channel counts through it.
  std::shared_ptr<MoxAsset> asset;
  std::vector<std::shared_ptr<MoxAudioTrack>> tracks;
};

// Builds the asset with its letters and channel counts written by hand, because without a reader
// nothing else would fill them in. The summary tests depend on both: the letter starts the label,
// and the count tells whether a whole track is used.
FakeAsset MakeAsset(const std::string& path, const std::vector<std::pair<std::string, int32_t>>& tracks) {
  FakeAsset fake;
  fake.asset = Zell::DCreate<MoxAsset>();
  fake.asset->path = path;
  for (const auto& [letter, count] : tracks) {
    auto track = Zell::DCreate<MoxAudioTrack>();
    // The index is the list's size before the push, so the first track gets 0 and the second 1.
    // This has to match the position in audioTracks, which is how a source names its track.
    track->SetAsset(fake.asset, int32_t(fake.tracks.size()));  // no reader: nothing loads
    track->channelCount = count;
    track->trackLabel = letter;
    fake.tracks.push_back(track);
  }
  fake.asset->audioTracks = fake.tracks;
  return fake;
}

// A track whose channel i takes channel numbers[i] of track trackIndex of the asset.
std::shared_ptr<MoxAudioTrack> TrackOf(const std::shared_ptr<MoxAsset>& asset, int32_t trackIndex,
                                       const std::vector<int32_t>& numbers) {
  // The new track has no asset of its own; only its sources refer to one. Its channels are
  // numbered from 1, so numbers {3, 1} make channel 1 read source channel 3 and channel 2 read
  // source channel 1.
  auto track = Zell::DCreate<MoxAudioTrack>();
  TrackChannels list;
  for (size_t i = 0; i < numbers.size(); ++i)
    list.push_back(Channel(int32_t(i + 1), MoxAudioLabel::Unused, {Source(asset, trackIndex, numbers[i])}));
  // The list is assigned once, when complete, so the track derives its program and summary from
  // the final set of channels and not from a partial one.
  track->channels = list;
  return track;
}

// Yields null when the fixture gave no asset. Callers check the reader or the result before they
// use the track.
std::shared_ptr<MoxAudioTrack> FirstAudio(tavrel::test::LoadedAsset& loaded) {
  return loaded.asset ? loaded.asset->AudioTrackAtIndex(0) : nullptr;
}

// ---- Derived texts ----

struct RateCase {
  int32_t rate;
  const char* text;
};

class SampleRateString : public testing::TestWithParam<RateCase> {};

// The property on a track and the static function have to agree, so each rate is checked through
// both.
TEST_P(SampleRateString, FollowsTheSampleRate) {
  auto track = Zell::DCreate<MoxAudioTrack>();
  track->sampleRate = GetParam().rate;
  EXPECT_EQ(track->sampleRateString(), GetParam().text);
  EXPECT_EQ(MoxAudioTrack::SampleRateText(GetParam().rate), GetParam().text);
}

// Rates under 1000 stay in Hz, and whole thousands show no fraction. A remainder that is a
// multiple of 100 shows one digit, so 44100 gives 44.1; other remainders show three digits with
// leading zeros, so 22050 leaves 50 and gives 22.050. The last case is the largest int32_t.
INSTANTIATE_TEST_SUITE_P(Rates, SampleRateString,
                         testing::Values(RateCase{0, "0 Hz"}, RateCase{500, "500 Hz"}, RateCase{999, "999 Hz"},
                                         RateCase{1000, "1 kHz"}, RateCase{8000, "8 kHz"}, RateCase{10000, "10 kHz"},
                                         RateCase{11025, "11.025 kHz"}, RateCase{22050, "22.050 kHz"},
                                         RateCase{44100, "44.1 kHz"}, RateCase{48000, "48 kHz"},
                                         RateCase{88200, "88.2 kHz"}, RateCase{96000, "96 kHz"},
                                         RateCase{176400, "176.4 kHz"}, RateCase{192000, "192 kHz"},
                                         RateCase{2147483647, "2147483.647 kHz"}));

// German number formatting uses a decimal comma and groups digits with dots, so a conversion that
// followed the locale would turn 176.4 into 176,4. The guard object has to stay in scope while the
// texts are made.
TEST(MoxAudioTrackTest, SampleRateTextIsPlainDigitsUnderAnyLocale) {
  tavrel::test::ScopedGermanNumbers german;
  auto track = Zell::DCreate<MoxAudioTrack>();
  track->sampleRate = 176400;
  EXPECT_EQ(track->sampleRateString(), "176.4 kHz");
  EXPECT_EQ(MoxAudioTrack::SampleRateText(11025), "11.025 kHz");
  EXPECT_EQ(MoxAudioTrack::SampleRateText(1000), "1 kHz");
}

// The seconds are duration divided by time scale: 90000 / 48000 = 1.875. The value follows later
// changes to either number, as the 2500 / 1000 = 2.5 step at the end shows.
TEST(MoxAudioTrackTest, DurationSecondsFollowsDurationAndTimeScale) {
  auto track = Zell::DCreate<MoxAudioTrack>();
  track->duration = 90000;
  track->timeScale = 48000;
  EXPECT_DOUBLE_EQ(track->durationSeconds(), 1.875);
  // The duration is still 90000 here, so the zero comes from the time scale alone. A time scale of
  // zero or below means no usable clock and gives 0 seconds instead of a division.
  track->timeScale = 0;
  EXPECT_EQ(track->durationSeconds(), 0.0);
  track->timeScale = -5;
  EXPECT_EQ(track->durationSeconds(), 0.0);
  track->timeScale = 1000;
  track->duration = 2500;
  EXPECT_DOUBLE_EQ(track->durationSeconds(), 2.5);
}

// A write to a derived property is dropped and logged, and the value keeps following its inputs.
// The duration reads 0.0 because this track has no time scale, and the format name is empty
// because no format was set.
TEST(MoxAudioTrackTest, DerivedPropertiesRefuseOutsideWrites) {
  auto track = Zell::DCreate<MoxAudioTrack>();
  track->sampleRate = 48000;
  // The capture has to exist before the writes, or their messages would be missed.
  tavrel::test::LogCapture log;
  track->sampleRateString = "nonsense";
  track->durationSeconds = 3.0;
  track->formatName = "x";
  EXPECT_EQ(track->sampleRateString(), "48 kHz");
  EXPECT_EQ(track->durationSeconds(), 0.0);
  EXPECT_EQ(track->formatName(), "");
  EXPECT_TRUE(log.Contains("READ ONLY: Attempt to set SampleRateString"));
  EXPECT_TRUE(log.Contains("READ ONLY: Attempt to set DurationSeconds"));
}

// One format code with the texts and flags expected from it. The canonical field serves for both
// the canonical and the categorical format, which agree in these cases.
struct FormatCase {
  const char* name;
  uint32_t format;
  const char* formatName;
  const char* shortName;
  uint32_t canonical;
  bool lpcm;
};

// GoogleTest calls this to describe a parameter in its output; without it a struct like this is
// printed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatNames : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatNames, FollowTheFormat) {
  const FormatCase& c = GetParam();
  auto track = Zell::DCreate<MoxAudioTrack>();
  track->format.DPropertyT<unsigned int>::Set(FourCC("twos"));  // start from another format
  // Setting through the unsigned base property takes a plain number, so a code can be given
  // without an enumerator. Coming from another format makes the zero case a real change that has
  // to clear names already derived.
  track->format.DPropertyT<unsigned int>::Set(c.format);
  EXPECT_EQ(track->formatName(), c.formatName);
  EXPECT_EQ(track->shortFormatName(), c.shortName);
  EXPECT_EQ(static_cast<uint32_t>(track->canonicalFormat()), c.canonical);
  EXPECT_EQ(static_cast<uint32_t>(track->categoricalFormat()), c.canonical);
  EXPECT_EQ(track->isFormatLPCM(), c.lpcm);
}

// The integer and floating point PCM codes share one canonical code and count as LPCM, while AAC
// stays its own canonical code. Format 0 gives empty names. The short name only swaps phrases, so
// a name without them, such as AAC, is the same in both forms.
INSTANTIATE_TEST_SUITE_P(Codes, FormatNames,
                         testing::Values(FormatCase{"Int16LE", FourCC("sowt"), "16-bit Signed Integer (Little Endian)",
                                                    "16-bit Int (Little Endian)", FourCC("lpcm"), true},
                                         FormatCase{"Float32BE", FourCC("fl32"), "32-bit Floating Point (Big Endian)",
                                                    "32-bit Float (Big Endian)", FourCC("lpcm"), true},
                                         FormatCase{"AAC", FourCC("mp4a"), "AAC", "AAC", FourCC("mp4a"), false},
                                         FormatCase{"None", 0, "", "", 0, false}));

// Two phrases are shortened, each at its first place only and independently of the other. In the
// second text the first Signed Integer becomes Int and Floating Point becomes Float, while the
// closing Signed Integer stays.
TEST(MoxAudioTrackTest, ShortFormatNameReplacesOnlyTheFirstOccurrences) {
  EXPECT_EQ(MoxAudioTrack::ShortFormatText("Floating Point and Floating Point"), "Float and Floating Point");
  EXPECT_EQ(MoxAudioTrack::ShortFormatText("Signed Integer, Floating Point, Signed Integer"),
            "Int, Float, Signed Integer");
  EXPECT_EQ(MoxAudioTrack::ShortFormatText(""), "");
}

// ---- Program and its names ----

TEST(MoxAudioTrackTest, StartsMultichannelAndUnbound) {
  auto track = Zell::DCreate<MoxAudioTrack>();
  EXPECT_EQ(track->ModelTypeName(), "AudioTrack");
  EXPECT_EQ(track->program(), MoxAudioProgram::Multichannel);
  // The defaults of program and format already count as populated, unlike the channel count of a
  // track that has loaded nothing.
  EXPECT_TRUE(track->program.Populated());
  EXPECT_TRUE(track->format.Populated());
  EXPECT_EQ(track->metadataController(), nullptr);
  EXPECT_FALSE(track->AudioIndexer());
  EXPECT_FALSE(track->IndexerAudioProperties());
}

// One assignment to channels sets the count, fills the controller and picks the program; the test
// makes no further call. Left and Right together give Stereo.
TEST(MoxAudioTrackTest, ChannelsSetCountControllerAndProgram) {
  auto fake = MakeAsset("/m/f.mov", {{"A", 2}});
  auto track = Zell::DCreate<MoxAudioTrack>();
  track->channels = TrackChannels{Channel(1, MoxAudioLabel::Left, {Source(fake.asset, 0, 1)}),
                                  Channel(2, MoxAudioLabel::Right, {Source(fake.asset, 0, 2)})};
  EXPECT_EQ(track->channelCount(), 2);
  ASSERT_TRUE(track->channelController());
  EXPECT_EQ(track->channelController()->arrangedObjects().size(), 2u);
  // The controller arranges the same channel objects the track holds, not copies, so an edit
  // through one is seen through the other.
  EXPECT_EQ(track->channelController()->arrangedObjects()[1], track->channels()[1]);
  EXPECT_EQ(track->program(), MoxAudioProgram::Stereo);
  EXPECT_EQ(track->programString(), "Stereo");
  EXPECT_EQ(track->programStringOrChannelLabel(), "Stereo");
}

// A program picked by hand is kept as long as the new channels can still carry it. Swapping Left
// and Right leaves a stereo pair, so the 7.1 downmix stays.
TEST(MoxAudioTrackTest, AProgramThatStillFitsSurvivesChannelChanges) {
  auto track = Zell::DCreate<MoxAudioTrack>();
  track->channels = TrackChannels{Channel(1, MoxAudioLabel::Left, {}), Channel(2, MoxAudioLabel::Right, {})};
  track->program = MoxAudioProgram::Surround71ToStereoMix;
  EXPECT_EQ(track->programString(), "7.1 Surround to Stereo Mix");
  track->channels = TrackChannels{Channel(1, MoxAudioLabel::Right, {}), Channel(2, MoxAudioLabel::Left, {})};
  EXPECT_EQ(track->program(), MoxAudioProgram::Surround71ToStereoMix);
  // Three channels cannot be a mix to stereo, so the chosen program gives way to the one derived
  // from Center, Left and Right.
  track->channels = TrackChannels{Channel(1, MoxAudioLabel::Center, {}), Channel(2, MoxAudioLabel::Left, {}),
                                  Channel(3, MoxAudioLabel::Right, {})};
  EXPECT_EQ(track->program(), MoxAudioProgram::Surround30);
  EXPECT_EQ(track->programString(), "3.0");
}

// A code outside the known programs gives an empty name and is not treated as a choice worth
// keeping. Assigning an equal pair of Left and Right channels is enough to bring Stereo back.
TEST(MoxAudioTrackTest, AnUnknownProgramHasNoNameAndIsReplacedOnTheNextChannelChange) {
  auto track = Zell::DCreate<MoxAudioTrack>();
  track->channels = TrackChannels{Channel(1, MoxAudioLabel::Left, {}), Channel(2, MoxAudioLabel::Right, {})};
  track->program.DPropertyT<unsigned int>::Set(FourCC("xxxx"));
  EXPECT_EQ(track->programString(), "");
  track->channels = TrackChannels{Channel(1, MoxAudioLabel::Left, {}), Channel(2, MoxAudioLabel::Right, {})};
  EXPECT_EQ(track->program(), MoxAudioProgram::Stereo);
  EXPECT_EQ(track->programString(), "Stereo");
}

// The label's name stands in for the program's only when the track has one channel fed by one
// source. Here that gives Center where the program itself is Mono.
TEST(MoxAudioTrackTest, OneChannelOfOneSourceShowsItsLabelName) {
  auto fake = MakeAsset("/m/f.mov", {{"A", 1}});
  auto track = Zell::DCreate<MoxAudioTrack>();
  track->channels = TrackChannels{Channel(1, MoxAudioLabel::Center, {Source(fake.asset, 0, 1)})};
  EXPECT_EQ(track->program(), MoxAudioProgram::Mono);
  EXPECT_EQ(track->programStringOrChannelLabel(), "Center");

  // The same source listed twice still counts as two, so the single channel becomes a mix of two
  // into one and the program's name is shown again.
  track->channels =
      TrackChannels{Channel(1, MoxAudioLabel::Center, {Source(fake.asset, 0, 1), Source(fake.asset, 0, 1)})};
  EXPECT_EQ(track->program(), MoxAudioProgram::StereoToMonoMix);
  EXPECT_EQ(track->programStringOrChannelLabel(), "Stereo to Mono Mix");
}

// The label is changed on the channel itself and the list is not assigned again, so the track has
// to notice changes inside channels it already holds. A single Center channel is Mono, while a
// single LFE channel is SingleChannel.
TEST(MoxAudioTrackTest, ARelabelledChannelUpdatesTheLabelNameAndTheProgram) {
  auto fake = MakeAsset("/m/f.mov", {{"A", 2}});
  auto mono = Zell::DCreate<MoxAudioTrack>();
  auto channel = Channel(1, MoxAudioLabel::Center, {Source(fake.asset, 0, 1)});
  mono->channels = TrackChannels{channel};
  channel->label = MoxAudioLabel::LFE;
  EXPECT_EQ(mono->programStringOrChannelLabel(), "LFE");
  EXPECT_EQ(mono->program(), MoxAudioProgram::SingleChannel);

  auto stereo = Zell::DCreate<MoxAudioTrack>();
  auto left = Channel(1, MoxAudioLabel::Left, {Source(fake.asset, 0, 1)});
  stereo->channels = TrackChannels{left, Channel(2, MoxAudioLabel::Right, {Source(fake.asset, 0, 2)})};
  stereo->program = MoxAudioProgram::Surround51ToStereoMix;
  left->label = MoxAudioLabel::Right;  // still fits the chosen downmix
  EXPECT_EQ(stereo->program(), MoxAudioProgram::Surround51ToStereoMix);
  left->label = MoxAudioLabel::LFE;  // no longer stereo of any kind
  EXPECT_EQ(stereo->program(), MoxAudioProgram::DualChannel);
  EXPECT_EQ(stereo->programString(), "Dual Channel");
}

// ---- Channel summary ----

struct SummaryCase {
  // The numbers are the source channels taken in order; channelCount belongs to the source track
  // and decides whether those numbers amount to the whole of it.
  const char* name;
  std::vector<int32_t> numbers;
  int32_t channelCount;
  const char* label;
};

void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

class ChannelSummary : public testing::TestWithParam<SummaryCase> {};

// The label and the file name both come from the sources: the letter from the source's track, the
// name from the last part of the asset's path.
TEST_P(ChannelSummary, NamesTheSourceTrackAndItsChannels) {
  const SummaryCase& c = GetParam();
  auto fake = MakeAsset("/media/source.mov", {{"A", c.channelCount}});
  auto track = TrackOf(fake.asset, 0, c.numbers);
  EXPECT_EQ(track->trackLabel(), c.label);
  EXPECT_EQ(track->filename(), "source.mov");
}

// A label is the letter followed by the channel numbers in the order used. Four or more
// consecutive numbers shrink to a range, so 2 to 5 gives A2-5 but 1 to 3 gives A123. Numbers after
// a range follow without a separator, so 1 to 4, 6 and 8 give A1-468. When as many channels are
// used as the source track has, the letter stands alone; that test compares counts, so {2, 2} of a
// two-channel track gives A.
INSTANTIATE_TEST_SUITE_P(Numbers, ChannelSummary,
                         testing::Values(SummaryCase{"Pair", {1, 2}, 6, "A12"},
                                         SummaryCase{"Three", {1, 2, 3}, 6, "A123"},
                                         SummaryCase{"RunOfFive", {1, 2, 3, 4, 5}, 8, "A1-5"},
                                         SummaryCase{"RunOfFour", {2, 3, 4, 5}, 6, "A2-5"},
                                         SummaryCase{"Reversed", {3, 1}, 6, "A31"},
                                         SummaryCase{"All", {1, 2, 3, 4, 5, 6}, 6, "A"},
                                         SummaryCase{"RunThenSingles", {1, 2, 3, 4, 6, 8}, 8, "A1-468"},
                                         SummaryCase{"SameCountOtherChannels", {2, 2}, 2, "A"}));

// Each source track is summed up on its own and the parts are joined. Six of six channels give A,
// channel 2 of two gives B2, hence AB2. The file name becomes Multiple although both tracks are in
// one file.
TEST(MoxAudioTrackTest, SummaryOfTwoTracksIsMultiple) {
  auto fake = MakeAsset("/media/source.mov", {{"A", 6}, {"B", 2}});
  auto track = Zell::DCreate<MoxAudioTrack>();
  TrackChannels list;
  for (int32_t c = 1; c <= 6; ++c) list.push_back(Channel(c, MoxAudioLabel::Unused, {Source(fake.asset, 0, c)}));
  list.push_back(Channel(7, MoxAudioLabel::Unused, {Source(fake.asset, 1, 2)}));
  track->channels = list;
  EXPECT_EQ(track->trackLabel(), "AB2");
  EXPECT_EQ(track->filename(), "Multiple");
}

// Three kinds of source name no track: one whose asset has been released, one with an index past
// the end and one with a negative index. With nothing to name, the label is empty and the file
// name reads Multiple.
TEST(MoxAudioTrackTest, SourcesThatNameNoTrackContributeNothing) {
  auto fake = MakeAsset("/media/source.mov", {{"A", 2}});
  auto gone = Zell::DCreate<MoxAsset>();
  auto track = Zell::DCreate<MoxAudioTrack>();
  auto orphan = Source(gone, 0, 1);
  // Releases the test's own reference before the channels are assigned, so the summary meets a
  // source whose asset is already gone.
  gone.reset();
  track->channels = TrackChannels{Channel(1, MoxAudioLabel::Left, {orphan}),
                                  Channel(2, MoxAudioLabel::Right, {Source(fake.asset, 5, 1)}),
                                  Channel(3, MoxAudioLabel::Right, {Source(fake.asset, -1, 1)})};
  EXPECT_EQ(track->trackLabel(), "");
  EXPECT_EQ(track->filename(), "Multiple");

  // A contributing source among them is the whole summary.
  track->channels = TrackChannels{Channel(1, MoxAudioLabel::Left, {orphan}),
                                  Channel(2, MoxAudioLabel::Right, {Source(fake.asset, 0, 2)})};
  EXPECT_EQ(track->trackLabel(), "A2");
  EXPECT_EQ(track->filename(), "source.mov");
}

TEST(MoxAudioTrackTest, ATrackMadeOfItsOwnChannelsKeepsItsLabelAndFileName) {
  auto fake = MakeAsset("/media/source.mov", {{"A", 2}});
  auto own = fake.tracks[0];
  own->SetAsset(fake.asset, 0);  // no reader: nothing loads
  // Set by hand, since without a reader no file name is loaded. The summary must leave it and the
  // label A alone when the channels are the track's own.
  own->filename = "source.mov";
  own->channels = TrackChannels{Channel(1, MoxAudioLabel::Left, {Source(fake.asset, 0, 1)}),
                                Channel(2, MoxAudioLabel::Right, {Source(fake.asset, 0, 2)})};
  EXPECT_EQ(own->trackLabel(), "A");
  EXPECT_EQ(own->filename(), "source.mov");
}

// A source list may hold null entries, and the code that walks it has to skip them. The first
// channel is summed up by its one real source, giving A3; the second has none and so has no unique
// ID.
TEST(MoxAudioTrackTest, EmptySourceEntriesArePassedOver) {
  auto fake = MakeAsset("/media/source.mov", {{"A", 6}});
  auto track = Zell::DCreate<MoxAudioTrack>();
  track->channels = TrackChannels{Channel(1, MoxAudioLabel::Left, {nullptr, Source(fake.asset, 0, 3)}),
                                  Channel(2, MoxAudioLabel::Right, {nullptr})};
  EXPECT_EQ(track->trackLabel(), "A3");
  EXPECT_EQ(track->channels()[1]->singleSourceUniqueID(), "");

  track->programMixSource = TrackSources{nullptr, Source(fake.asset, 0, 1), nullptr, Source(fake.asset, 0, 2)};
  track->program = MoxAudioProgram::Surround51ToStereoMix;
  // Called directly so that the check does not depend on whether a write to the mix sources or the
  // program refreshes the summary by itself.
  track->UpdateChannelSummary();
  EXPECT_EQ(track->trackLabel(), "A12");
}

// For a downmix program the summary is read from programMixSource instead of the channels. Track
// B's two channels give B at first; three mix sources out of track A's six then give A123.
TEST(MoxAudioTrackTest, DownmixSummaryReadsTheMixSources) {
  auto fake = MakeAsset("/media/source.mov", {{"A", 6}, {"B", 2}});
  auto track = TrackOf(fake.asset, 1, {1, 2});
  EXPECT_EQ(track->trackLabel(), "B");
  track->programMixSource = TrackSources{Source(fake.asset, 0, 1), Source(fake.asset, 0, 2), Source(fake.asset, 0, 3)};
  track->program = MoxAudioProgram::Surround51ToStereoMix;
  track->UpdateChannelSummary();
  EXPECT_EQ(track->trackLabel(), "A123");
  // The mix sources are still set at this point, so the return to B shows that the program alone
  // decides which list is read.
  track->program = MoxAudioProgram::Stereo;  // not a downmix: the channels' sources again
  track->UpdateChannelSummary();
  EXPECT_EQ(track->trackLabel(), "B");
}

// ---- Appending and cloning ----

TEST(MoxAudioTrackTest, AppendingNumbersTheNewChannelsOnWithNewSources) {
  auto fake = MakeAsset("/media/source.mov", {{"A", 6}, {"B", 2}});
  auto six = TrackOf(fake.asset, 0, {1, 2, 3, 4, 5, 6});
  auto two = TrackOf(fake.asset, 1, {1, 2});
  // The label and gain differ from what the helper set, so the appended copies can be seen to
  // carry them over.
  two->channels()[0]->label = MoxAudioLabel::Left;
  two->channels()[0]->sources()[0]->gain = 0.5;
  six->AppendChannelsFrom(two);
  const auto list = six->channels();
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(six->channelCount(), 8);
  EXPECT_EQ(list[6]->channel(), 7);
  EXPECT_EQ(list[7]->channel(), 8);
  EXPECT_EQ(list[6]->label(), MoxAudioLabel::Left);
  // The appended source must be a new object with the same asset, track, channel and gain. A
  // shared one would let an edit on either track change the other.
  const auto appended = list[6]->sources()[0];
  const auto original = two->channels()[0]->sources()[0];
  EXPECT_NE(appended, original);
  EXPECT_EQ(appended->Asset(), fake.asset);
  EXPECT_EQ(appended->track(), 1);
  EXPECT_EQ(appended->channel(), 1);
  EXPECT_EQ(appended->gain(), 0.5);
  // All six channels of A and both of B are present, so neither letter needs numbers.
  EXPECT_EQ(six->trackLabel(), "AB");
  EXPECT_EQ(six->filename(), "Multiple") << "channels of two tracks";
  EXPECT_EQ(two->channels().size(), 2u);
}

struct AppendRateCase {
  int32_t here;
  int32_t there;
  int32_t result;
};

class AppendSampleRate : public testing::TestWithParam<AppendRateCase> {};

// Neither track has channels here, which shows that the rate is merged even when there is nothing
// to append.
TEST_P(AppendSampleRate, PrefersFortyEightKilohertz) {
  auto here = Zell::DCreate<MoxAudioTrack>();
  auto there = Zell::DCreate<MoxAudioTrack>();
  here->sampleRate = GetParam().here;
  there->sampleRate = GetParam().there;
  here->AppendChannelsFrom(there);
  EXPECT_EQ(here->sampleRate(), GetParam().result);
}

// 48000 wins whichever side has it. A rate of 0 counts as unset and takes the other's. Otherwise
// the receiving track keeps its own, so 44100 joined by 96000 stays 44100.
INSTANTIATE_TEST_SUITE_P(Rates, AppendSampleRate,
                         testing::Values(AppendRateCase{44100, 48000, 48000}, AppendRateCase{48000, 44100, 48000},
                                         AppendRateCase{0, 44100, 44100}, AppendRateCase{44100, 96000, 44100},
                                         AppendRateCase{96000, 48000, 48000}));

// The longer duration wins, and a language is taken over only when the receiving track has none.
// The second append offers a shorter duration and another language, and changes neither.
TEST(MoxAudioTrackTest, AppendingMergesDurationAndLanguage) {
  auto here = Zell::DCreate<MoxAudioTrack>();
  auto there = Zell::DCreate<MoxAudioTrack>();
  here->duration = 100;
  there->duration = 250;
  there->language = "fra";
  here->AppendChannelsFrom(there);
  EXPECT_EQ(here->duration(), 250);
  // The expected text is made through the locale class, because the identifier the track stores
  // need not be spelled like the code it was given. The check after it rules out a match of two
  // empty strings.
  EXPECT_EQ(here->language(), Zell::DLocaleXp::CreateFromIdentifier("fra")->Identifier());
  EXPECT_FALSE(here->language().empty());

  there->duration = 50;
  there->language = "deu";
  here->AppendChannelsFrom(there);
  EXPECT_EQ(here->duration(), 250) << "the longer duration stays";
  EXPECT_EQ(here->language(), Zell::DLocaleXp::CreateFromIdentifier("fra")->Identifier()) << "a language is kept";
}

struct AppendNameCase {
  const char* name;
  const char* other;
  const char* result;
};

void PrintTo(const AppendNameCase& c, std::ostream* os) { *os << c.name; }

class AppendFileName : public testing::TestWithParam<AppendNameCase> {};

// The second track has no channels, so the result depends on the two names alone.
TEST_P(AppendFileName, StaysOnlyWhenBothNameTheSameFile) {
  // A track of its own channels keeps its file's name through the summary; the merge decides.
  auto fake = MakeAsset("/media/source.mov", {{"A", 1}});
  auto own = fake.tracks[0];
  own->filename = "source.mov";
  own->channels = TrackChannels{Channel(1, MoxAudioLabel::Center, {Source(fake.asset, 0, 1)})};
  auto other = Zell::DCreate<MoxAudioTrack>();
  other->filename = GetParam().other;
  own->AppendChannelsFrom(other);
  EXPECT_EQ(own->filename(), GetParam().result);
}

// An empty name counts as a different one, so it also turns the result into Multiple.
INSTANTIATE_TEST_SUITE_P(Names, AppendFileName,
                         testing::Values(AppendNameCase{"Same", "source.mov", "source.mov"},
                                         AppendNameCase{"Other", "c.mov", "Multiple"},
                                         AppendNameCase{"OtherEmpty", "", "Multiple"}));

// The source list is the one being extended, so the append has to work from the channels present
// at the start. Two become four, and the fourth is numbered 4 while still reading source channel
// 2.
TEST(MoxAudioTrackTest, AppendingATrackToItselfDoublesItsChannels) {
  auto fake = MakeAsset("/media/source.mov", {{"A", 2}});
  auto track = TrackOf(fake.asset, 0, {1, 2});
  track->AppendChannelsFrom(track);
  ASSERT_EQ(track->channels().size(), 4u);
  EXPECT_EQ(track->channels()[3]->channel(), 4);
  EXPECT_EQ(track->channels()[3]->sources()[0]->channel(), 2);
}

// ---- Loading from files ----

TEST(MoxAudioTrackTest, FiveOnePcmLoadsSixLabelledChannelsOfItsOwnMedium) {
  auto loaded = LoadFixture("prores.mov");
  ASSERT_TRUE(loaded.reader);
  auto track = FirstAudio(loaded);
  ASSERT_TRUE(track);
  EXPECT_EQ(track->sampleRate(), 48000);
  EXPECT_EQ(track->sampleRateString(), "48 kHz");
  EXPECT_EQ(track->timeScale(), 48000);
  EXPECT_EQ(track->duration(), 48000);
  EXPECT_DOUBLE_EQ(track->durationSeconds(), 1.0);
  EXPECT_TRUE(track->HasTimeScale());
  // Ticks are units of 100 nanoseconds: 48000 units at a time scale of 48000 are one second, or
  // 10000000 ticks.
  EXPECT_EQ(track->ToTicks(48000), 10000000);
  EXPECT_TRUE(track->isFormatLPCM());
  EXPECT_EQ(static_cast<uint32_t>(track->canonicalFormat()), FourCC("lpcm"));
  // Only the leading part of the name is looked for, which leaves the byte order in it unchecked.
  EXPECT_NE(track->formatName().find("24-bit Signed Integer"), std::string::npos) << track->formatName();
  EXPECT_NE(track->shortFormatName().find("24-bit Int"), std::string::npos) << track->shortFormatName();
  EXPECT_EQ(track->channelCount(), 6);
  const auto list = track->channels();
  ASSERT_EQ(list.size(), 6u);
  for (int32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list[size_t(i)]->channel(), i + 1);
    // The labels of the 5.1 order have the values 1 to 6, so they can be compared with the
    // channel's position.
    EXPECT_EQ(static_cast<int32_t>(list[size_t(i)]->label()), i + 1);
    const auto sources = list[size_t(i)]->sources();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0]->Asset(), loaded.asset);
    EXPECT_EQ(sources[0]->track(), 0);
    EXPECT_EQ(sources[0]->channel(), i + 1);
    EXPECT_EQ(sources[0]->gain(), 1.0);
    EXPECT_EQ(sources[0]->phase(), 0.0);
  }
  EXPECT_EQ(track->program(), MoxAudioProgram::Surround51);
  EXPECT_EQ(track->programString(), "5.1 Surround Sound");
  EXPECT_EQ(track->programStringOrChannelLabel(), "5.1 Surround Sound");
  EXPECT_EQ(track->filename(), "prores.mov");
  // Loading gives a track no letter; a test that needs one sets it itself.
  EXPECT_EQ(track->trackLabel(), "");
  EXPECT_EQ(track->language(), "und");
  ASSERT_TRUE(track->channelController());
  EXPECT_EQ(track->channelController()->arrangedObjects().size(), 6u);
}

// The first track's language and the missing one of the second show that the values are read per
// track. An absent language reads as und, the ISO 639-2 code for undetermined.
TEST(MoxAudioTrackTest, StereoTracksLoadTheirLanguagesAndFormat) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  ASSERT_EQ(loaded.asset->audioTracks().size(), 2u);
  auto first = loaded.asset->AudioTrackAtIndex(0);
  auto second = loaded.asset->AudioTrackAtIndex(1);
  EXPECT_EQ(first->language(), Zell::DLocaleXp::CreateFromIdentifier("deu")->Identifier());
  EXPECT_EQ(second->language(), "und") << "the second track's file has no language";
  EXPECT_EQ(first->program(), MoxAudioProgram::Stereo);
  EXPECT_EQ(static_cast<uint32_t>(first->format()), FourCC("mp4a"));
  EXPECT_EQ(first->formatName(), "AAC");
  EXPECT_FALSE(first->isFormatLPCM());
  EXPECT_GT(first->bitRate(), 0);
  // The track index counts from 0 and the channel number from 1, so the second channel of the
  // second track is track 1, channel 2.
  EXPECT_EQ(second->channels()[1]->sources()[0]->track(), 1);
  EXPECT_EQ(second->channels()[1]->sources()[0]->channel(), 2);
  ASSERT_TRUE(first->metadataController());
  EXPECT_EQ(first->metadataController()->arrangedObjects().size(), first->metadata().size());
  EXPECT_TRUE(first->IndexerAudioProperties());
}

// The bits of a sample where the file tells them: a PCM format's own, a lossless codec's; a lossy
// codec's samples have none. A track given a PCM format to be written in has that format's.
TEST(MoxAudioTrackTest, TheBitDepthIsThePcmFormatsOrTheLosslessCodecsAndNoneForAac) {
  auto pcm = LoadFixture("prores.mov");
  auto flac = LoadFixture("src-flac24.flac");
  auto aac = LoadFixture("quicktime.mov");
  // The tracks are used below without a null check, so the test stops here if a file did not open.
  ASSERT_TRUE(pcm.reader && flac.reader && aac.reader);
  EXPECT_EQ(FirstAudio(pcm)->bitsPerSample(), 24);
  EXPECT_EQ(FirstAudio(flac)->bitsPerSample(), 24);
  auto track = FirstAudio(aac);
  EXPECT_EQ(track->bitsPerSample(), 0);
  // Only the format is changed, and the depth goes from 0 to 16 at once: a PCM format set on the
  // track decides, whatever codec the file holds.
  track->format.DPropertyT<unsigned int>::Set(AudioFormat::Int16LE);
  EXPECT_EQ(track->bitsPerSample(), 16);
  tavrel::test::LogCapture log;
  // The write by key path has to be refused as well; it reports false, logs the attempt and leaves
  // the 16 in place.
  EXPECT_FALSE(track->SetInt32ForKeyPath("BitsPerSample", 8));
  EXPECT_EQ(track->bitsPerSample(), 16);
  EXPECT_TRUE(log.Contains("READ ONLY: Attempt to set BitsPerSample"));
}

// One channel with one source shows its label's name, here Unused, while the program is
// SingleChannel. The last of the 28 tracks is used so that a wrong track index would show in its
// source.
TEST(MoxAudioTrackTest, UnlabelledSingleChannelsAreSingleChannelTracks) {
  // The movie stores no layout for its one-channel tracks: their channels read as unused.
  auto loaded = LoadFixture("media-audio28.mov");
  ASSERT_TRUE(loaded.reader);
  ASSERT_EQ(loaded.asset->audioTracks().size(), 28u);
  auto last = loaded.asset->AudioTrackAtIndex(27);
  EXPECT_EQ(last->program(), MoxAudioProgram::SingleChannel);
  EXPECT_EQ(last->programStringOrChannelLabel(), "Unused");
  EXPECT_EQ(last->sampleRateString(), "8 kHz");
  EXPECT_EQ(last->channels()[0]->sources()[0]->track(), 27);
  EXPECT_EQ(last->filename(), "media-audio28.mov");
}

TEST(MoxAudioTrackTest, ReloadRereadsTheChannelsAndProgram) {
  auto loaded = LoadFixture("decode-h264.mov");
  ASSERT_TRUE(loaded.reader);
  auto track = FirstAudio(loaded);
  ASSERT_TRUE(track);
  // This copy keeps the old channel objects alive, so the pointer comparison at the end cannot be
  // fooled by a new channel at a reused address.
  const auto before = track->channels();
  track->program = MoxAudioProgram::DualChannel;
  track->duration = 1;
  // UpdateDuration takes the duration from the index again and replaces the 1 written by hand. The
  // program is left to the Reload that follows.
  track->UpdateDuration();
  EXPECT_EQ(track->duration(), track->AudioIndexer()->GetDuration());
  track->Reload();
  EXPECT_EQ(track->program(), MoxAudioProgram::Stereo);
  ASSERT_EQ(track->channels().size(), 2u);
  EXPECT_NE(track->channels()[0], before[0]);
}

// A movie's PCM stream states no bit rate in its header: once the index is complete the track has
// the one the index measures, 48 kHz of six 24-bit channels, however early it was loaded.
TEST(MoxAudioTrackTest, APcmTracksBitRateIsTheOneItsFinishedIndexMeasures) {
  auto loaded = LoadFixture("prores.mov");
  ASSERT_TRUE(loaded.reader);
  auto track = FirstAudio(loaded);
  ASSERT_TRUE(track);
  track->bitRate = 0;  // as loaded before the index was complete
  ASSERT_EQ(loaded.reader->WaitForIndexer(30000), kOK);
  // The index has to be complete before this call, because the update also takes the bit rate from
  // it. Six 24-bit channels at 48000 Hz make 6912000 bits per second, and the check allows one
  // percent either way.
  track->UpdateDuration();
  EXPECT_EQ(track->bitRate(), track->AudioIndexer()->GetBitRate());
  EXPECT_NEAR(double(track->bitRate()), 48000.0 * 24 * 6, 48000.0 * 24 * 6 / 100);
}

// Without a reader, Reload and UpdateDuration must do nothing and keep what is there. The duration
// of 7 set by hand survives both.
TEST(MoxAudioTrackTest, WithoutAReaderNothingLoads) {
  auto track = Zell::DCreate<MoxAudioTrack>();
  track->SetAsset(Zell::DCreate<MoxAsset>(), 0);
  EXPECT_FALSE(track->channelCount.Populated());
  EXPECT_TRUE(track->channels().empty());
  EXPECT_FALSE(track->HasTimeScale());
  track->duration = 7;
  track->UpdateDuration();
  track->Reload();
  EXPECT_EQ(track->duration(), 7);

  // Orphaned: the asset is gone.
  auto loaded = LoadFixture("prores.mov");
  ASSERT_TRUE(loaded.reader);
  auto orphan = FirstAudio(loaded);
  // The track is held by its own pointer while the asset and the reader both go. It has no index
  // any more but keeps the six channels and the duration loaded earlier.
  loaded.asset.reset();
  loaded.reader = {};
  EXPECT_FALSE(orphan->AudioIndexer());
  orphan->Reload();
  orphan->UpdateDuration();
  EXPECT_EQ(orphan->channels().size(), 6u);
  EXPECT_EQ(orphan->duration(), 48000);
}

// The clone belongs to the same asset and index and loads its own values, then takes the label and
// sources from the original. Its channels and sources are separate objects with the same unique
// IDs.
TEST(MoxAudioTrackTest, CloneReloadsAndCopiesTheSources) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  auto track = loaded.asset->AudioTrackAtIndex(1);
  track->trackLabel = "B";
  // A freshly loaded source has a gain of 1.0, so finding 0.75 in the clone shows that the sources
  // were copied and not just read from the file again.
  track->channels()[0]->sources()[0]->gain = 0.75;
  auto clone = track->Clone();
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->Asset(), loaded.asset);
  EXPECT_EQ(clone->TrackIndex(), 1);
  EXPECT_TRUE(clone->HasTimeScale());
  EXPECT_EQ(clone->sampleRate(), 48000);
  EXPECT_EQ(clone->language(), track->language());
  const auto mine = track->channels();
  const auto theirs = clone->channels();
  ASSERT_EQ(theirs.size(), mine.size());
  for (size_t i = 0; i < mine.size(); ++i) {
    EXPECT_NE(theirs[i], mine[i]) << "channels are copies";
    EXPECT_NE(theirs[i]->sources()[0], mine[i]->sources()[0]) << "sources are copies";
    EXPECT_EQ(theirs[i]->sources()[0]->SourceUniqueID(), mine[i]->sources()[0]->SourceUniqueID());
    EXPECT_EQ(theirs[i]->sources()[0]->Asset(), loaded.asset);
    EXPECT_EQ(theirs[i]->singleSourceUniqueID(), mine[i]->singleSourceUniqueID());
  }
  EXPECT_EQ(theirs[0]->sources()[0]->gain(), 0.75);
  EXPECT_EQ(clone->trackLabel(), "B");
  EXPECT_EQ(clone->filename(), "quicktime.mov");
  EXPECT_EQ(clone->program(), MoxAudioProgram::Stereo);

  // Rewiring the copy's source in place leaves the asset's track as loaded, so it stays the file's
  // own medium.
  theirs[1]->sources()[0]->channel = 1;
  theirs[1]->sources()[0]->gain = 0.25;
  EXPECT_EQ(mine[1]->sources()[0]->channel(), 2);
  EXPECT_EQ(mine[1]->sources()[0]->gain(), 1.0);
  // The original still counts as identity although its first source has a gain of 0.75. The clone
  // does not, since its second channel now reads source channel 1.
  EXPECT_TRUE(track->IsIdentityChannelMapping());
  EXPECT_FALSE(clone->IsIdentityChannelMapping());
}

}  // namespace
