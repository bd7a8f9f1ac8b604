/*
 * Follows SPresentation from its asset and track list to the readers and writers used for playback
 * and export. Shown loads the fixtures, sets the asset and the audio mode and only then builds the
 * track list; FakeAsset supplies tracks without a file where only counts and labels matter. Video
 * edits are checked by comparing a first frame with that of a processing chain built by hand in
 * Processed. The last test runs a complete transcode and reopens the movie it wrote.
 */
#include "media/presentation/SPresentation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <unistd.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AudioSignal.h"
#include "MediaFixtures.h"
#include "core/object/DCreate.h"
#include "core/object/DSharable.h"
#include "media/tracks/MoxAudioChannel.h"
#include "media/tracks/MoxChannelSource.h"
#include "media/tracks/MoxProResCompressor.h"
#include "mox/reader/CAssetAudioDecompressor.h"
#include "mox/reader/CAssetAudioIndexer.h"
#include "mox/reader/CAssetVideoDecompressor.h"
#include "mox/reader/CAssetVideoIndexer.h"
#include "mox/time/CTimeScale.h"
#include "mox/writer/CAssetTranscoder.h"
#include "mox/writer/CAssetWriter.h"
#include "mox/sample/CLockedDataReference.h"
#include "mox/sample/CPixelDataReference.h"
#include "mox/video/CAssetVideoComposition.h"
#include "mox/video/CAssetVideoProcessorIPP.h"
#include "mox/writer/CAssetVideoCompressor.h"
#include "support/LogCapture.h"

using namespace Quillmarsh::Mox;
using tavrel::test::LoadFixture;
using Modes = SPresentation::ExportModes;
using Sources = std::vector<std::shared_ptr<MoxChannelSource>>;
using Channels = std::vector<std::shared_ptr<MoxAudioChannel>>;
using Tracks = std::vector<std::shared_ptr<MoxAudioTrack>>;
using Zell::DThickness;

namespace {

constexpr uint32_t kFloat = FourCC("fl32");

// A presentation over a loaded file, with its track list built from it and the secondary files.
struct Shown {
  // Declared ahead of the presentation and therefore destroyed after it, so the asset and its
  // reader last as long as the presentation that uses them.
  tavrel::test::LoadedAsset primary;
  std::vector<tavrel::test::LoadedAsset> secondary;
  std::shared_ptr<SPresentation> presentation = Zell::DCreate<SPresentation>();
  // What SecondaryAudioChanged returned, kept so that tests can look at it after construction.
  Zell::DError result = Zell::Dok;

