/*
 * These tests check how the document builds its list of subtitle entries: captions first, then
 * copies of the asset's own tracks, then the tracks of added subtitle files, labelled by position.
 * The tests change the model or the asset and read the list back, mostly without asking for a
 * rebuild. They also follow the entry shown, which is compared by identity and so is lost when a
 * rebuild replaces its copy.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/object/DCreate.h"
#include "document/DocumentTestSupport.h"
#include "media/tracks/MoxClosedCaptionTrack.h"

namespace tavrel::test {
namespace {

using SubtitleTrackList = std::vector<std::shared_ptr<MoxSubtitleTrack>>;

std::shared_ptr<MoxSubtitleTrack> SubtitleTrack(const std::string& language) {
  auto track = Zell::DCreate<MoxSubtitleTrack>();
  track->language = language;
  return track;
}

// An added subtitle file is itself an asset, here one that holds a single subtitle track.
std::shared_ptr<MoxAsset> SubtitleFile(const std::string& language) {
  auto asset = Zell::DCreate<MoxAsset>();
  asset->subtitleTracks = SubtitleTrackList{SubtitleTrack(language)};
  return asset;
}

std::vector<std::string> Labels(const SubtitleTrackList& tracks) {
  std::vector<std::string> labels;
  for (const auto& track : tracks) labels.push_back(track->trackLabel());
  return labels;
}

// Indexes 0 to 25 give capitals, 26 to 51 small letters, 52 and 53 the two Greek letters. Beyond
// these, and below zero, the label is a star. Index 51 is 26 + 25, hence "z".
TEST(SubtitleTrackLabelTest, LettersThenGreekThenStar) {
  const std::vector<std::pair<int, std::string>> cases = {{0, "A"},  {25, "Z"}, {26, "a"},   {51, "z"}, {52, "α"},
                                                          {53, "β"}, {54, "*"}, {1000, "*"}, {-1, "*"}};
  for (const auto& [index, label] : cases) EXPECT_EQ(SDocument::SubtitleTrackLabel(index), label) << index;
}

class SubtitleListTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    // Only the asset is changed here. The list takes these tracks in when a test next makes the
    // document rebuild it.
    Asset().subtitleTracks = fileTracks;
  }

  SubtitleTrackList Entries() { return Model().subtitleTracks(); }

  SubtitleTrackList fileTracks{SubtitleTrack("eng"), SubtitleTrack("fra")};
  // The caption track stays unknown to the document until a test puts it in the model.
  std::shared_ptr<MoxClosedCaptionTrack> captions = Zell::DCreate<MoxClosedCaptionTrack>();
};

TEST_F(SubtitleListTest, CaptionEntryComesFirstWithItsChannel) {
  Model().closedCaptionTrack = captions;
  Model().closedCaptionChannel = 2;
  const SubtitleTrackList entries = Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], captions);
  // The model's channel has been handed on to the track itself.
  EXPECT_EQ(captions->channel(), 2);
  // Labels count every entry, so the captions take "A" and push the file's first track to "B".
  EXPECT_EQ(Labels(entries), (std::vector<std::string>{"A", "B", "C"}));
  // The file's entries are copies, in the file's order.
  EXPECT_NE(entries[1], fileTracks[0]);
  EXPECT_EQ(entries[1]->language(), "eng");
  EXPECT_EQ(entries[2]->language(), "fra");
  EXPECT_EQ(fileTracks[0]->trackLabel(), "") << "the asset's own track is not labelled";
}

TEST_F(SubtitleListTest, NoCaptionChannelListsNoCaptionEntry) {
  Model().closedCaptionTrack = captions;
  // Setting a real channel first makes the -1 a change that has to withdraw the entry, while the
  // caption track itself stays in the model.
  Model().closedCaptionChannel = 3;
  Model().closedCaptionChannel = -1;
  const SubtitleTrackList entries = Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]->language(), "eng");
  EXPECT_EQ(Labels(entries), (std::vector<std::string>{"A", "B"}));
}

TEST_F(SubtitleListTest, AddedFilesFollowTheMediaAndGetTheFirstEntryShown) {
  // The first entry is shown only if nothing was shown before, so the test makes sure of that.
  ASSERT_FALSE(Model().showSubtitleTrack());
  Model().secondarySubtitles = std::vector<std::shared_ptr<MoxAsset>>{SubtitleFile("deu"), SubtitleFile("ita")};
  const SubtitleTrackList entries = Entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[2]->language(), "deu");
  EXPECT_EQ(entries[3]->language(), "ita");
  EXPECT_EQ(Labels(entries), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(Model().showSubtitleTrack(), entries[0]) << "nothing was shown";
}

TEST_F(SubtitleListTest, AddingAFileHidesAShownFileTrack) {
  // The list must be filled before its second entry can be picked.
  document->UpdateSecondarySubtitles();
  Model().showSubtitleTrack = Entries()[1];
  // The rebuild makes new copies, so the pointer shown matches no entry. The result is nothing
  // shown, not a jump to the first entry.
  Model().secondarySubtitles = std::vector<std::shared_ptr<MoxAsset>>{SubtitleFile("deu")};
  EXPECT_EQ(Entries().size(), 3u);
  EXPECT_FALSE(Model().showSubtitleTrack()) << "the shown copy is no longer listed";
}

TEST_F(SubtitleListTest, AddingAFileKeepsTheShownCaptionEntry) {
  Model().closedCaptionTrack = captions;
  Model().closedCaptionChannel = 0;
  // The caption entry is the model's own track and not a copy, so it is still listed after a
  // rebuild and stays shown.
  Model().showSubtitleTrack = captions;
  Model().secondarySubtitles = std::vector<std::shared_ptr<MoxAsset>>{SubtitleFile("deu")};
  EXPECT_EQ(Entries().size(), 4u);
  EXPECT_EQ(Model().showSubtitleTrack(), captions);
}

TEST_F(SubtitleListTest, ListWithoutAnAssetHoldsTheAddedFilesOnly) {
  // Without an asset the two file tracks drop out, and the added file's track moves up to label
  // "A".
  presentation->asset = std::shared_ptr<MoxAsset>();
  Model().secondarySubtitles = std::vector<std::shared_ptr<MoxAsset>>{SubtitleFile("deu")};
  const SubtitleTrackList entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->language(), "deu");
  EXPECT_EQ(entries[0]->trackLabel(), "A");
}

TEST_F(SubtitleListTest, EntriesBeyondTheLabelsAreStarred) {
  SubtitleTrackList many;
  // There are 54 distinct labels, so 60 tracks leave the last six, indexes 54 to 59, with stars.
  for (int i = 0; i < 60; ++i) many.push_back(SubtitleTrack("eng"));
  Asset().subtitleTracks = many;
  // Here the rebuild is asked for directly, after the asset's tracks were replaced.
  document->RebuildSubtitleTracks();
  const std::vector<std::string> labels = Labels(Entries());
  ASSERT_EQ(labels.size(), 60u);
  EXPECT_EQ(labels[53], "β");
  for (size_t i = 54; i < labels.size(); ++i) EXPECT_EQ(labels[i], "*") << i;
}

}  // namespace
}  // namespace tavrel::test
