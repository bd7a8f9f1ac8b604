// The subtitle and caption commands and the subtitle menu, on a document over a hand-built asset.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/FakeViews.h"
#include "core/object/DCreate.h"
#include "document/DocumentTestSupport.h"
#include "media/tracks/MoxClosedCaptionTrack.h"
#include "media/tracks/MoxVideoTrack.h"

namespace tavrel::test {
namespace {

using Item = std::shared_ptr<Zell::DMenuItemBase>;

std::string TitleOf(const Item& item) { return item->AsStringForKeyPath("Title"); }

std::vector<std::string> Titles(const Item& menu) {
  std::vector<std::string> titles;
  for (const auto& item : menu->GetMenuItems()) titles.push_back(TitleOf(item));
  return titles;
}

// The fixture gives the asset a video track, because without one the subtitle menu and the caption
// command are disabled. The tests share one menu item. OpenMenu fills it, and Entry finds only
// what the last OpenMenu put there.
class SubtitleCommandsTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    // The file name begins the title of each file track, as in "movie.mkv (eng)".
    Asset().filename = std::string("movie.mkv");
    Asset().videoTrack = Zell::DCreate<MoxVideoTrack>();
  }

  // The file's subtitle tracks at these indexes, with these languages, listed as the document
  // lists them when it opens.
  void SetSubtitleTracks(const std::vector<std::pair<int, std::string>>& tracks) {
    std::vector<std::shared_ptr<MoxSubtitleTrack>> list;
    for (const auto& [index, language] : tracks) {
      auto track = Zell::DCreate<MoxSubtitleTrack>();
      // The index counts from zero within the file, while titles count from one, so index 2 reads
      // "Track 3".
      track->SetAsset(presentation->asset(), index);
      track->language = language;
      list.push_back(track);
    }
    // The document lists copies of the asset's tracks, so the asset gets its list first and the
    // document refreshes afterwards. The refresh also shows the first track when nothing was
    // shown.
    Asset().subtitleTracks = list;
    document->UpdateSecondarySubtitles();
  }

  std::shared_ptr<Zell::DCommand> Command(const std::string& name) {
    auto command = document->FindCommand(name);
    EXPECT_TRUE(command) << name;
    return command;
  }
  bool Enabled(const std::string& name) { return Command(name)->CanExecute(); }
  // The sender is the menu item that was chosen. Its "Track" or "Channel" value tells the command
  // what to show, and commands that need neither run without a sender.
  void Run(const std::string& name, std::shared_ptr<Zell::DObject> sender = nullptr) {
    EXPECT_TRUE(Command(name)->Execute(std::move(sender))) << name;
  }
  int State(const std::string& name, const Item& item) {
    // The -1 is neither on (1) nor off (0), so a command that leaves the state alone cannot pass
    // on a value from an earlier call.
    item->SetInt32ForKeyPath("State", -1);
    Command(name)->UpdateMenuItem(item);
    return item->AsInt32ForKeyPath("State");
  }
  // The subtitle menu as it is about to open.
  Item OpenMenu() {
    Command("cmd_subtitle_menu")->UpdateMenuItem(menu);
    return menu;
  }
  // The entry of the menu (or of its caption submenu) with that title.
  Item Entry(const std::string& title) {
    // An entry's own title is compared before those of its submenu, and the first match wins. The
    // menu must have been opened before, since nothing is filled in here.
    for (const auto& item : menu->GetMenuItems()) {
      if (TitleOf(item) == title) return item;
      for (const auto& inner : item->GetMenuItems())
        if (TitleOf(inner) == title) return inner;
    }
    ADD_FAILURE() << "no entry " << title;
    // An empty item instead of null lets the calling test go on after the failure is recorded.
    return Zell::DCreate<FakeMenuItem>();
  }
  // -1 means no channel was picked yet, 0 to 3 are CC1 to CC4, and 10 to 15 are services 1 to 6.
  int Channel() { return Model().closedCaptionChannel(); }

  std::shared_ptr<FakeMenuItem> menu = Zell::DCreate<FakeMenuItem>();
};