  explicit Shown(const std::string& fixture, const std::vector<std::string>& secondaryFixtures = {},
                 Modes audioMode = Modes::Passthrough)
      : primary(LoadFixture(fixture)) {
    presentation->asset = primary.asset;
    // Set before SecondaryAudioChanged below, so that the track copies made there already get the
    // format this mode asks for.
    presentation->audioExportMode = audioMode;
    std::vector<std::shared_ptr<MoxAsset>> assets;
    for (const auto& name : secondaryFixtures) {
      secondary.push_back(LoadFixture(name));
      assets.push_back(secondary.back().asset);
    }
    result = presentation->SecondaryAudioChanged(assets, false);
  }
  // The index is not checked, so a test has to know how many tracks its fixtures produce. Primary
  // tracks come first, then those of the secondary files in order.
  std::shared_ptr<MoxAudioTrack> Track(size_t i) const { return presentation->audioTracks()[i]; }
};

// An asset without a file whose tracks have the given channel counts, each channel fed by itself.
std::shared_ptr<MoxAsset> FakeAsset(const std::vector<int>& channelCounts) {
  auto asset = Zell::DCreate<MoxAsset>();
  Tracks tracks;
  for (int count : channelCounts) {
    auto track = Zell::DCreate<MoxAudioTrack>();
    track->SetAsset(asset, int32_t(tracks.size()));  // no reader: nothing loads
    Channels channels;
    // Channels count from 1, while the track index stored below counts from 0.
    for (int c = 1; c <= count; ++c) {
      auto source = Zell::DCreate<MoxChannelSource>();
      source->SetAsset(asset);
      // The track has not been added to the list yet, so the current size is the index it is going
      // to have.
      source->track = int32_t(tracks.size());
      source->channel = c;
      auto channel = Zell::DCreate<MoxAudioChannel>();
      channel->channel = c;
      channel->sources = Sources{source};
      channels.push_back(channel);
    }
    track->channels = channels;
    tracks.push_back(track);
  }
  asset->audioTracks = tracks;
  return asset;
}

// Crosses the wiring so that channel 1 is fed by channel 2 and the other way round. The vector is
// only a copy of shared pointers, so the change reaches the track itself, which must have at least
// two channels.
void SwapFirstTwoSources(MoxAudioTrack& track) {
  const auto list = track.channels();
  // Copied by value, since the next line overwrites the list it comes from.
  const Sources first = list[0]->sources();
  list[0]->sources = list[1]->sources();
  list[1]->sources = first;
}

// ---- State and track list ----

TEST(SPresentation, StartsWithAnEmptyAssetAndNoTrim) {
  auto presentation = Zell::DCreate<SPresentation>();
  EXPECT_EQ(presentation->ModelTypeName(), "Presentation");
  ASSERT_TRUE(presentation->asset());
  // The presentation starts with an asset object rather than null, but that asset has no reader
  // and no video track.
  EXPECT_FALSE(presentation->asset()->Reader());
  EXPECT_FALSE(presentation->VideoTrack());
  ASSERT_TRUE(presentation->channelMatrix());
  EXPECT_TRUE(presentation->channelMatrix()->Rows().empty());
  EXPECT_TRUE(presentation->audioTracks().empty());
  EXPECT_EQ(presentation->videoExportMode(), Modes::Passthrough);
  EXPECT_EQ(presentation->audioExportMode(), Modes::Passthrough);
  EXPECT_EQ(presentation->trimIn(), 0);
  // The largest 64-bit integer stands for no trim at the end, the same value as kNoTrimOut used
  // below.
  EXPECT_EQ(presentation->trimOut(), 9223372036854775807LL);
  EXPECT_FALSE(presentation->HasTrim());
  presentation->trimOut = 100;
  EXPECT_TRUE(presentation->HasTrim());
  // Removes the end trim again, so the next HasTrim can only be true because of the start.
  presentation->trimOut = SPresentation::kNoTrimOut;
  presentation->trimIn = 1;
  EXPECT_TRUE(presentation->HasTrim());

  auto image = Zell::DCreate<Zell::DObject>();
  presentation->trimImage = image;
  EXPECT_EQ(presentation->trimImage(), image);
}

TEST(SPresentation, PrimaryAndSecondaryTracksAreLetteredCopies) {
  Shown shown("quicktime.mov", {"decode-h264.mov"});
  ASSERT_TRUE(shown.primary.reader);
  EXPECT_EQ(shown.result.Type(), Zell::DError::kNoError);
  const auto tracks = shown.presentation->audioTracks();
  // Two tracks from the primary file and one from the secondary; the letters run on across both.
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_EQ(tracks[0]->trackLabel(), "A");
  EXPECT_EQ(tracks[1]->trackLabel(), "B");
  EXPECT_EQ(tracks[2]->trackLabel(), "C");
  EXPECT_EQ(tracks[2]->filename(), "decode-h264.mov");
  EXPECT_NE(tracks[0], shown.primary.asset->AudioTrackAtIndex(0)) << "copies, not the asset's tracks";
  EXPECT_EQ(shown.primary.asset->AudioTrackAtIndex(1)->trackLabel(), "B");

  ASSERT_TRUE(shown.presentation->audioTrackController());
  EXPECT_EQ(shown.presentation->audioTrackController()->arrangedObjects().size(), 3u);
  const auto& rows = shown.presentation->channelMatrix()->Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].size(), 2u);
  // The matrix refers to the presentation's own copy of the track, not to the one in the secondary
  // asset.
  EXPECT_EQ(rows[2][1].track, tracks[2]);
  // The row is indexed from 0 but ChannelIndex counts from 1, so element 1 is channel 2.
  EXPECT_EQ(rows[2][1].ChannelIndex(), 2);
  EXPECT_EQ(rows[2][1].TrackName(), "C");
  EXPECT_EQ(rows[2][1].FilePath(), shown.secondary[0].asset->path());
  EXPECT_GE(shown.presentation->estimatedDuration(), shown.secondary[0].asset->estimatedDuration());

  // A new list drops every mute and solo.
  shown.presentation->channelMatrix()->Rows()[0][0].mute = true;
  auto before = shown.presentation->channelMatrix();
  // With no secondary files the list is rebuilt from the primary alone: two rows of two channels,
  // and the mute set just above is gone because the matrix is a new object.
  shown.presentation->SecondaryAudioChanged({}, false);
  EXPECT_NE(shown.presentation->channelMatrix(), before);
  EXPECT_EQ(shown.presentation->channelMatrix()->MutedChannels(),
            (std::vector<std::vector<bool>>{{false, false}, {false, false}}));
}

// Offers more tracks than the limit of 28 from both sides. The list is filled up to the limit, the
// error describes the limit, and the log names which side had tracks left over.
TEST(SPresentation, ThirtyTracksKeepTheFirstTwentyEight) {
  auto presentation = Zell::DCreate<SPresentation>();
  presentation->asset = FakeAsset(std::vector<int>(30, 1));
  tavrel::test::LogCapture log;
  const Zell::DError result =
      presentation->SecondaryAudioChanged({FakeAsset({2}), FakeAsset({}), FakeAsset({1})}, false);
  EXPECT_EQ(result.Type(), Zell::DError::kUnspecified);
  EXPECT_EQ(result.Message(), "The maximum number of audio tracks allowed is 28.");
  EXPECT_EQ(result.RecoverySuggestion(), "The excess audio tracks will be ignored.");
  const auto tracks = presentation->audioTracks();
  ASSERT_EQ(tracks.size(), 28u);
  std::string labels;
  for (const auto& track : tracks) labels += track->trackLabel();
  // 26 capital letters cover the first tracks; the 27th and 28th continue with "a" and "b".
  EXPECT_EQ(labels, "ABCDEFGHIJKLMNOPQRSTUVWXYZab");
  EXPECT_EQ(presentation->channelMatrix()->Rows().size(), 28u);

  const std::string text = log.Text();
  const std::string primary = "Audio track limit reached from primary asset. Excess tracks will be ignored.";
  const std::string secondary = "Audio track limit reached from secondary assets. Excess tracks will be ignored.";
  auto count = [&](const std::string& line) {
    size_t n = 0;
    // Searching on from one past the last match counts every occurrence in the log text.
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  };
  // One line for the asset as a whole, although its 29th and 30th tracks were both dropped.
  EXPECT_EQ(count(primary), 1u);
  EXPECT_EQ(count(secondary), 2u) << "once for each secondary asset that has tracks";
}

