/*
 * Checks which channels fall silent when channels, tracks or files are muted or soloed through the
 * document, and which entries the mute and solo menus get. A test puts tracks into the
 * presentation, calls the document's setters, then reads the outcome both from the presentation's
 * channel matrix and from the document's queries. Setters replace the matrix, so the helper that
 * reads it fetches it again at each call, while a matrix held from before keeps its old state. The
 * menu tests build on the same fixture and fill one fake menu directly through the document.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/FakeViews.h"
#include "core/object/DCreate.h"
#include "document/DocumentTestSupport.h"
#include "media/MediaFixtures.h"

namespace tavrel::test {
namespace {

using Muted = std::vector<std::vector<bool>>;
using Tracks = std::vector<std::shared_ptr<MoxAudioTrack>>;

std::shared_ptr<MoxAsset> File(const std::string& path) {
  auto asset = Zell::DCreate<MoxAsset>();
  asset->path = path;
  return asset;
}

// A track of the name whose channels 1 to `count` read the same channels of the file's first track.
std::shared_ptr<MoxAudioTrack> Track(const std::string& name, const std::shared_ptr<MoxAsset>& file, int count) {
  // With a count of 2 the track gets channel 1 as Left and channel 2 as Right, each with a single
  // source, so each channel belongs to exactly one file.
  auto track = Zell::DCreate<MoxAudioTrack>();
  std::vector<std::shared_ptr<MoxAudioChannel>> channels;
  // Channel numbers start at 1, while the rows and columns of the matrix start at 0: channel 2 of
  // the first track is Rows()[0][1].
  for (int c = 1; c <= count; ++c) {
    channels.push_back(Channel(c, c == 1 ? MoxAudioLabel::Left : MoxAudioLabel::Right, {Source(file, 0, c)}));
  }
  track->channels = channels;
  // After the channels, which give the track a summary label of their own.
  track->trackLabel = name;
  return track;
}

class MuteSoloTest : public DocumentTest {
 protected:
  // Replaces the presentation's whole track list; the order given here is the order of the rows in
  // Silenced().
  void UseTracks(Tracks tracks) { presentation->audioTracks = std::move(tracks); }
  Muted Silenced() { return presentation->channelMatrix()->MutedChannels(); }

  std::shared_ptr<MoxAsset> movie = File("/media/movie.mov");
  std::shared_ptr<MoxAsset> dub = File("/media/dub.wav");
};

TEST_F(MuteSoloTest, OneMutedChannelSilencesOnlyItself) {
  UseTracks({Track("A", movie, 2), Track("B", dub, 2)});
  const auto before = presentation->channelMatrix();
  document->SetChannelMuted("A", 2, true);
  EXPECT_EQ(Silenced(), (Muted{{false, true}, {false, false}}));
  EXPECT_NE(presentation->channelMatrix(), before) << "a change replaces the matrix";
  // The matrix fetched before the change still shows nothing muted, so a holder of the old one
  // sees no change in it.
  EXPECT_EQ(before->MutedChannels(), (Muted{{false, false}, {false, false}}));
  EXPECT_TRUE(document->IsChannelMuted("A", 2));
  EXPECT_FALSE(document->IsChannelMuted("A", 1));
  // One muted channel of two is not enough for the track, nor for the file, to count as muted.
  EXPECT_FALSE(document->IsTrackMuted("A"));
  EXPECT_FALSE(document->IsFileMuted("/media/movie.mov"));
}

TEST_F(MuteSoloTest, OneSoloSilencesEveryOtherChannelUntilItIsMutedToo) {
  UseTracks({Track("A", movie, 2), Track("B", dub, 2)});
  document->SetChannelSoloed("B", 1, true);
  // Nothing was muted here: the solo of B's channel 1 alone silences the other three channels.
  EXPECT_EQ(Silenced(), (Muted{{true, true}, {false, true}}));
  EXPECT_TRUE(document->IsChannelSoloed("B", 1));
  document->SetChannelMuted("B", 1, true);
  // A mute wins over a solo on the same channel, and the solo goes on silencing the rest, so no
  // channel plays.
  EXPECT_EQ(Silenced(), (Muted{{true, true}, {true, true}}));
  // Mute and solo are separate flags, so both have to be cleared before all four channels play
  // again.
  document->SetChannelSoloed("B", 1, false);
  document->SetChannelMuted("B", 1, false);
  EXPECT_EQ(Silenced(), (Muted{{false, false}, {false, false}}));
}

TEST_F(MuteSoloTest, SolosInTwoTracksBothPlay) {
  UseTracks({Track("A", movie, 2), Track("B", dub, 2)});
  document->SetChannelSoloed("A", 1, true);
  document->SetTrackSoloed("B", true);
  // The solos add up: A's channel 1 and both channels of B play, which leaves only A's channel 2
  // silent. A is not a soloed track, as just one of its channels is.
  EXPECT_EQ(Silenced(), (Muted{{false, true}, {false, false}}));
  EXPECT_TRUE(document->IsTrackSoloed("B"));
  EXPECT_FALSE(document->IsTrackSoloed("A"));
}

TEST_F(MuteSoloTest, FileSettersAndQueriesGoByEachChannelsOneSource) {
  auto mixed = Track("B", dub, 1);
  // Gives B's only channel two sources, so neither file can claim it.
  mixed->channels()[0]->sources =
      std::vector<std::shared_ptr<MoxChannelSource>>{Source(movie, 0, 1), Source(dub, 0, 1)};
  UseTracks({Track("A", movie, 2), mixed});
  document->SetFileMuted("/media/movie.mov", true);
  EXPECT_EQ(Silenced(), (Muted{{true, true}, {false}})) << "a mixed channel comes from no one file";
  EXPECT_TRUE(document->IsFileMuted("/media/movie.mov"));
  // With no channel to its name the dub is reported as not muted, although no channel of it can be
  // found playing.
  EXPECT_FALSE(document->IsFileMuted("/media/dub.wav")) << "no record comes from it alone";
  EXPECT_FALSE(document->IsFileSoloed("/media/movie.mov"));
  document->SetChannelMuted("A", 1, false);
  EXPECT_FALSE(document->IsFileMuted("/media/movie.mov")) << "one of its channels plays";
}

TEST_F(MuteSoloTest, QueriesSeeTheFirstTrackOfANameAndSettersChangeAll) {
  UseTracks({Track("A", movie, 2), Track("A", dub, 2)});
  document->SetTrackMuted("A", true);
  EXPECT_EQ(Silenced(), (Muted{{true, true}, {true, true}}));
  document->SetChannelSoloed("A", 2, true);
  // The setter reached the second track of the name too: row 1, column 1 is channel 2 of the dub's
  // track.
  EXPECT_TRUE(presentation->channelMatrix()->Rows()[1][1].solo);

  // Writes straight into the matrix, past the setters, to make the two tracks of one name differ.
  presentation->channelMatrix()->Rows()[1][0].mute = false;
  EXPECT_TRUE(document->IsTrackMuted("A")) << "the second track of the name is not asked";
  // Now channel 1 of the first track plays, and that alone turns the answer for the name to false.
  presentation->channelMatrix()->Rows()[0][0].mute = false;
  EXPECT_FALSE(document->IsTrackMuted("A"));
  EXPECT_FALSE(document->IsChannelMuted("A", 1));
  EXPECT_TRUE(document->IsChannelSoloed("A", 2));
}

TEST_F(MuteSoloTest, WithoutAPresentationNothingIsMutedOrChanged) {
  document->presentation = std::shared_ptr<SPresentation>();
  // The setter must return without a matrix to work on, and the queries after it must answer
  // false.
  document->SetTrackMuted("A", true);
  EXPECT_FALSE(document->IsTrackMuted("A"));
  EXPECT_FALSE(document->IsFileSoloed("/media/movie.mov"));
  EXPECT_FALSE(document->IsChannelSoloed("A", 1));
}

class MuteSoloMenuTest : public MuteSoloTest {
 protected:
  std::vector<std::shared_ptr<Zell::DMenuItemBase>> Items() { return menu->GetMenuItems(); }

  std::shared_ptr<FakeMenuItem> menu = Zell::DCreate<FakeMenuItem>();
};

TEST_F(MuteSoloMenuTest, EmptyMenusSayWhatIsMissing) {
  using Filler = void (SDocument::*)(std::shared_ptr<Zell::DMenuItemBase>, const std::string&);
  // Each filler is paired with the one title its menu shows when there is nothing to list.
  const std::vector<std::pair<Filler, std::string>> fillers = {
      {&SDocument::FillFileMuteSoloMenu, "No Audio Files"},
      {&SDocument::FillTrackMuteSoloMenu, "No Audio Tracks"},
      {&SDocument::FillChannelMuteSoloMenu, "No Audio Channels"},
  };
  // A secondary file without audio is not listed either.
  Model().secondaryAudio = std::vector<std::shared_ptr<MoxAsset>>{dub};
  for (const auto& [fill, title] : fillers) {
    // An entry left from before must go: with it still there the menu would hold two items, not
    // one.
    menu->AddMenuItemWithTitle("stale", "cmd_stale");
    ((*document).*fill)(menu, "cmd_mute");
    ASSERT_EQ(Items().size(), 1u) << title;
    EXPECT_EQ(Items()[0]->AsStringForKeyPath("Title"), title);
    // The placeholder is text only, with no command behind it.
    EXPECT_FALSE(Items()[0]->IsPopulatedForKeyPath("Command")) << title;
  }
}

TEST_F(MuteSoloMenuTest, FileEntriesListTheFilesWithAudio) {
  Asset().path = "/media/movie.mov";
  Asset().audioTracks = Tracks{Track("A", movie, 1)};
  dub->audioTracks = Tracks{Track("A", dub, 1)};
  // Has a path but no audio tracks, so it gets no entry although it stands before the dub in the
  // list.
  auto silent = File("/media/notes.srt");
  Model().secondaryAudio = std::vector<std::shared_ptr<MoxAsset>>{silent, dub};
  document->FillFileMuteSoloMenu(menu, "cmd_mute_file");
  const auto items = Items();
  // The document's own asset comes first, then the secondary file that has audio.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->AsStringForKeyPath("Title"), "movie.mov");
  EXPECT_EQ(items[0]->AsStringForKeyPath("Command"), "cmd_mute_file");
  EXPECT_EQ(items[0]->AsStringForKeyPath("mutesolo_file"), "/media/movie.mov");
  EXPECT_EQ(items[0]->AsStringForKeyPath("Tooltip"), "Path: /media/movie.mov");
  EXPECT_EQ(items[1]->AsStringForKeyPath("Title"), "dub.wav");
  EXPECT_EQ(items[1]->AsStringForKeyPath("mutesolo_file"), "/media/dub.wav");
}

TEST_F(MuteSoloMenuTest, TrackAndChannelEntriesCarryTheirKeys) {
  auto fromFile = Track("A", movie, 2);
  // The track's tooltip needs this asset. B's channel reads from the dub, but its track is given
  // no asset and so gets no tooltip.
  fromFile->SetAsset(movie, 0);
  UseTracks({fromFile, Track("B", dub, 1)});

  document->FillTrackMuteSoloMenu(menu, "cmd_solo_track");
  auto items = Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->AsStringForKeyPath("Title"), "Track A");
  EXPECT_EQ(items[0]->AsStringForKeyPath("Command"), "cmd_solo_track");
  EXPECT_EQ(items[0]->AsStringForKeyPath("mutesolo_track"), "A");
  EXPECT_EQ(items[0]->AsStringForKeyPath("Tooltip"), "File: movie.mov");
  EXPECT_EQ(items[1]->AsStringForKeyPath("Title"), "Track B");
  EXPECT_FALSE(items[1]->IsPopulatedForKeyPath("Tooltip")) << "a track of no file";

  // Fills the same menu again; the two track entries are replaced, so three channel entries
  // remain.
  document->FillChannelMuteSoloMenu(menu, "cmd_mute_channel");
  items = Items();
  ASSERT_EQ(items.size(), 3u);
  // Entries run through the channels of a track before the next track: A1, A2, B1. Index 1 is
  // therefore A's channel 2.
  EXPECT_EQ(items[1]->AsStringForKeyPath("Title"), "Track A Channel 2");
  EXPECT_EQ(items[1]->AsStringForKeyPath("Command"), "cmd_mute_channel");
  EXPECT_EQ(items[1]->AsStringForKeyPath("mutesolo_track"), "A");
  // The key holds the channel's number counted from 1, as SetChannelMuted takes it, not its column
  // in the matrix.
  EXPECT_EQ(items[1]->AsInt32ForKeyPath("mutesolo_channel"), 2);
  EXPECT_EQ(items[1]->AsStringForKeyPath("Tooltip"), "Speaker: Right");
  EXPECT_EQ(items[2]->AsStringForKeyPath("Title"), "Track B Channel 1");
  EXPECT_EQ(items[2]->AsStringForKeyPath("Tooltip"), "Speaker: Left");
}

}  // namespace
}  // namespace tavrel::test