TEST_F(SubtitleCommandsTest, OneTrackOfAFileShowsItsLanguage) {
  SetSubtitleTracks({{0, "eng"}});
  EXPECT_TRUE(Enabled("cmd_subtitle_menu"));
  EXPECT_EQ(Titles(OpenMenu()), (std::vector<std::string>{"None", "---", "movie.mkv (eng)"}));
  // Opening the file showed its first track.
  EXPECT_EQ(State("cmd_use_2nd_subtitle", Entry("movie.mkv (eng)")), 1);
  EXPECT_EQ(State("cmd_no_subtitle", Entry("None")), 0);

  // Hiding the subtitles moves the check mark from the track to "None".
  Run("cmd_no_subtitle");
  EXPECT_FALSE(Model().showSubtitleTrack());
  EXPECT_EQ(State("cmd_use_2nd_subtitle", Entry("movie.mkv (eng)")), 0);
  EXPECT_EQ(State("cmd_no_subtitle", Entry("None")), 1);
  Run("cmd_use_2nd_subtitle", Entry("movie.mkv (eng)"));
  EXPECT_EQ(Model().showSubtitleTrack(), Model().subtitleTracks()[0]);

  // A sender that carries no subtitle track shows none.
  auto stray = Zell::DCreate<FakeMenuItem>();
  // The object under "Track" is of another type. A file track is shown at this point, so the
  // expectation proves that the command clears it and does not just ignore the sender.
  stray->SetObjectForKeyPath("Track", Zell::DCreate<Zell::DObject>());
  Run("cmd_use_2nd_subtitle", stray);
  EXPECT_FALSE(Model().showSubtitleTrack());
}

TEST_F(SubtitleCommandsTest, TracksOfAFileWithSeveralAreNumberedByTheirIndexInTheFile) {
  // An empty language drops the parentheses, and the number appears because the file has more than
  // one track.
  SetSubtitleTracks({{2, ""}, {3, ""}});
  EXPECT_EQ(Titles(OpenMenu()), (std::vector<std::string>{"None", "---", "movie.mkv Track 3", "movie.mkv Track 4"}));
  SetSubtitleTracks({{0, "fra"}, {1, ""}});
  EXPECT_EQ(Titles(OpenMenu()),
            (std::vector<std::string>{"None", "---", "movie.mkv (fra) Track 1", "movie.mkv Track 2"}));
}

TEST_F(SubtitleCommandsTest, NothingToChooseLeavesTheMenuEmpty) {
  // The leftover entry shows that opening the menu clears old content even when there is nothing
  // to put in its place, not even "None".
  menu->AddMenuItemWithTitle("stale", "cmd_stale");
  document->UpdateSecondarySubtitles();
  EXPECT_FALSE(Enabled("cmd_subtitle_menu"));
  EXPECT_TRUE(OpenMenu()->GetMenuItems().empty());
}

TEST_F(SubtitleCommandsTest, CaptionSubmenuListsTheChannelsAndTheCaptionEntryIsNoTrackEntry) {
  SetSubtitleTracks({{0, "eng"}});
  Run("cmd_enable_captions");
  ASSERT_TRUE(Model().closedCaptionTrack());
  // The caption track heads the document's list, yet the menu takes it out of the tracks below the
  // separator and gives it an entry with a submenu.
  ASSERT_EQ(Model().subtitleTracks().front(), Model().closedCaptionTrack()) << "listed first";
  EXPECT_EQ(Titles(OpenMenu()), (std::vector<std::string>{"None", "Closed Caption", "---", "movie.mkv (eng)"}));

  const Item submenu = Entry("Closed Caption");
  EXPECT_EQ(submenu->AsStringForKeyPath("Command"), "cmd_closed_caption_menu");
  EXPECT_EQ(Titles(submenu),
            (std::vector<std::string>{"CEA-608 CC1", "CEA-608 CC2", "CEA-608 CC3", "CEA-608 CC4", "---",
                                      "CEA-708 Service 1", "CEA-708 Service 2", "CEA-708 Service 3",
                                      "CEA-708 Service 4", "CEA-708 Service 5", "CEA-708 Service 6"}));
  std::vector<int> channels;
  for (const auto& item : submenu->GetMenuItems()) {
    // Separators carry no channel and would add a false number to the list.
    if (TitleOf(item) == "---") continue;
    EXPECT_EQ(item->AsStringForKeyPath("Command"), "cmd_set_cc");
    channels.push_back(item->AsInt32ForKeyPath("Channel"));
  }
  // Service n has channel n + 9, so the channel cannot be taken from the position: "CEA-708
  // Service 1" is the fifth channel listed but carries 10.
  EXPECT_EQ(channels, (std::vector<int>{0, 1, 2, 3, 10, 11, 12, 13, 14, 15}));
}

TEST_F(SubtitleCommandsTest, ChoosingAServiceShowsTheCaptionsOnThatChannel) {
  SetSubtitleTracks({{0, "eng"}});
  Run("cmd_enable_captions");
  OpenMenu();
  // With nothing shown first, the next command has to both set the channel and bring the captions
  // up.
  Run("cmd_no_subtitle");
  EXPECT_EQ(State("cmd_closed_caption_menu", Entry("Closed Caption")), 0);
  Run("cmd_set_cc", Entry("CEA-708 Service 3"));
  EXPECT_EQ(Channel(), 12);
  EXPECT_EQ(Model().showSubtitleTrack(), Model().closedCaptionTrack());

  OpenMenu();
  EXPECT_EQ(State("cmd_closed_caption_menu", Entry("Closed Caption")), 1);
  EXPECT_EQ(State("cmd_set_cc", Entry("CEA-708 Service 3")), 1);
  EXPECT_EQ(State("cmd_set_cc", Entry("CEA-608 CC1")), 0);
  EXPECT_EQ(State("cmd_no_subtitle", Entry("None")), 0);
}