// Adding a single track past the limit behaves differently from a list that is too long: the call
// returns false, logs nothing and leaves the list, the controller and the matrix as they were.
TEST(SPresentation, ATwentyNinthTrackIsRefused) {
  auto presentation = Zell::DCreate<SPresentation>();
  for (int i = 0; i < 28; ++i) ASSERT_TRUE(presentation->AddAudioTrack(Zell::DCreate<MoxAudioTrack>()));
  // Taken after the list is full, so that the comparison below shows whether the refused call
  // rebuilt them.
  auto controller = presentation->audioTrackController();
  auto matrix = presentation->channelMatrix();
  auto extra = Zell::DCreate<MoxAudioTrack>();
  tavrel::test::LogCapture log;
  EXPECT_FALSE(presentation->AddAudioTrack(extra));
  EXPECT_EQ(presentation->audioTracks().size(), 28u);
  EXPECT_EQ(presentation->audioTrackController(), controller);
  EXPECT_EQ(presentation->channelMatrix(), matrix);
  EXPECT_EQ(log.Text(), "");
}

TEST(SPresentation, TranscodingWritesCompressedTracksAsTwos) {
  Shown transcoded("quicktime.mov", {"decode-h264.mov"}, Modes::Transcode);
  ASSERT_TRUE(transcoded.primary.reader);
  // Read from the asset's own track, which the presentation does not alter, so it gives the format
  // the copy should have kept.
  const uint32_t pcm = uint32_t(transcoded.secondary[0].asset->AudioTrackAtIndex(0)->format());
  EXPECT_EQ(uint32_t(transcoded.Track(0)->format()), FourCC("twos"));
  EXPECT_EQ(uint32_t(transcoded.Track(1)->format()), FourCC("twos"));
  EXPECT_EQ(uint32_t(transcoded.Track(2)->format()), pcm) << "linear PCM keeps its format";
  // Only the presentation's copy becomes 'twos'; the asset's track still describes the file.
  EXPECT_NE(uint32_t(transcoded.primary.asset->AudioTrackAtIndex(0)->format()), FourCC("twos"));

  // The counterpart in passthrough mode, where the copy keeps the compressed format.
  Shown passed("quicktime.mov");
  EXPECT_EQ(passed.Track(0)->format(), passed.primary.asset->AudioTrackAtIndex(0)->format());
}

TEST(SPresentation, MeterLevelsAreAnnouncedUnlessBothAreEmpty) {
  auto presentation = Zell::DCreate<SPresentation>();
  auto observer = Zell::DCreate<Zell::DObject>();
  int announced = 0;
  // The observer object must stay alive for the callback to count; the lambda increments the local
  // counter by reference.
  presentation->AddObserver(observer, SPresentation::kMeterLevelsUpdatedAction, [&] { ++announced; });
  // The levels were empty already and stay so, which is the one case that is not announced.
  presentation->SetMeterLevels({});
  EXPECT_EQ(announced, 0);
  presentation->SetMeterLevels({-6.0, -12.0});
  presentation->SetMeterLevels({-6.0, -12.0});
  EXPECT_EQ(announced, 2) << "also when nothing changed";
  EXPECT_EQ(presentation->MeterLevels(), (std::vector<double>{-6.0, -12.0}));
  // Going from levels to none is announced, so a meter can be cleared.
  presentation->SetMeterLevels({});
  EXPECT_EQ(announced, 3);
  EXPECT_TRUE(presentation->MeterLevels().empty());
}

// ---- Durations ----

TEST(SPresentation, TheLongerOfVideoAndAudioSetsTheDuration) {
  Shown shown("quicktime.mov");
  ASSERT_TRUE(shown.primary.reader);
  auto video = shown.presentation->VideoTrack();
  ASSERT_TRUE(video);
  // Each track counts in its own time scale, so both are converted to ticks before they can be
  // compared.
  const int64_t videoTicks = video->ToTicks(video->duration());
  int64_t audioTicks = 0;
  for (const auto& track : shown.presentation->audioTracks())
    audioTicks = std::max(audioTicks, track->ToTicks(track->duration()));
  EXPECT_EQ(shown.presentation->durationTicks(), std::max(videoTicks, audioTicks));
  EXPECT_NEAR(shown.presentation->durationSeconds(), 2.0, 0.1);

  // With true the duration is taken from the estimate instead of from the tracks' lengths.
  shown.presentation->UpdateDuration(true);
  EXPECT_EQ(shown.presentation->durationSeconds(), shown.presentation->estimatedDuration());

  auto empty = Zell::DCreate<SPresentation>();
  empty->UpdateDuration(false);
  // The expected values come from a zero CTimeScale, so an empty presentation has to agree with
  // that class's own conversion.
  EXPECT_EQ(empty->durationTicks(), CTimeScale(0).ToTicks(0));
  EXPECT_EQ(empty->durationSeconds(), CTimeScale(0).ToSeconds(0));
}

// ---- Playback ----

TEST(SPresentation, TheFlatMixLaysTheTracksChannelsSideBySide) {
  Shown shown("quicktime.mov", {"prores.mov"});
  ASSERT_TRUE(shown.primary.reader);
  // Leaves out the second track of the primary file: the mix then has 2 channels from the first
  // track and 6 from the secondary one, 8 in all.
  shown.presentation->audioTracks = Tracks{shown.Track(0), shown.Track(2)};
  MoxPtr<CAssetAudioComposition> mix = shown.presentation->CreateFlatCompositionAudioReader(kFloat, 48000);
  ASSERT_TRUE(mix);
  auto output = MoxPtr<CAudioProperties>::FromReturned(mix->GetProperties());
  ASSERT_EQ(output->GetChannels(), 8);
  std::vector<int32_t> labels(8);
  for (int32_t i = 0; i < 8; ++i) output->GetChannelLabel(i, labels[size_t(i)]);
  // Each track keeps its own channel labels, so 1 and 2 appear twice instead of being renumbered
  // across the mix.
  EXPECT_EQ(labels, (std::vector<int32_t>{1, 2, 1, 2, 3, 4, 5, 6}));
  // Pairs of track channel and mix channel. The first track starts at 0; the second starts after
  // its two channels, so its channel 0 goes to 2 and its channel 5 to 7.
  EXPECT_EQ(tavrel::test::MappingsOf(*mix, 0), (std::vector<tavrel::test::Mapping>{{0, 0}, {1, 1}}));
  EXPECT_EQ(tavrel::test::MappingsOf(*mix, 1),
            (std::vector<tavrel::test::Mapping>{{0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}}));

  // A third track whose reader cannot be made empties the mix.
  auto broken = shown.Track(0)->Clone();
  auto gone = Zell::DCreate<MoxAsset>();
  broken->channels()[0]->sources = Sources{Zell::DCreate<MoxChannelSource>()};
  broken->channels()[0]->sources()[0]->SetAsset(gone);
  // The source was given this asset but does not keep it alive; once it is gone, no reader can be
  // made for the track.
  gone.reset();
  ASSERT_TRUE(shown.presentation->AddAudioTrack(broken));
  // One track that fails makes the whole mix null, rather than a mix that is silently short of a
  // track.
  EXPECT_FALSE(shown.presentation->CreateFlatCompositionAudioReader(kFloat, 48000));
}

