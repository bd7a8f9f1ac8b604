/*
 * Checks which reader or writer an audio track creates for its current wiring of channels to
 * sources. A track still wired exactly like its medium in the file is an identity and is decoded
 * directly; any other wiring gives a composition, which reads one input per source track and maps
 * input channels onto output channels. Sources may name other tracks or the track itself, so the
 * tests also follow cycles and sources that lead nowhere. The writer tests compare the track's
 * description with the file's.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AudioSignal.h"
#include "MediaFixtures.h"
#include "core/object/DCreate.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxAudioChannel.h"
#include "media/tracks/MoxAudioTrack.h"
#include "media/tracks/MoxChannelSource.h"
#include "mox/reader/CAssetAudioDecompressor.h"
#include "mox/reader/CAssetAudioIndexer.h"

using namespace Quillmarsh::Mox;
using tavrel::test::LoadFixture;
using tavrel::test::Mapping;
using tavrel::test::MappingsOf;
using ReaderSources = std::vector<std::shared_ptr<MoxChannelSource>>;
using ReaderChannels = std::vector<std::shared_ptr<MoxAudioChannel>>;

using tavrel::test::Channel;
using tavrel::test::Source;

namespace {

// The sample format asked of each decoded reader here; the blocks are then read as floats.
constexpr uint32_t kFloatFormat = FourCC("fl32");

// Exchanges the sources of a track's first two channels (vectors set anew, as an editor does).
void SwapFirstTwoReaderSources(MoxAudioTrack& track) {
  const auto list = track.channels();
  // Copied before the first channel is overwritten; otherwise both channels would end with the
  // second one's sources.
  const ReaderSources first = list[0]->sources();
  list[0]->sources = list[1]->sources();
  list[1]->sources = first;
}

// The callers assert on the result, which also tells them that the reader is a composition and not
// the plain decoder of an identity track.
MoxPtr<CAssetAudioComposition> AsComposition(const MoxPtr<CAssetAudioReader>& reader) {
  return reader.TypeCast<CAssetAudioComposition>();
}

// ---- Identity ----

TEST(MoxAudioTrackReaders, ALoadedTrackIsTheFilesMediumAndItsDecoderReadsIt) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  auto track = loaded.asset->AudioTrackAtIndex(1);
  // With identity wiring there is nothing to map or mix, so the file's decoder is handed out
  // itself, and the compressed data comes from the indexer.
  EXPECT_TRUE(track->IsIdentityChannelMapping());
  MoxPtr<CAssetAudioReader> reader = track->CreateDecompressedAudioReader(kFloatFormat, 48000);
  ASSERT_TRUE(reader);
  EXPECT_TRUE(reader->IsType(CAssetAudioDecompressor::kType));
  EXPECT_TRUE(track->CreateCompressedAudioReader().TypeCast<CAssetAudioIndexer>());
}

// Identity requires the file's format, all channels of the medium, and on each channel exactly its
// own source. Each group of lines breaks one of these, and Reload restores the track between the
// groups.
TEST(MoxAudioTrackReaders, WiringThatLeavesTheFilesMediumIsNoIdentity) {
  auto loaded = LoadFixture("quicktime.mov");
  auto secondary = LoadFixture("decode-h264.mov");
  ASSERT_TRUE(loaded.reader && secondary.reader);
  auto track = loaded.asset->AudioTrackAtIndex(0);

  track->format = static_cast<MoxAudioFormat>(FourCC("twos"));  // another format than the file's
  EXPECT_FALSE(track->IsIdentityChannelMapping());
  track->Reload();
  // Asserted, because the checks that follow mean something just when the track starts out as an
  // identity again.
  ASSERT_TRUE(track->IsIdentityChannelMapping());

  // The same track and channel numbers, but of another file.
  const auto list = track->channels();
  list[1]->sources = ReaderSources{Source(secondary.asset, 0, 2)};
  EXPECT_FALSE(track->IsIdentityChannelMapping());

  // Fewer channels than the file's medium.
  track->Reload();
  track->channels = ReaderChannels{track->channels()[0]};
  EXPECT_FALSE(track->IsIdentityChannelMapping());

  // Two sources on one channel, or none.
  track->Reload();
  track->channels()[0]->sources = ReaderSources{Source(loaded.asset, 0, 1), Source(loaded.asset, 0, 2)};
  EXPECT_FALSE(track->IsIdentityChannelMapping());
  track->channels()[0]->sources = ReaderSources{};
  EXPECT_FALSE(track->IsIdentityChannelMapping());

  // Without an asset nothing is the file's medium, and nothing is read.
  auto unbound = Zell::DCreate<MoxAudioTrack>();
  EXPECT_FALSE(unbound->IsIdentityChannelMapping());
  EXPECT_FALSE(unbound->CreateCompressedAudioReader());
  EXPECT_FALSE(unbound->CreateCompressedAudioWriter());
}

// ---- Compositions ----

TEST(MoxAudioTrackReaders, ACopyWithExchangedSourcesComposesTheAssetsTrackSwapped) {
  // A clone can be rewired without touching the asset's track: the new source lists go to the
  // clone's own channels, so the original stays an identity.
  auto loaded = LoadFixture("decode-h264.mov");
  ASSERT_TRUE(loaded.reader);
  auto own = loaded.asset->AudioTrackAtIndex(0);
  auto copy = own->Clone();
  SwapFirstTwoReaderSources(*copy);
  EXPECT_FALSE(copy->IsIdentityChannelMapping());
  EXPECT_TRUE(own->IsIdentityChannelMapping());

  MoxPtr<CAssetAudioComposition> composition = AsComposition(copy->CreateDecompressedAudioReader(kFloatFormat, 48000));
  ASSERT_TRUE(composition);
  // Each pair is input channel, then output channel, counted from 0, while sources count channels
  // from 1. Output 0 now takes source channel 2, hence {1, 0}, and output 1 takes channel 1, hence
  // {0, 1}.
  EXPECT_EQ(MappingsOf(*composition, 0), (std::vector<Mapping>{{1, 0}, {0, 1}}));
  EXPECT_EQ(composition->GetMappingCount(1), 0) << "one reader for the one source track";
  MoxPtr<CAudioProperties> output = MoxPtr<CAudioProperties>::FromReturned(composition->GetProperties());
  ASSERT_TRUE(output);
  EXPECT_EQ(output->GetChannels(), 2);
  int32_t label = 0;
  EXPECT_EQ(output->GetChannelLabel(1, label), kOK);
  // Exchanging sources leaves the labels where they are, so the output takes its labels from the
  // track's channels and not from the channels being read.
  EXPECT_EQ(label, static_cast<int32_t>(copy->channels()[1]->label()));

  // The tone of the file's left channel comes out on the right.
  ASSERT_EQ(composition->Begin(), kOK);
  const std::vector<float> block = tavrel::test::ReadFloatBlock(composition.get());
  EXPECT_GT(tavrel::test::Rms(block, 2, 1), 0.1);
  // The near silence on the left shows that the channels were exchanged and not mixed together.
  EXPECT_LT(tavrel::test::Rms(block, 2, 0), 0.001);
  composition->End();
}

// The sources of this track name the track itself. Following them would lead back here without
// end, so a track that meets itself has to read its own file instead. The mapping comes out the
// same as for a rewired clone.
TEST(MoxAudioTrackReaders, AnAssetsOwnTrackRewiredToItselfReadsItsFileSwapped) {
  auto loaded = LoadFixture("decode-h264.mov");
  ASSERT_TRUE(loaded.reader);
  auto own = loaded.asset->AudioTrackAtIndex(0);
  SwapFirstTwoReaderSources(*own);
  ASSERT_FALSE(own->IsIdentityChannelMapping());

  MoxPtr<CAssetAudioComposition> composition = AsComposition(own->CreateDecompressedAudioReader(kFloatFormat, 48000));
  ASSERT_TRUE(composition);
  EXPECT_EQ(MappingsOf(*composition, 0), (std::vector<Mapping>{{1, 0}, {0, 1}}));
  ASSERT_EQ(composition->Begin(), kOK);
  const std::vector<float> block = tavrel::test::ReadFloatBlock(composition.get());
  EXPECT_GT(tavrel::test::Rms(block, 2, 1), 0.1);
  EXPECT_LT(tavrel::test::Rms(block, 2, 0), 0.001);
  composition->End();
}

// Following the sources leads from the first track to the second and back to the first. At that
// repeat the first is read from its file, which ends the walk.
TEST(MoxAudioTrackReaders, TracksThatNameEachOtherEndInTheirFiles) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  auto first = loaded.asset->AudioTrackAtIndex(0);
  auto second = loaded.asset->AudioTrackAtIndex(1);
  first->channels()[0]->sources = ReaderSources{Source(loaded.asset, 1, 1)};
  second->channels()[0]->sources = ReaderSources{Source(loaded.asset, 0, 1)};
  MoxPtr<CAssetAudioComposition> composition = AsComposition(first->CreateDecompressedAudioReader(kFloatFormat, 48000));
  ASSERT_TRUE(composition);
  // Input 0 is the second track's composition (which reads the first from its file), input 1 the
  // first track's own file for its untouched channel 2.
  EXPECT_EQ(MappingsOf(*composition, 0), (std::vector<Mapping>{{0, 0}}));
  // The untouched channel 2 still names the first track itself, so it needs the file as a second
  // input: channel index 1 onto output 1.
  EXPECT_EQ(MappingsOf(*composition, 1), (std::vector<Mapping>{{1, 1}}));
}

// The source names track 0, which by list position is this very track, so the walk returns to its
// start. Reading the file instead is for a track whose own index matches its place in the list;
// here 1 does not match 0, so the result is an empty reader.
TEST(MoxAudioTrackReaders, ACycleThroughATrackThatIsNotItsAssetsOwnGivesNothing) {
  auto asset = Zell::DCreate<MoxAsset>();
  auto track = Zell::DCreate<MoxAudioTrack>();
  track->SetAsset(asset, 1);  // listed first, but bound to medium 1: not the asset's track at its index
  asset->audioTracks = std::vector<std::shared_ptr<MoxAudioTrack>>{track};
  track->channels = ReaderChannels{Channel(1, MoxAudioLabel::Left, {Source(asset, 0, 1)})};
  EXPECT_FALSE(track->CreateDecompressedAudioReader(kFloatFormat, 48000));
}

// Inputs are numbered in the order the source tracks first appear: track 0 is input 0 and track 1
// is input 1. Output 0 receives channel index 0 of input 0 and index 1 of input 1, and the two add
// up.
TEST(MoxAudioTrackReaders, TwoSourcesOfTwoTracksAddUpOnOneOutput) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  auto mix = loaded.asset->AudioTrackAtIndex(0)->Clone();
  mix->channels =
      ReaderChannels{Channel(1, MoxAudioLabel::Center, {Source(loaded.asset, 0, 1), Source(loaded.asset, 1, 2)}),
                     Channel(2, MoxAudioLabel::LFE, {}), Channel(3, MoxAudioLabel::Left, {Source(loaded.asset, 1, 1)})};
  MoxPtr<CAssetAudioComposition> composition = AsComposition(mix->CreateDecompressedAudioReader(kFloatFormat, 48000));
  ASSERT_TRUE(composition);
  EXPECT_EQ(MappingsOf(*composition, 0), (std::vector<Mapping>{{0, 0}}));
  EXPECT_EQ(MappingsOf(*composition, 1), (std::vector<Mapping>{{1, 0}, {0, 2}}))
      << "a channel without sources keeps its output; the next maps onto the next";
  MoxPtr<CAudioProperties> output = MoxPtr<CAudioProperties>::FromReturned(composition->GetProperties());
  ASSERT_TRUE(output);
  EXPECT_EQ(output->GetChannels(), 3);
  std::vector<int32_t> labels(3);
  for (int32_t i = 0; i < 3; ++i) output->GetChannelLabel(i, labels[size_t(i)]);
  // The values of Center, LFE and Left in channel order; the channel without sources keeps its
  // label too.
  EXPECT_EQ(labels, (std::vector<int32_t>{3, 4, 1}));
}

// One source that cannot be resolved refuses the whole reader, even though the other channel is
// intact. That differs from a channel with no sources at all, which keeps its place in the output.
TEST(MoxAudioTrackReaders, ASourceWithoutItsTrackOrAssetGivesNothing) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  auto copy = loaded.asset->AudioTrackAtIndex(0)->Clone();
  copy->channels()[0]->sources = ReaderSources{Source(loaded.asset, 7, 1)};
  EXPECT_FALSE(copy->CreateDecompressedAudioReader(kFloatFormat, 48000));
  auto gone = Zell::DCreate<MoxAsset>();
  copy->channels()[0]->sources = ReaderSources{Source(gone, 0, 1)};
  // The source links to its asset weakly, so this leaves it pointing at nothing.
  gone.reset();
  EXPECT_FALSE(copy->CreateDecompressedAudioReader(kFloatFormat, 48000));
}

TEST(MoxAudioTrackReaders, ACompositionAtAnotherRateLastsAsLong) {
  auto loaded = LoadFixture("decode-h264.mov");
  ASSERT_TRUE(loaded.reader);
  auto copy = loaded.asset->AudioTrackAtIndex(0)->Clone();
  SwapFirstTwoReaderSources(*copy);
  ASSERT_EQ(copy->timeScale(), 48000);
  MoxPtr<CAssetAudioComposition> composition = AsComposition(copy->CreateDecompressedAudioReader(kFloatFormat, 44100));
  ASSERT_TRUE(composition);
  MoxPtr<CAudioProperties> output = MoxPtr<CAudioProperties>::FromReturned(composition->GetProperties());
  EXPECT_EQ(output->GetSampleRate(), 44100);
  // Durations count in units of the sample rate, so the number shrinks while the time stays the
  // same: 96000 at 48000 becomes 88200 at 44100, two seconds in both cases. Multiplying comes
  // first because 44100 / 48000 would be 0 in whole numbers.
  EXPECT_EQ(output->GetDuration(), copy->duration() * 44100 / 48000);
}

// ---- Writers ----

TEST(MoxAudioTrackReaders, TheDecodedWriterDescribesTheTrack) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  auto copy = loaded.asset->AudioTrackAtIndex(0)->Clone();
  // Format and label are changed first, so the writer can have them from the track alone and not
  // from the file.
  copy->format = static_cast<MoxAudioFormat>(FourCC("twos"));
  copy->channels()[1]->label = MoxAudioLabel::Center;
  MoxPtr<CAssetAudioWriter> writer = copy->CreateAudioWriter();
  ASSERT_TRUE(writer);
  auto properties = MoxPtr<CAudioProperties>::FromReturned(writer->GetProperties());
  EXPECT_EQ(properties->GetFormat(), FourCC("twos"));
  EXPECT_EQ(properties->GetSampleRate(), 48000);
  EXPECT_EQ(properties->GetChannels(), 2);
  EXPECT_EQ(properties->GetDuration(), copy->duration());
  // The decoded writer states no bit rate, while the compressed one takes over the file's.
  EXPECT_EQ(properties->GetBitRate(), 0);
  char language[3] = {};
  properties->GetLanguage(language[0], language[1], language[2]);
  // The three letters come without a terminating zero, so the length has to be given.
  EXPECT_EQ(std::string(language, 3), "deu");
  int32_t label = 0;
  properties->GetChannelLabel(1, label);
  EXPECT_EQ(label, 3);
}

// The compressed data is passed on as it is, so format and bit rate have to stay the file's, while
// language and channel labels come from the edited track.
TEST(MoxAudioTrackReaders, TheCompressedWriterCopiesTheFilesDescription) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  auto track = loaded.asset->AudioTrackAtIndex(1);
  track->language = "it";
  track->channels()[0]->label = MoxAudioLabel::Center;
  MoxPtr<CAssetAudioWriter> writer = track->CreateCompressedAudioWriter();
  ASSERT_TRUE(writer);
  auto written = MoxPtr<CAudioProperties>::FromReturned(writer->GetProperties());
  auto file = track->IndexerAudioProperties();
  EXPECT_EQ(written->GetFormat(), file->GetFormat());
  EXPECT_EQ(written->GetBitRate(), file->GetBitRate());
  char language[3] = {};
  written->GetLanguage(language[0], language[1], language[2]);
  // The track holds the two-letter "it"; the description carries three letters, so the code is
  // converted on the way.
  EXPECT_EQ(std::string(language, 3), "ita");
  int32_t label = 0;
  written->GetChannelLabel(0, label);
  EXPECT_EQ(label, 3);
  // Read after the writer was created: the label has to be still 1 here, so the writer must change
  // a copy of the description and not the one the reader holds.
  file->GetChannelLabel(0, label);
  EXPECT_EQ(label, 1) << "the file's own description is untouched";
}

}  // namespace
