// The mute and solo commands as the menus use them: a submenu command lists its entries, and an
// entry's command toggles what the entry names and checks it.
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

using MutedTrack = std::vector<std::vector<bool>>;

// Channels appear in the order of the presentation's tracks, so an expected list here reads {{A1,
// A2}, {B1}}.
class MuteSoloCommandsTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    // A file entry carries a path, and track A's channels read from `movie`, which is not the
    // document's own asset. Both need the same path, or muting the file would miss those channels.
    movie->path = std::string("/media/movie.mov");
    Asset().path = std::string("/media/movie.mov");
    // Track "A": two channels read from the movie; track "B": one channel from the dub.
    auto a = Zell::DCreate<MoxAudioTrack>();
    a->channels =
        std::vector<std::shared_ptr<MoxAudioChannel>>{Channel(1, MoxAudioLabel::Left, {Source(movie, 0, 1)}),
                                                      Channel(2, MoxAudioLabel::Right, {Source(movie, 0, 2)})};
    // Set after the channels, as assigning those gives the track a label of its own.
    a->trackLabel = std::string("A");
    auto b = Zell::DCreate<MoxAudioTrack>();
    b->channels = std::vector<std::shared_ptr<MoxAudioChannel>>{Channel(1, MoxAudioLabel::Left, {Source(dub, 0, 1)})};
    b->trackLabel = std::string("B");
    // Without an audio track the asset would not be listed among the files with audio.
    Asset().audioTracks = std::vector<std::shared_ptr<MoxAudioTrack>>{a};
    presentation->audioTracks = std::vector<std::shared_ptr<MoxAudioTrack>>{a, b};
  }

  std::shared_ptr<Zell::DCommand> Command(const std::string& name) {
    auto command = document->FindCommand(name);
    // An ASSERT cannot be used in a function that returns a value, so a missing name is reported
    // here and the null pointer still goes to the caller.
    EXPECT_TRUE(command) << name;
    return command;
  }
  // The entries of the submenu as it opens.
  std::vector<std::shared_ptr<Zell::DMenuItemBase>> Open(const std::string& submenu) {
    EXPECT_TRUE(Command(submenu)->CanExecute()) << submenu;
    Command(submenu)->UpdateMenuItem(menu);
    return menu->GetMenuItems();
  }
  int Checked(const std::shared_ptr<Zell::DMenuItemBase>& entry) {
    // The preset -1 is neither checked nor unchecked, so a 0 or 1 read back shows that the command
    // wrote the state.
    entry->SetInt32ForKeyPath("State", -1);
    Command(entry->AsStringForKeyPath("Command"))->UpdateMenuItem(entry);
    return entry->AsInt32ForKeyPath("State");
  }
  void Choose(const std::shared_ptr<Zell::DMenuItemBase>& entry) {
    EXPECT_TRUE(Command(entry->AsStringForKeyPath("Command"))->Execute(entry));
  }
  // Asks for the matrix anew at each call, because a change puts another one in its place.
  MutedTrack Silenced() { return presentation->channelMatrix()->MutedChannels(); }

  std::shared_ptr<MoxAsset> movie = Zell::DCreate<MoxAsset>();
  std::shared_ptr<MoxAsset> dub = Zell::DCreate<MoxAsset>();
  std::shared_ptr<FakeMenuItem> menu = Zell::DCreate<FakeMenuItem>();
};

// Entry 1 of both channel menus is A's channel 2: muting it gives {{false, true}, {false}}, while
// soloing it silences the other two, {{true, false}, {true}}.
TEST_F(MuteSoloCommandsTest, EveryEntryTogglesWhatItNamesAndShowsIt) {
  // The submenu, the entry chosen in it, and the channels silenced once it is chosen.
  const struct {
    const char* submenu;
    const char* entryCommand;
    size_t entry;
    MutedTrack silenced;
  } cases[] = {
      {"cmd_mute_file_menu", "cmd_mute_file", 0, {{true, true}, {false}}},
      {"cmd_mute_track_menu", "cmd_mute_track", 1, {{false, false}, {true}}},
      {"cmd_mute_channel_menu", "cmd_mute_channel", 1, {{false, true}, {false}}},
      {"cmd_solo_file_menu", "cmd_solo_file", 0, {{false, false}, {true}}},
      {"cmd_solo_track_menu", "cmd_solo_track", 1, {{true, true}, {false}}},
      {"cmd_solo_channel_menu", "cmd_solo_channel", 1, {{true, false}, {true}}},
  };
  for (const auto& c : cases) {
    const auto entries = Open(c.submenu);
    ASSERT_GT(entries.size(), c.entry) << c.submenu;
    const auto entry = entries[c.entry];
    EXPECT_EQ(entry->AsStringForKeyPath("Command"), c.entryCommand);
    EXPECT_EQ(Checked(entry), 0) << c.entryCommand;
    Choose(entry);
    EXPECT_EQ(Silenced(), c.silenced) << c.entryCommand;
    EXPECT_EQ(Checked(entry), 1) << c.entryCommand;
    // The second choice undoes the first, which also leaves nothing silenced for the next case.
    Choose(entry);
    EXPECT_EQ(Silenced(), (MutedTrack{{false, false}, {false}})) << c.entryCommand;
    EXPECT_EQ(Checked(entry), 0) << c.entryCommand;
  }
}

TEST_F(MuteSoloCommandsTest, AnEntryChosenWithoutASenderOrAPresentationChangesNothing) {
  const auto before = presentation->channelMatrix();
  // With no sender there is no entry to read a track from. Execute still returns true, and the
  // unchanged matrix pointer shows that nothing was set.
  EXPECT_TRUE(Command("cmd_mute_track")->Execute(nullptr));
  EXPECT_EQ(presentation->channelMatrix(), before);

  // The entry has to be made while there is a presentation to list; only then is the presentation
  // taken away.
  const auto entry = Open("cmd_mute_track_menu")[0];
  document->presentation = std::shared_ptr<SPresentation>();
  Choose(entry);
  // 0 rather than the preset -1: the command still writes an unchecked state.
  EXPECT_EQ(Checked(entry), 0);
  EXPECT_EQ(before->MutedChannels(), (MutedTrack{{false, false}, {false}}));
}

}  // namespace
}  // namespace tavrel::test