TEST_F(SubtitleCommandsTest, ChoosingAServiceFirstMakesTheCaptionTrack) {
  auto item = Zell::DCreate<FakeMenuItem>();
  // Only the channel is set on this item, and captions were never enabled, so the command must
  // make the track itself.
  item->SetInt32ForKeyPath("Channel", 12);
  Run("cmd_set_cc", item);
  ASSERT_TRUE(Model().closedCaptionTrack());
  EXPECT_TRUE(Zell::DCast<MoxClosedCaptionTrack>(Model().closedCaptionTrack()));
  EXPECT_EQ(Model().showSubtitleTrack(), Model().closedCaptionTrack());
  EXPECT_EQ(Channel(), 12);
}

TEST_F(SubtitleCommandsTest, DisablingKeepsTheChannelAndAFileTrackShown) {
  SetSubtitleTracks({{0, "eng"}});
  auto enable = Zell::DCreate<FakeMenuItem>();
  // One command both enables and disables, and its title names what the next run will do.
  Command("cmd_enable_captions")->UpdateMenuItem(enable);
  EXPECT_EQ(TitleOf(enable), "Enable Closed Captions");

  // The first enabling picks CC1.
  EXPECT_EQ(Channel(), -1);
  Run("cmd_enable_captions");
  EXPECT_EQ(Channel(), 0);
  // The comma expression opens the menu before Entry searches it, as the caption entries exist
  // only after the refill.
  EXPECT_EQ(State("cmd_set_cc", (OpenMenu(), Entry("CEA-608 CC1"))), 1);
  Command("cmd_enable_captions")->UpdateMenuItem(enable);
  EXPECT_EQ(TitleOf(enable), "Disable Closed Captions");

  // Channel 11 differs from the 0 that a first enabling picks, so the later checks can tell a kept
  // channel from a reset one.
  Run("cmd_set_cc", Entry("CEA-708 Service 2"));
  EXPECT_EQ(Channel(), 11);
  // Holding the old track keeps it alive, so the new one cannot turn up at the same address and
  // spoil the comparison below.
  const auto first = Model().closedCaptionTrack();
  // The captions were the entry shown, so disabling them leaves nothing shown. It does not fall
  // back to the file's track.
  Run("cmd_enable_captions");
  EXPECT_FALSE(Model().closedCaptionTrack());
  EXPECT_FALSE(Model().showSubtitleTrack());
  EXPECT_EQ(Channel(), 11);
  Run("cmd_enable_captions");
  ASSERT_TRUE(Model().closedCaptionTrack());
  EXPECT_NE(Model().closedCaptionTrack(), first) << "a new caption track";
  EXPECT_EQ(Channel(), 11);

  // A file's track shown stays shown when the captions go.
  Run("cmd_use_2nd_subtitle", (OpenMenu(), Entry("movie.mkv (eng)")));
  const auto shown = Model().showSubtitleTrack();
  ASSERT_TRUE(shown);
  Run("cmd_enable_captions");
  EXPECT_FALSE(Model().closedCaptionTrack());
  EXPECT_EQ(Model().showSubtitleTrack(), shown);
  EXPECT_EQ(Titles(OpenMenu()), (std::vector<std::string>{"None", "---", "movie.mkv (eng)"}));
}

TEST_F(SubtitleCommandsTest, WithoutVideoNeitherMenuNorCaptionsAreOffered) {
  Asset().videoTrack = std::shared_ptr<MoxVideoTrack>();
  SetSubtitleTracks({{0, "eng"}});
  // The track is listed all the same, which pins the disabled menu on the missing video and not on
  // an empty list.
  ASSERT_FALSE(Model().subtitleTracks().empty());
  EXPECT_FALSE(Enabled("cmd_subtitle_menu"));
  EXPECT_FALSE(Enabled("cmd_enable_captions"));
  // Bound to a key, the caption command finds no video to take captions from.
  const auto shown = Model().showSubtitleTrack();
  // Run also expects the command to report success, although it changes neither the track shown
  // nor the channel.
  Run("cmd_closed_caption_menu");
  EXPECT_FALSE(Model().closedCaptionTrack());
  EXPECT_EQ(Model().showSubtitleTrack(), shown);
  EXPECT_EQ(Channel(), -1);
}

}  // namespace
}  // namespace tavrel::test