// A file's tracks without a decoder are listed with what their description says; the player gets the
// readers of the others: VVC pictures beside AAC give a mix and no picture reader, AC-4 sound beside
// H.264 a picture reader and no mix (a mix takes every track).
TEST(SPresentation, TracksWithoutADecoderAreListedAndTheOthersPlay) {
  Shown vvc("undecodable-vvc.mp4");
  ASSERT_TRUE(vvc.primary.reader);
  auto video = vvc.primary.asset->videoTrack();
  ASSERT_TRUE(video);
  EXPECT_EQ(uint32_t(video->format()), FourCC("vvc1"));
  EXPECT_EQ(video->videoSize(), Zell::DSize(176, 144));
  EXPECT_NEAR(video->durationSeconds(), 1.0, 0.05);
  // The description is enough to list the picture, but a reader needs a decoder and so is null
  // here.
  EXPECT_FALSE(vvc.presentation->CreateDecompressedVideoReader());
  ASSERT_EQ(vvc.presentation->audioTracks().size(), 1u);
  MoxPtr<CAssetAudioComposition> mix = vvc.presentation->CreateFlatCompositionAudioReader(kFloat, 48000);
  ASSERT_TRUE(mix);
  ASSERT_EQ(mix->Begin(), kOK);
  CAudioSample* raw = nullptr;
  // Making the mix does not prove that the sound decodes, so one sample is actually read.
  ASSERT_EQ(mix->ReadSample(raw), kOK);
  // Hands the sample to a temporary pointer, which releases it at the end of the statement.
  MoxPtr<CAudioSample>::FromReturned(raw);

  Shown ac4("undecodable-ac4.mp4");
  ASSERT_TRUE(ac4.primary.reader);
  ASSERT_EQ(ac4.primary.asset->audioTracks().size(), 1u);
  auto sound = ac4.primary.asset->AudioTrackAtIndex(0);
  EXPECT_EQ(uint32_t(static_cast<MoxAudioFormat>(sound->format())), FourCC("ac-4"));
  EXPECT_EQ(sound->sampleRate(), 48000);
  EXPECT_EQ(sound->channelCount(), 2);
  EXPECT_NEAR(sound->durationSeconds(), 1.0, 0.05);
  EXPECT_FALSE(ac4.presentation->CreateFlatCompositionAudioReader(kFloat, 48000));
  EXPECT_TRUE(ac4.presentation->CreateDecompressedVideoReader());
}

TEST(SPresentation, TheMixLengthIsTheLongestTrackInOutputSamples) {
  auto presentation = Zell::DCreate<SPresentation>();
  auto track = Zell::DCreate<MoxAudioTrack>();
  track->timeScale = 48000;
  // 50,000 s x 48,000 = 2,400,000,000 samples, more than the 2,147,483,647 a signed 32-bit count
  // can hold, so the length has to stay 64-bit all the way.
  track->duration = 2400000000LL;  // 50,000 seconds
  ASSERT_EQ(track->durationSeconds(), 50000.0);
  presentation->AddAudioTrack(track);
  MoxPtr<CAssetAudioComposition> mix = presentation->CreateFlatCompositionAudioReader(kFloat, 48000);
  ASSERT_TRUE(mix);
  EXPECT_EQ(MoxPtr<CAudioProperties>::FromReturned(mix->GetProperties())->GetDuration(), 2400000000LL);

  auto none = Zell::DCreate<SPresentation>();
  MoxPtr<CAssetAudioComposition> silent = none->CreateFlatCompositionAudioReader(kFloat, 48000);
  ASSERT_TRUE(silent) << "no tracks is an empty mix, not no mix";
  EXPECT_EQ(MoxPtr<CAudioProperties>::FromReturned(silent->GetProperties())->GetChannels(), 0);
}

