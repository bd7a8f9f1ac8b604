/*
 * Checks how a channel source names the place it reads from and how an audio channel builds on
 * that. A source holds track and channel numbers and a weak link to its asset, and combines the
 * asset's path with the numbers into an identifier. A channel with exactly one source passes that
 * identifier on, and has an empty one otherwise. Copying is tested on both levels: sources copy
 * their values and the link, while channels copy the list and share the sources in it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MediaFixtures.h"
#include "core/object/DCreate.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxAudioChannel.h"
#include "media/tracks/MoxChannelSource.h"
#include "support/LogCapture.h"

namespace {

using tavrel::test::Source;

// No file is opened: the path is plain text, and it is the one part of the asset that the
// identifiers use.
std::shared_ptr<MoxAsset> AssetAt(const std::string& path) {
  auto asset = Zell::DCreate<MoxAsset>();
  asset->path = path;
  return asset;
}

// Gain and phase count as populated from the start, with 1 and 0. The track number also reads 0
// but counts as unset, so a value alone does not tell whether it was given.
TEST(MoxChannelSource, StartsWithUnitGainAndNoPhasePopulated) {
  auto source = Zell::DCreate<MoxChannelSource>();
  EXPECT_EQ(source->ModelTypeName(), "ChannelSource");
  EXPECT_EQ(source->track(), 0);
  EXPECT_EQ(source->channel(), 0);
  EXPECT_EQ(source->gain(), 1.0);
  EXPECT_EQ(source->phase(), 0.0);
  EXPECT_TRUE(source->gain.Populated());
  EXPECT_TRUE(source->phase.Populated());
  EXPECT_FALSE(source->track.Populated());
  EXPECT_EQ(source->Asset(), nullptr);

  // Populated: setting the initial value again notifies nobody.
  int heard = 0;
  auto observer = Zell::DCreate<Zell::DObject>();
  source->AddObserver(observer, "Gain", [&] { ++heard; });
  source->gain = 1.0;
  EXPECT_EQ(heard, 0);
  // A real change, from 1 to 0.5, notifies once, which shows that the observer was connected all
  // along.
  source->gain = 0.5;
  EXPECT_EQ(heard, 1);
}

// The form is path, track and channel, joined by colons.
TEST(MoxChannelSource, UniqueIdentifierNamesPathTrackAndChannel) {
  auto asset = AssetAt("/media/f.mov");
  auto source = Source(asset, 0, 2);
  tavrel::test::LogCapture log;
  EXPECT_EQ(source->SourceUniqueID(), "/media/f.mov:0:2");
  EXPECT_EQ(Source(asset, 3, 11)->SourceUniqueID(), "/media/f.mov:3:11");
  // With the asset present, nothing is logged. The message belongs to a lost link alone.
  EXPECT_TRUE(log.Lines().empty());
}

// An asset can refer to its sources through its tracks, so a strong link back could keep all of
// them alive. Once the asset is gone the identifier is still built, with an empty path, and the
// loss is logged.
TEST(MoxChannelSource, LinkDoesNotKeepTheAssetAlive) {
  auto asset = AssetAt("/media/f.mov");
  auto source = Source(asset, 0, 2);
  std::weak_ptr<MoxAsset> watch = asset;
  asset.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(source->Asset(), nullptr);
  tavrel::test::LogCapture log;
  EXPECT_EQ(source->SourceUniqueID(), ":0:2");
  EXPECT_EQ(log.Text(), "BAD ASSET\n\n");
}

TEST(MoxChannelSource, SetAssetReplacesTheLink) {
  auto first = AssetAt("/a.mov");
  auto second = AssetAt("/b.mov");
  auto source = Source(first, 1, 1);
  source->SetAsset(second);
  EXPECT_EQ(source->Asset(), second);
  EXPECT_EQ(source->SourceUniqueID(), "/b.mov:1:1");
  // Null is accepted and removes the link.
  source->SetAsset(nullptr);
  EXPECT_EQ(source->Asset(), nullptr);
}

TEST(MoxChannelSource, CopyKeepsValuesAndTheAssetLink) {
  auto asset = AssetAt("/media/f.mov");
  auto original = Source(asset, 2, 5);
  original->gain = 0.25;
  original->phase = 0.5;
  auto copy = Zell::DCreate<MoxChannelSource>();
  copy->CopyFrom(original);
  EXPECT_EQ(copy->track(), 2);
  EXPECT_EQ(copy->channel(), 5);
  EXPECT_EQ(copy->gain(), 0.25);
  EXPECT_EQ(copy->phase(), 0.5);
  EXPECT_EQ(copy->Asset(), asset);
  EXPECT_EQ(copy->SourceUniqueID(), original->SourceUniqueID());

  // The copy's link is weak again: it goes with the asset.
  asset.reset();
  // The original goes as well, so nothing but the copy's own link could still reach the asset.
  original.reset();
  EXPECT_EQ(copy->Asset(), nullptr);
}

TEST(MoxChannelSource, CopyOfASourceWhoseAssetIsGoneHasNoLink) {
  auto asset = AssetAt("/media/f.mov");
  auto original = Source(asset, 0, 1);
  asset.reset();
  auto copy = Zell::DCreate<MoxChannelSource>();
  copy->SetAsset(AssetAt("/other.mov"));
  copy->CopyFrom(original);
  EXPECT_EQ(copy->Asset(), nullptr);
  // A lost link does not stop the copy: the numbers still come across.
  EXPECT_EQ(copy->channel(), 1);
}

TEST(MoxAudioChannel, StartsUnusedAndEmpty) {
  auto channel = Zell::DCreate<MoxAudioChannel>();
  EXPECT_EQ(channel->ModelTypeName(), "AudioChannel");
  EXPECT_EQ(channel->channel(), 0);
  EXPECT_EQ(channel->label(), MoxAudioLabel::Unused);
  EXPECT_TRUE(channel->label.Populated());
  EXPECT_TRUE(channel->sources().empty());
  EXPECT_EQ(channel->singleSourceUniqueID(), "");
}

// The identifier is worked out again whenever the list is set. It exists for exactly one source,
// so going from one to two sources empties it and going back to one restores it.
TEST(MoxAudioChannel, SingleSourceIdentifierFollowsTheSources) {
  auto asset = AssetAt("/media/f.mov");
  auto channel = Zell::DCreate<MoxAudioChannel>();
  auto first = Source(asset, 0, 1);
  auto second = Source(asset, 0, 2);

  channel->sources = {first};
  EXPECT_EQ(channel->singleSourceUniqueID(), "/media/f.mov:0:1");
  channel->sources = {first, second};
  EXPECT_EQ(channel->singleSourceUniqueID(), "");
  channel->sources = {second};
  EXPECT_EQ(channel->singleSourceUniqueID(), "/media/f.mov:0:2");
  channel->sources = std::vector<std::shared_ptr<MoxChannelSource>>();
  EXPECT_EQ(channel->singleSourceUniqueID(), "");
}

// The list has one entry, so the count alone is not enough: the entry has to be checked for null
// before it is asked for its identifier.
TEST(MoxAudioChannel, NullSourceInTheListGivesNoIdentifier) {
  auto channel = Zell::DCreate<MoxAudioChannel>();
  channel->sources = {std::shared_ptr<MoxChannelSource>()};
  EXPECT_EQ(channel->singleSourceUniqueID(), "");
}

// After CopyFrom both channels point at one source object. To give the copy a gain of its own, it
// needs a new source and not an edit of the shared one.
TEST(MoxAudioChannel, CopiedChannelsShareTheirSources) {
  auto asset = AssetAt("/media/f.mov");
  auto source = Source(asset, 0, 1);
  auto channel = Zell::DCreate<MoxAudioChannel>();
  channel->channel = 1;
  channel->label = MoxAudioLabel::Left;
  channel->sources = {source};
  auto copy = Zell::DCreate<MoxAudioChannel>();
  copy->CopyFrom(channel);
  EXPECT_EQ(copy->channel(), 1);
  EXPECT_EQ(copy->label(), MoxAudioLabel::Left);
  ASSERT_EQ(copy->sources().size(), 1u);
  EXPECT_EQ(copy->sources().front(), source);
  EXPECT_EQ(copy->singleSourceUniqueID(), "/media/f.mov:0:1");

  source->gain = 0.5;  // in place: both see it
  EXPECT_EQ(copy->sources().front()->gain(), 0.5);
  channel->sources = {Source(asset, 0, 2)};  // a new vector on one: the other keeps its own
  EXPECT_EQ(copy->sources().front(), source);
}

}  // namespace
