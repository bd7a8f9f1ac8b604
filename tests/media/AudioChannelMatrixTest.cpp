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
      channel->channel = c + 1;
      channels.push_back(channel);
    }
    track->channels = channels;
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
  matrix->Rows()[0][1].mute = true;
  matrix->Rows()[1][0].mute = true;
  EXPECT_EQ(matrix->MutedChannels(), (Muted{{false, true}, {true, false}}));
}

TEST(AudioChannelMatrixTest, OneSoloMutesEveryOtherRecord) {
  auto matrix = Matrix({2, 2});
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
  EXPECT_EQ(matrix->MutedChannels(), (Muted{{false, true, false}}));
}

TEST(AudioChannelMatrixTest, ATrackWithoutChannelsKeepsAnEmptyRowInItsPlace) {
  auto matrix = Matrix({2, 0, 1});
  matrix->Rows()[2][0].mute = true;
  EXPECT_EQ(matrix->MutedChannels(), (Muted{{false, false}, {}, {true}}));
}

TEST(AudioChannelMatrixTest, AnEntryBeforeAnyRowIsDropped) {
  auto matrix = Zell::DCreate<AudioChannelMatrix>();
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

  Tavrel::MuteSolo record{track, channel, false, false};
  EXPECT_EQ(record.ChannelIndex(), 2);
  EXPECT_EQ(record.TrackName(), "B");
  EXPECT_EQ(record.FilePath(), "/media/a.mov");

  channel->sources = std::vector<std::shared_ptr<MoxChannelSource>>{source, other};
  EXPECT_EQ(record.FilePath(), "") << "a mixed channel comes from no one file";
  channel->sources = std::vector<std::shared_ptr<MoxChannelSource>>{nullptr};
  EXPECT_EQ(record.FilePath(), "");
  channel->sources = std::vector<std::shared_ptr<MoxChannelSource>>{source};
  asset.reset();
  EXPECT_EQ(record.FilePath(), "") << "the asset is gone";

  const Tavrel::MuteSolo empty{};
  EXPECT_EQ(empty.ChannelIndex(), -1);
  EXPECT_EQ(empty.TrackName(), "");
  EXPECT_EQ(empty.FilePath(), "");
}

}  // namespace