// Audio is passed through only when there is exactly one track, its channels are fed in their own
// order and its format is that of the file. The parts below break these conditions one at a time.
TEST(SPresentation, OneIdentityTrackPassesThrough) {
  Shown single("decode-h264.mov");
  ASSERT_TRUE(single.primary.reader);
  EXPECT_TRUE(single.presentation->IsSingleIdentityAudioTrack());
  MoxPtr<CAudioProperties> first = single.presentation->PassthroughAudioProperties();
  MoxPtr<CAudioProperties> second = single.presentation->PassthroughAudioProperties();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get()) << "each caller gets a description of its own";
  // An indexer delivers the file's compressed samples; a decoding reader would fail this cast.
  EXPECT_TRUE(single.presentation->CreateCompressedAudioReader().TypeCast<CAssetAudioIndexer>());
  EXPECT_TRUE(single.presentation->CreateDecompressedVideoReader());
  // The optional argument sets the number of decoder threads, as the reader confirms below.
  MoxPtr<CAssetVideoDecompressor> oneThread = single.presentation->CreateDecompressedVideoReader(1);
  ASSERT_TRUE(oneThread);
  EXPECT_EQ(oneThread->GetDecoderThreads(), 1);
  MoxPtr<CVideoProperties> video = single.presentation->VideoProperties();
  ASSERT_TRUE(video);
  EXPECT_EQ(video->GetWidth(), 320);

  // Crossed channels cannot be expressed by copying compressed data, so the passthrough
  // description and the compressed reader are both withheld.
  SwapFirstTwoSources(*single.Track(0));
  EXPECT_FALSE(single.presentation->IsSingleIdentityAudioTrack());
  EXPECT_FALSE(single.presentation->PassthroughAudioProperties());
  EXPECT_FALSE(single.presentation->CreateCompressedAudioReader());

  Shown two("quicktime.mov");
  EXPECT_FALSE(two.presentation->IsSingleIdentityAudioTrack());
  EXPECT_FALSE(two.presentation->PassthroughAudioProperties());

  // Transcoding makes the compressed track 'twos', which is not the file's format.
  Shown compressed("passthrough.mov", {}, Modes::Transcode);
  // Reduces the list to one track so that the count is not what fails; only the format remains as
  // the reason.
  compressed.presentation->audioTracks = Tracks{compressed.Track(0)};
  EXPECT_FALSE(compressed.presentation->IsSingleIdentityAudioTrack());
}

// ---- Export ----

Rectangle32 Insets(int32_t top, int32_t bottom, int32_t left, int32_t right) {
  // The parameters follow the order top, bottom, left, right, whereas DThickness takes left, top,
  // right, bottom. Assigning the fields by name keeps the two from being mixed up.
  Rectangle32 insets;
  insets.top = top;
  insets.bottom = bottom;
  insets.left = left;
  insets.right = right;
  return insets;
}

// The file's decoded video through a processor set up as the export sets it up, with the crop given.
MoxPtr<CAssetVideoReader> Processed(const Shown& shown, Rectangle32 crop, int32_t width, int32_t height) {
  auto video = shown.presentation->VideoTrack();
  auto processor = MoxPtr<CAssetVideoProcessor>::FromReturned(CAssetVideoProcessorIPP::Create());
  // Field order and resize mode come from the track, while crop and size come from the caller, so
  // a test can vary just these two and compare the pictures.
  processor->SetTargetFieldOrder(video->EffectiveFieldOrder());
  processor->SetDeinterlacingMode(0);
  processor->SetCrop(crop);
  processor->SetResizeMode(static_cast<int32_t>(video->resizeMode()), 0.0, 0.0, 0.0, 1.0);
  processor->SetTargetDimensions(width, height);
  auto composition = MoxPtr<CAssetVideoComposition>::Create();
  auto decoded = MoxPtr<CAssetVideoReader>::FromReturned(shown.primary.reader->CreateDecompressedVideoReader(0));
  // The composition is returned while these local pointers end with the function, so it has to
  // hold references of its own to the source and the processor.
  composition->SetSource(decoded.get());
  composition->SetProcessor(processor.get());
  // Detach gives up the local pointer's reference and FromReturned takes it over under the base
  // type, so none is lost or added.
  return MoxPtr<CAssetVideoReader>::FromReturned(composition.Detach());
}

// The visible bytes of a reader's first frame (BGRA); empty when none could be read.
std::vector<uint8_t> FirstFrame(CAssetVideoReader* reader) {
  std::vector<uint8_t> bytes;
  // A null reader is accepted, so the result of a factory call can be passed in directly.
  if (!reader || reader->Begin() != kOK) return bytes;
  MoxPtr<CVideoSample> sample;
  // A reader may answer that a frame is not available yet, so it is asked up to 50 times; any
  // other failure ends the loop at once.
  for (int attempt = 0; attempt < 50 && !sample; ++attempt) {
    const Status status = reader->ReadSample(*&sample);
    if (status != kOK && status != kNotYetAvailable) break;
  }
  if (sample) {
    auto data = MoxPtr<CMediaSampleDataReference>::FromReturned(sample->GetDataReference());
    if (auto pixels = data.TypeCast<CPixelDataReference>()) {
      const CPixelDataReference::Layout& layout = pixels->GetLayout();
      // The pixels may be read only while this lock exists; it lasts until the end of the block,
      // after the rows have been copied.
      CLockedDataReference lock(pixels.get());
      const uint8_t* base = lock.GetData();
      // Copies width x 4 bytes from each row and steps by the stride, so padding at the end of the
      // rows cannot make two equal pictures differ. A null base copies nothing.
      for (int32_t y = 0; base && y < layout.height; ++y)
        bytes.insert(bytes.end(), base + size_t(y) * size_t(layout.stride[0]),
                     base + size_t(y) * size_t(layout.stride[0]) + size_t(layout.width) * 4);
    }
  }
  reader->End();
  // Two readers that both delivered no frame would compare as equal, so an empty result is
  // reported here as a failure.
  EXPECT_FALSE(bytes.empty());
  return bytes;
}

