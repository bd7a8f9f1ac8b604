/*
 * Exercises the matrix of mute and solo flags, which has one row per track and one record per
 * channel. The first group builds matrices through AddRow and AddEntry, sets flags directly on the
 * records and reads the outcome from MutedChannels, where solo on one record affects all the
 * others. The second group fills rows with ready-made records and asks about files, tracks and
 * single channels, then copies a matrix through a callback. Records share their track and channel
 * objects with the test, so a later change to a channel shows in what the record derives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/object/DCreate.h"
#include "media/asset/MoxAsset.h"
#include "media/presentation/AudioChannelMatrix.h"
#include "media/tracks/MoxAudioChannel.h"
#include "media/tracks/MoxAudioTrack.h"
#include "media/tracks/MoxChannelSource.h"

using Tavrel::AudioChannelMatrix;
using Muted = std::vector<std::vector<bool>>;

namespace {

// A matrix of rows of the given sizes, every record neither muted nor soloed, built as the
// presentation builds it: each track's row, then one record per channel.
std::shared_ptr<AudioChannelMatrix> Matrix(const std::vector<int>& rowSizes) {
  auto matrix = Zell::DCreate<AudioChannelMatrix>();
  for (int size : rowSizes) {
    auto track = Zell::DCreate<MoxAudioTrack>();
    std::vector<std::shared_ptr<MoxAudioChannel>> channels;
    for (int c = 0; c < size; ++c) {
      auto channel = Zell::DCreate<MoxAudioChannel>();
      // Channel numbers start at 1, while positions in a row start at 0.
      channel->channel = c + 1;
      channels.push_back(channel);
    }
    track->channels = channels;
    // The row must come first, because entries go into the last row added. It is added for a track
    // of size 0 too, which keeps row and track positions in step.
    matrix->AddRow();
    for (const auto& channel : track->channels()) matrix->AddEntry(track, channel, false, false);
  }
  return matrix;
}

TEST(AudioChannelMatrixTest, EmptyMatrixHasNoRows) {
  auto matrix = Zell::DCreate<AudioChannelMatrix>();
  EXPECT_TRUE(matrix->MutedChannels().empty());
  EXPECT_TRUE(matrix->Rows().empty());
}

TEST(AudioChannelMatrixTest, RecordsKeepTheirTrackAndChannelInOrder) {
  auto matrix = Matrix({2, 3});
  ASSERT_EQ(matrix->Rows().size(), 2u);
  ASSERT_EQ(matrix->Rows()[1].size(), 3u);
  // Row 1, position 2 is the third channel of the second track, so its channel number is 3.
  const auto& record = matrix->Rows()[1][2];
  ASSERT_TRUE(record.track);
  ASSERT_TRUE(record.channel);
  EXPECT_EQ(record.channel->channel(), 3);
  EXPECT_EQ(record.track->channels()[2], record.channel);
  EXPECT_NE(matrix->Rows()[0][0].track, record.track);
  EXPECT_FALSE(record.mute);
  EXPECT_FALSE(record.solo);
  EXPECT_EQ(matrix->MutedChannels(), (Muted{{false, false}, {false, false, false}}));
}

TEST(AudioChannelMatrixTest, WithoutSoloTheResultIsTheMuteFlags) {
  auto matrix = Matrix({2, 2});
  // Rows() gives access to the matrix's own records, so a flag set here is seen by the next
  // MutedChannels call.
  matrix->Rows()[0][1].mute = true;
  matrix->Rows()[1][0].mute = true;
  EXPECT_EQ(matrix->MutedChannels(), (Muted{{false, true}, {true, false}}));
}

TEST(AudioChannelMatrixTest, OneSoloMutesEveryOtherRecord) {
  auto matrix = Matrix({2, 2});
  // One solo anywhere reaches across rows: both records of row 0 and the neighbour in row 1 come
  // out muted, although no mute flag is set.
  matrix->Rows()[1][0].solo = true;
  EXPECT_EQ(matrix->MutedChannels(), (Muted{{true, true}, {false, true}}));

  // Mute wins over solo on the same record, and the solo still silences the others.
  matrix->Rows()[1][0].mute = true;
  EXPECT_EQ(matrix->MutedChannels(), (Muted{{true, true}, {true, true}}));
}

TEST(AudioChannelMatrixTest, SeveralSolosAreAllHeard) {
  auto matrix = Matrix({3});
  matrix->Rows()[0][0].solo = true;
  matrix->Rows()[0][2].solo = true;
  // A record is silenced when it is muted, or when some record is soloed and it is not. Here that
  // leaves just the middle one.
  EXPECT_EQ(matrix->MutedChannels(), (Muted{{false, true, false}}));
}

TEST(AudioChannelMatrixTest, ATrackWithoutChannelsKeepsAnEmptyRowInItsPlace) {
  auto matrix = Matrix({2, 0, 1});
  matrix->Rows()[2][0].mute = true;
  EXPECT_EQ(matrix->MutedChannels(), (Muted{{false, false}, {}, {true}}));
}

TEST(AudioChannelMatrixTest, AnEntryBeforeAnyRowIsDropped) {
  auto matrix = Zell::DCreate<AudioChannelMatrix>();
  // The mute flag is set so that a kept entry would show. The same call after AddRow is accepted,
  // null track and channel included.
  matrix->AddEntry(nullptr, nullptr, true, false);
  EXPECT_TRUE(matrix->Rows().empty());
  EXPECT_TRUE(matrix->MutedChannels().empty());
  matrix->AddRow();
  matrix->AddEntry(nullptr, nullptr, true, false);
  EXPECT_EQ(matrix->MutedChannels(), (Muted{{true}}));
}

TEST(AudioChannelMatrixTest, RecordsDeriveChannelTrackAndFile) {
  auto asset = Zell::DCreate<MoxAsset>();
  asset->path = "/media/a.mov";
  auto source = Zell::DCreate<MoxChannelSource>();
  source->SetAsset(asset);
  auto other = Zell::DCreate<MoxChannelSource>();
  other->SetAsset(asset);
  auto track = Zell::DCreate<MoxAudioTrack>();
  track->trackLabel = "B";
  auto channel = Zell::DCreate<MoxAudioChannel>();
  channel->channel = 2;
  channel->sources = std::vector<std::shared_ptr<MoxChannelSource>>{source};

  // The record holds the channel by pointer, so the source lists assigned to the channel below
  // change what FilePath returns without rebuilding the record.
  Tavrel::MuteSolo record{track, channel, false, false};
  EXPECT_EQ(record.ChannelIndex(), 2);
  EXPECT_EQ(record.TrackName(), "B");
  EXPECT_EQ(record.FilePath(), "/media/a.mov");

  // Both sources lead to the same asset, yet the path is empty: the number of sources decides, not
  // whether their files differ.
  channel->sources = std::vector<std::shared_ptr<MoxChannelSource>>{source, other};
  EXPECT_EQ(record.FilePath(), "") << "a mixed channel comes from no one file";
  channel->sources = std::vector<std::shared_ptr<MoxChannelSource>>{nullptr};
  EXPECT_EQ(record.FilePath(), "");
  // Back to the single source that gave a path before, so the empty result below can come just
  // from the asset's release. The source does not keep its asset alive.
  channel->sources = std::vector<std::shared_ptr<MoxChannelSource>>{source};
  asset.reset();
  EXPECT_EQ(record.FilePath(), "") << "the asset is gone";

  // With neither track nor channel the index is -1, which can't be mistaken for a channel number,
  // and both texts are empty.
  const Tavrel::MuteSolo empty{};
  EXPECT_EQ(empty.ChannelIndex(), -1);
  EXPECT_EQ(empty.TrackName(), "");
  EXPECT_EQ(empty.FilePath(), "");
}

}  // namespace

namespace {

// A record of the named track whose channel reads the one source given (or none).
Tavrel::MuteSolo Record(const std::shared_ptr<MoxAudioTrack>& track, int32_t number,
                        const std::vector<std::shared_ptr<MoxChannelSource>>& sources, bool mute, bool solo = false) {
  auto channel = Zell::DCreate<MoxAudioChannel>();
  channel->channel = number;
  channel->sources = sources;
  return Tavrel::MuteSolo{track, channel, mute, solo};
}

class AudioChannelMatrixQueryTest : public testing::Test {
 protected:
  // Both tracks get the label "A" on purpose, so that queries by track name meet two candidates.
  void SetUp() override {
    movie->path = "/media/movie.mov";
    dub->path = "/media/dub.wav";
    first->trackLabel = "A";
    second->trackLabel = "A";
  }

  std::shared_ptr<MoxChannelSource> From(const std::shared_ptr<MoxAsset>& asset) {
    auto source = Zell::DCreate<MoxChannelSource>();
    source->SetAsset(asset);
    return source;
  }

  std::shared_ptr<MoxAsset> movie = Zell::DCreate<MoxAsset>();
  std::shared_ptr<MoxAsset> dub = Zell::DCreate<MoxAsset>();
  std::shared_ptr<MoxAudioTrack> first = Zell::DCreate<MoxAudioTrack>();
  std::shared_ptr<MoxAudioTrack> second = Zell::DCreate<MoxAudioTrack>();
  std::shared_ptr<AudioChannelMatrix> matrix = Zell::DCreate<AudioChannelMatrix>();
};

TEST_F(AudioChannelMatrixQueryTest, AFileIsMutedWhenEveryChannelFromItAloneIs) {
  matrix->AddRow();
  // The unmuted mixed record also reads the movie. If it counted for that file, the movie would
  // not be muted.
  matrix->Rows()[0] = {Record(first, 1, {From(movie)}, true), Record(first, 2, {From(movie), From(dub)}, false)};
  matrix->AddRow();
  // The movie's own records are then channel 1 of each row. Both are muted, but one is soloed, so
  // the file is muted and not soloed. The dub has one record of its own, which is not muted.
  matrix->Rows()[1] = {Record(second, 1, {From(movie)}, true, true), Record(second, 2, {From(dub)}, false)};
  EXPECT_TRUE(matrix->IsFileMuted("/media/movie.mov")) << "the mixed channel is nobody's";
  EXPECT_FALSE(matrix->IsFileMuted("/media/dub.wav"));
  EXPECT_FALSE(matrix->IsFileSoloed("/media/movie.mov")) << "one of its channels is not soloed";
  // A file with no record of its own gives false, not a true that holds for want of a
  // counterexample.
  EXPECT_FALSE(matrix->IsFileMuted("/media/other.mov"));
  EXPECT_FALSE(matrix->IsFileMuted("/media/MOVIE.mov")) << "paths compare byte for byte";
}

TEST_F(AudioChannelMatrixQueryTest, TrackAndChannelQueriesAskTheFirstRowOfTheName) {
  matrix->AddRow();  // an empty row is no track
  matrix->AddRow();
  matrix->Rows()[1] = {Record(first, 1, {}, true), Record(first, 2, {}, true, true)};
  matrix->AddRow();
  // This row has the opposite flags, unmuted and fully soloed, so asking it by mistake would turn
  // the track answers around.
  matrix->Rows()[2] = {Record(second, 1, {}, false, true), Record(second, 2, {}, false, true)};
  EXPECT_TRUE(matrix->IsTrackMuted("A"));
  EXPECT_FALSE(matrix->IsTrackSoloed("A")) << "the second row of the name is not asked";
  EXPECT_TRUE(matrix->IsChannelSoloed("A", 2));
  EXPECT_FALSE(matrix->IsChannelSoloed("A", 1));
  // An unknown channel number or track name gives false and not an error.
  EXPECT_FALSE(matrix->IsChannelMuted("A", 3));
  EXPECT_FALSE(matrix->IsTrackMuted("B"));
  EXPECT_FALSE(matrix->IsChannelMuted("B", 1));
}

TEST_F(AudioChannelMatrixQueryTest, TransformedMakesANewMatrixOfChangedCopies) {
  matrix->AddRow();
  matrix->Rows()[0] = {Record(first, 1, {}, false), Record(first, 2, {}, false)};
  matrix->AddRow();
  // The callback receives each record as const and returns its replacement. Here channel 1 becomes
  // unmuted and channel 2 muted, and the empty second row is carried over.
  auto muted = matrix->Transformed([](const Tavrel::MuteSolo& record) {
    Tavrel::MuteSolo changed = record;
    changed.mute = record.ChannelIndex() == 2;
    return changed;
  });
  ASSERT_NE(muted, matrix);
  EXPECT_EQ(muted->MutedChannels(), (Muted{{false, true}, {}}));
  EXPECT_EQ(matrix->MutedChannels(), (Muted{{false, false}, {}}));
  // The records are copied, but the channel objects behind them are shared by both matrices.
  EXPECT_EQ(muted->Rows()[0][1].channel, matrix->Rows()[0][1].channel);

  // An empty callback still yields a separate matrix, with the flags unchanged.
  auto copy = muted->Transformed(nullptr);
  ASSERT_NE(copy, muted);
  EXPECT_EQ(copy->MutedChannels(), muted->MutedChannels());
}

}  // namespace