// In passthrough mode the readers are indexers over the compressed samples, and each audio writer
// is set up with the format of its track.
TEST(SPresentation, PassModesCopyTheCompressedData) {
  Shown shown("passthrough.mov");
  ASSERT_TRUE(shown.primary.reader);
  for (const auto& track : shown.presentation->audioTracks()) {
    EXPECT_TRUE(shown.presentation->CreateExportAudioReader(track).TypeCast<CAssetAudioIndexer>());
    MoxPtr<CAssetAudioWriter> writer = shown.presentation->CreateExportAudioWriter(track);
    ASSERT_TRUE(writer);
    EXPECT_EQ(MoxPtr<CAudioProperties>::FromReturned(writer->GetProperties())->GetFormat(), uint32_t(track->format()));
  }
  EXPECT_TRUE(shown.presentation->CreateExportVideoReader().TypeCast<CAssetVideoIndexer>());
  MoxPtr<CAssetVideoWriter> writer = shown.presentation->CreateVideoWriter();
  ASSERT_TRUE(writer);
  EXPECT_EQ(writer->GetEncoder(), 0u);
}

TEST(SPresentation, TranscodedAudioIsDecodedThroughTheTracksWiring) {
  Shown shown("decode-h264.mov", {}, Modes::Transcode);
  ASSERT_TRUE(shown.primary.reader);
  auto track = shown.Track(0);
  // With the channels in order, a plain decoder is enough and nothing is placed around it.
  EXPECT_TRUE(shown.presentation->CreateExportAudioReader(track)->IsType(CAssetAudioDecompressor::kType));
  SwapFirstTwoSources(*track);
  // Crossed channels need a composition that reroutes the decoded sound, which the decoder alone
  // does not do.
  EXPECT_TRUE(shown.presentation->CreateExportAudioReader(track).TypeCast<CAssetAudioComposition>());
  MoxPtr<CAssetAudioWriter> writer = shown.presentation->CreateExportAudioWriter(track);
  ASSERT_TRUE(writer);
  EXPECT_EQ(MoxPtr<CAudioProperties>::FromReturned(writer->GetProperties())->GetFormat(), uint32_t(track->format()));
}

TEST(SPresentation, TranscodedVideoGoesThroughTheProcessorOnlyWhenEdited) {
  Shown shown("decode-h264.mov");
  ASSERT_TRUE(shown.primary.reader);
  shown.presentation->videoExportMode = Modes::Transcode;
  auto video = shown.presentation->VideoTrack();
  MoxPtr<CAssetVideoReader> plain = shown.presentation->CreateExportVideoReader();
  ASSERT_TRUE(plain);
  // No edit is set yet, so decoded frames come straight from the decoder without a processor.
  EXPECT_TRUE(plain->IsType(CAssetVideoDecompressor::kType));
  EXPECT_FALSE(shown.presentation->CreateVideoWriter()) << "no compressor chosen";

  auto compressor = Zell::DCreate<MoxProResCompressor>();
  // The compressor is told its track before it is attached to it; with it in place, a writer can
  // be made.
  compressor->track = video;
  video->compressor = compressor;
  EXPECT_TRUE(shown.presentation->CreateVideoWriter().TypeCast<CAssetVideoCompressor>());

  // Top 3.2 and left 10.7 reach the processor as whole pixels (top 3, bottom 0, left 10, right 0):
  // the first frame is the one a processor set up so by hand makes.
  video->crop = DThickness(10.7, 3.2, 0, 0);
  MoxPtr<CAssetVideoReader> cropped = shown.presentation->CreateExportVideoReader();
  ASSERT_TRUE(cropped.TypeCast<CAssetVideoComposition>());
  // The crop leaves 320 - 10.7 = 309.3 by 240 - 3.2 = 236.8, cut to 309 x 236 for the target.
  EXPECT_EQ(FirstFrame(cropped.get()), FirstFrame(Processed(shown, Insets(3, 0, 10, 0), 309, 236).get()));
  // The control for the line above: the same size without the crop gives another picture, so the
  // match does depend on the insets.
  EXPECT_NE(FirstFrame(cropped.get()), FirstFrame(Processed(shown, Insets(0, 0, 0, 0), 309, 236).get()));

  // A NaN edge still asks for the processor, which receives 0 for it.
  video->crop = DThickness(std::nan(""), 0, 0, 0);
  // Gives the processor a definite output size, as one worked out from the NaN crop would not be a
  // number.
  video->resizeTargetSize = Zell::DSize(320, 240);
  MoxPtr<CAssetVideoReader> nan = shown.presentation->CreateExportVideoReader();
  ASSERT_TRUE(nan.TypeCast<CAssetVideoComposition>());
  EXPECT_EQ(FirstFrame(nan.get()), FirstFrame(Processed(shown, Insets(0, 0, 0, 0), 320, 240).get()));
  // Cleared so that the crop alone decides the size in the next step.
  video->resizeTargetSize = Zell::DSize();

  // Nothing left of the picture: no source at all.
  video->crop = DThickness(400, 0, 0, 0);
  // 320 - 400 is below 0, so the width is held at 0 and no reader is made.
  EXPECT_FALSE(shown.presentation->CreateExportVideoReader());

  video->crop = DThickness();
  // With the crop cleared, deinterlacing is the only edit left, and it is enough to bring the
  // processor in.
  video->deinterlacingMode = MoxVideoTrack::DeinterlacingModes::SingleRate;
  EXPECT_TRUE(shown.presentation->CreateExportVideoReader().TypeCast<CAssetVideoComposition>());
}

// The presentation's export mode decides which video edits apply, for every reader of the track: a
// passed-through picture is the stored one with its clean aperture and pixel aspect ratio (which the
// movie carries), interlaced as the file is; a transcode takes the crop, the resize and the
// deinterlacing, which the track keeps meanwhile. A new video track learns the mode at once.
TEST(SPresentation, OnlyATranscodeAppliesTheCropTheResizeAndTheDeinterlacing) {
  Shown shown("decode-h264.mov");
  ASSERT_TRUE(shown.primary.reader);
  auto video = shown.presentation->VideoTrack();
  ASSERT_TRUE(video);
  // Round numbers replace the fixture's own size; only properties are read in this test, no
  // frames.
  video->videoSize = Zell::DSize(1280, 720);
  video->crop = DThickness(200, 0, 0, 0);
  video->resizeTargetSize = Zell::DSize(540, 300);
  video->cleanAperture = DThickness(4, 0, 4, 0);
  video->pixelAspectRatio = Zell::DSize(4, 3);
  video->fieldOrder = MoxVideoTrack::FieldOrderModes::UpperFieldFirst;
  video->deinterlacingMode = MoxVideoTrack::DeinterlacingModes::SingleRate;
  // One snapshot of the values that depend on the export mode, so that both modes can be compared
  // as a whole.
  struct Seen {
    DThickness crop;
    bool resizes;
    MoxVideoTrack::DeinterlacingModes deinterlacing;
    Zell::DSize cropped, resized, display, exported;
    int32_t fieldOrder;
  };
  const auto seen = [&] {
    // The order has to match the fields of Seen, since the values are assigned by position. They
    // are read anew on each call, so the same lambda serves after every mode change.
    return Seen{video->AppliedCrop(),       video->AppliesResize(),      video->AppliedDeinterlacingMode(),
                video->croppedSize(),       video->resizedSize(),        video->displaySize(),
                video->exportPictureSize(), video->EffectiveFieldOrder()};
  };
  const auto expect = [](const Seen& s, const Seen& e, const char* mode) {
    EXPECT_EQ(s.crop, e.crop) << mode;
    EXPECT_EQ(s.resizes, e.resizes) << mode;
    EXPECT_EQ(s.deinterlacing, e.deinterlacing) << mode;
    EXPECT_EQ(s.cropped, e.cropped) << mode;
    EXPECT_EQ(s.resized, e.resized) << mode;
    EXPECT_EQ(s.display, e.display) << mode;
    EXPECT_EQ(s.exported, e.exported) << mode;
    EXPECT_EQ(s.fieldOrder, e.fieldOrder) << mode;
  };
  using Deinterlacing = MoxVideoTrack::DeinterlacingModes;
  // Crop and resize are ignored here, but the clean aperture and the ratio count: 1280 - 4 - 4 =
  // 1272, and 1272 x 4/3 = 1696. The exported picture stays 1280 x 720.
  const Seen passed{
      {},          false,       Deinterlacing::None, {1280, 720},
      {1280, 720}, {1696, 720}, {1280, 720},         int32_t(MoxVideoTrack::FieldOrderModes::UpperFieldFirst)};
  // Now 1280 - 200 = 1080 is cropped and then resized to 540 x 300. The clean aperture is taken
  // from the resized picture: 540 - 8 = 532, and 532 x 4/3 = 709.3 rounds up to 710.
  const Seen transcoded{{200, 0, 0, 0},
                        true,
                        Deinterlacing::SingleRate,
                        {1080, 720},
                        {540, 300},
                        {710, 300},
                        {540, 300},
                        int32_t(MoxVideoTrack::FieldOrderModes::Progressive)};
  expect(seen(), passed, "passed through");
  shown.presentation->videoExportMode = Modes::Transcode;
  expect(seen(), transcoded, "transcoded");
  // Switching back must restore the first set of values, which shows that the mode only masks the
  // edits and does not change them.
  shown.presentation->videoExportMode = Modes::Passthrough;
  expect(seen(), passed, "passed through again");
  EXPECT_EQ(video->crop(), DThickness(200, 0, 0, 0)) << "kept for a transcode";

  // The track of a new asset, and a new track of the asset, in a transcode.
  shown.presentation->videoExportMode = Modes::Transcode;
  auto other = Zell::DCreate<MoxVideoTrack>();
  shown.presentation->asset()->videoTrack = other;
  EXPECT_FALSE(other->picturePassedThrough());
  auto asset = Zell::DCreate<MoxAsset>();
  asset->videoTrack = Zell::DCreate<MoxVideoTrack>();
  // Set to the wrong value on purpose, so that the false found below can only have come from the
  // presentation taking over the asset.
  asset->videoTrack()->picturePassedThrough = true;
  shown.presentation->asset = asset;
  EXPECT_FALSE(asset->videoTrack()->picturePassedThrough());
  shown.presentation->videoExportMode = Modes::Passthrough;
  // A later change of mode reaches the track of the replaced asset as well.
  EXPECT_TRUE(asset->videoTrack()->picturePassedThrough());
}

TEST(SPresentation, WithoutAVideoDescriptionThePassWriterIsLoggedAndEmpty) {
  auto presentation = Zell::DCreate<SPresentation>();
  // Without a video track there is neither a writer nor a reader, whatever the mode.
  EXPECT_FALSE(presentation->CreateVideoWriter());
  EXPECT_FALSE(presentation->CreateExportVideoReader());
  // This track has no asset and therefore no video properties to pass on, which is the case that
  // is logged.
  presentation->asset()->videoTrack = Zell::DCreate<MoxVideoTrack>();
  tavrel::test::LogCapture log;
  EXPECT_FALSE(presentation->CreateVideoWriter());
  EXPECT_TRUE(log.Contains("failed to get video properties for passthru video writer"));
}

// Progress reports of an export as they arrive on the transcoder's thread.
struct ExportProgress {
  // Guards last, which the transcoder's thread writes and the test's thread reads.
  std::mutex mutex;
  std::condition_variable changed;
  uint32_t last = 0;
  // Static because the transcoder takes a plain function pointer; the context argument carries the
  // object. The third argument is not used.
  static int Callback(void* context, uint32_t state, int64_t) {
    auto* progress = static_cast<ExportProgress*>(context);
    std::lock_guard<std::mutex> lock(progress->mutex);
    progress->last = state;
    progress->changed.notify_all();
    return 0;
  }
  // Blocks until the transcoder reports success or failure, for at most 60 seconds. The predicate
  // also covers a report that arrived before the wait began. After a timeout the last state seen
  // is returned, so the caller's comparison with kDone fails instead of hanging.
  uint32_t WaitForEnd() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(60),
                     [&] { return last == CAssetTranscoder::kDone || last == CAssetTranscoder::kFailed; });
    return last;
  }
};

// Runs the whole export once: cropped video to ProRes and channel-swapped audio to PCM, written by
// the transcoder and read back from the finished file.
TEST(SPresentation, ACroppedSwappedExportCarriesTheToneInTheOtherChannel) {
  Shown shown("decode-h264.mov", {}, Modes::Transcode);
  ASSERT_TRUE(shown.primary.reader);
  // The index has to be complete before UpdateDuration(false) takes the lengths from the tracks.
  ASSERT_EQ(shown.primary.reader->WaitForIndexer(20000), kOK);
  shown.presentation->UpdateDuration(false);
  shown.presentation->videoExportMode = Modes::Transcode;
  auto video = shown.presentation->VideoTrack();
  auto compressor = Zell::DCreate<MoxProResCompressor>();
  compressor->track = video;
  video->compressor = compressor;
  video->crop = DThickness(10, 0, 10, 0);
  auto track = shown.Track(0);
  track->format = static_cast<MoxAudioFormat>(FourCC("twos"));  // written as big-endian 16-bit
  SwapFirstTwoSources(*track);

  // The process id in the name keeps test processes running at the same time from writing to the
  // same file.
  const std::string path = tavrel::test::FixturePath("out-" + std::to_string(::getpid()) + "-presentation.mov");
  std::filesystem::remove(path);
  {
    // The block around this part releases the writer, the transcoder and their readers before the
    // movie is opened again below.
    RObject<CAssetWriter> writer(shown.primary.asset->CreateMoxAssetWriter(path));
    ASSERT_TRUE(writer);
    RObject<CAssetTranscoder> transcoder(new CAssetTranscoder());
    MoxPtr<CAssetVideoReader> videoReader = shown.presentation->CreateExportVideoReader();
    MoxPtr<CAssetVideoWriter> videoWriter = shown.presentation->CreateVideoWriter();
    ASSERT_TRUE(videoReader && videoWriter);
    // Each writer is registered twice: with the asset writer that builds the file and with the
    // transcoder that feeds it from the matching reader.
    ASSERT_EQ(writer->AddVideoWriter(videoWriter.get()), kOK);
    ASSERT_EQ(transcoder->AddVideo(videoReader.get(), videoWriter.get()), kOK);
    transcoder->SetTimeScale(video->timeScale());
    MoxPtr<CAssetAudioReader> audioReader = shown.presentation->CreateExportAudioReader(track);
    MoxPtr<CAssetAudioWriter> audioWriter = shown.presentation->CreateExportAudioWriter(track);
    ASSERT_TRUE(audioReader && audioWriter);
    ASSERT_EQ(writer->AddAudioWriter(audioWriter.get()), kOK);
    ASSERT_EQ(transcoder->AddAudio(audioReader.get(), audioWriter.get()), kOK);
    ExportProgress progress;
    // The transcoder keeps only the address of progress, so the object has to exist until End has
    // been called.
    transcoder->SetProgressCallback(&ExportProgress::Callback, &progress);
    // The file writer begins before the transcoder that feeds it and ends after it, since
    // finishing the file needs all samples to have arrived.
    ASSERT_EQ(writer->Begin(), kOK);
    ASSERT_EQ(transcoder->Begin(), kOK);
    EXPECT_EQ(progress.WaitForEnd(), CAssetTranscoder::kDone);
    EXPECT_EQ(transcoder->End(), kOK);
    ASSERT_EQ(writer->End(), kOK);
  }

  RObject<CString> moviePath(new CString(path.c_str()));
  RObject<CAssetReader2> movie(CAssetReader2::Create(moviePath.get()));
  ASSERT_TRUE(movie);
  RObject<CVideoIndexer> videoIndexer(movie->GetVideoIndexer(0));
  ASSERT_TRUE(videoIndexer);
  RObject<CVideoProperties> written(videoIndexer->GetProperties());
  EXPECT_EQ(written->GetFormat(), FourCC("apch"));
  // 320 - 10 - 10 = 300; the height has no crop and stays 240.
  EXPECT_EQ(written->GetWidth(), 300);
  EXPECT_EQ(written->GetHeight(), 240);
  RObject<CAudioIndexer> audioIndexer(movie->GetAudioIndexer(0));
  ASSERT_TRUE(audioIndexer);
  RObject<CAudioProperties> writtenAudio(audioIndexer->GetProperties());
  EXPECT_EQ(writtenAudio->GetFormat(), FourCC("twos"));
  ASSERT_EQ(writtenAudio->GetChannels(), 2);
  // Decoded to float so that the level of each channel can be measured independently of the stored
  // 16-bit format.
  RObject<CAssetAudioDecompressor> decoded(movie->CreateDecompressedAudioReader(0, kFloat, 48000));
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->Begin(), kOK);
  const std::vector<float> block = tavrel::test::ReadFloatBlock(decoded.get());
  // The tone is now in the second channel and the first is practically silent, which shows that
  // the swap went into the written samples.
  EXPECT_GT(tavrel::test::Rms(block, 2, 1), 0.1);
  EXPECT_LT(tavrel::test::Rms(block, 2, 0), 0.001);
  decoded->End();
  // Gives up this reference to the reader before the file under it is deleted.
  movie = RObject<CAssetReader2>();
  std::filesystem::remove(path);
}

}  // namespace
