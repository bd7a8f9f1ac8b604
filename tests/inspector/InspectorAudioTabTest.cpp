// The audio tab's track commands and pop-ups over a real document's presentation, with tracks made
// by hand where the case needs a count or a layout the fixtures do not have: the order of the
// tracks, joining and splitting, the track limit, the PCM pop-ups and the rules of edit mode.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "InspectorTabsSupport.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxAudioTrack.h"
#include "support/LogCapture.h"

namespace {

using Quillmarsh::Mox::FourCC;
using Tracks = std::vector<std::shared_ptr<MoxAudioTrack>>;
using Mode = SPresentation::ExportModes;

// A track whose channels carry the labels, each fed by its own channel of the source track number.
std::shared_ptr<MoxAudioTrack> HandTrack(int sourceTrack, const std::vector<MoxAudioLabel>& labels,
                                         std::uint32_t format = FourCC("sowt")) {
  auto track = Zell::DCreate<MoxAudioTrack>();
  std::vector<std::shared_ptr<MoxAudioChannel>> channels;
  for (size_t i = 0; i < labels.size(); ++i) {
    auto source = Zell::DCreate<MoxChannelSource>();
    source->track = sourceTrack;
    // Channel numbers count from 1, so index 0 becomes channel 1, both in the source and in the
    // track.
    source->channel = std::int32_t(i + 1);
    auto channel = Zell::DCreate<MoxAudioChannel>();
    channel->channel = std::int32_t(i + 1);
    channel->label = labels[i];
    channel->sources = {source};
    channels.push_back(channel);
  }
  track->channels = channels;
  track->format = static_cast<MoxAudioFormat>(format);
  return track;
}

const std::vector<MoxAudioLabel> kStereo = {MoxAudioLabel::Left, MoxAudioLabel::Right};
// The order matters: the splitting test expects part i to carry label i of this list.
const std::vector<MoxAudioLabel> kSurround = {MoxAudioLabel::Left, MoxAudioLabel::Right,    MoxAudioLabel::Center,
                                              MoxAudioLabel::LFE,  MoxAudioLabel::LeftBack, MoxAudioLabel::RightBack};

// Opens a real document and an inspector over it, and works on the inspector's presentation. The
// tests act through commands found by name, then look at the presentation's tracks, the views or
// the alerts.
class InspectorAudioTabTest : public testing::Test {
 protected:
  // The application comes first, then the shown document, then the inspector that takes its
  // presentation from it. The closing assertion is fatal, so a test body does not run on a null
  // presentation.
  void SetUp() override {
    tavrel::test::InspectorApplication();
    document_ = tavrel::test::OpenShownDocument("quicktime.mov");
    inspector_ = tavrel::test::AnsweringInspector(tavrel::test::TabsTemplate(), window_);
    presentation_ = inspector_->presentation_();
    ASSERT_NE(presentation_, nullptr);
  }
  // This runs even when SetUp failed, so the inspector may be null. It is closed before the
  // documents it shows.
  void TearDown() override {
    if (inspector_) inspector_->TryToClose();
    tavrel::test::CloseAllDocuments();
  }

  // False means that the command was not found or that Execute itself returned false. CanExecute
  // is not asked here; tests that care about the enabled state use Enabled.
  bool Perform(const std::string& name) {
    auto command = inspector_->FindCommand(name);
    return command && command->Execute(nullptr);
  }
  // A name without a command counts as disabled.
  bool Enabled(const std::string& name) {
    auto command = inspector_->FindCommand(name);
    return command && command->CanExecute();
  }
  // The presentation holds the tracks, and these are selected in this order.
  void Hold(const Tracks& tracks, const Tracks& selected) {
    // The tracks go in before the selection, so that what is selected is already held. Clearing
    // first leaves exactly the given tracks selected, and adding them one by one fixes the
    // selection order that joining depends on.
    presentation_->audioTracks = tracks;
    presentation_->audioTrackController()->ClearSelection();
    for (const auto& track : selected) presentation_->audioTrackController()->AddToSelection(track);
  }
  Tracks Held() { return presentation_->audioTracks(); }

  std::shared_ptr<SDocument> document_;
  std::shared_ptr<tavrel::test::AnsweringWindow> window_;
  std::shared_ptr<SInspectorController> inspector_;
  std::shared_ptr<SPresentation> presentation_;
  // The tracks are fed by source tracks 0 to 3. They are built with the fixture, before SetUp
  // runs, and are compared by pointer, so a test sees which track went where and not just an equal
  // one.
  Tracks abcd_ = {HandTrack(0, kStereo), HandTrack(1, kStereo), HandTrack(2, kStereo), HandTrack(3, kStereo)};
  // These are references into the elements of abcd_, so they must be declared after it, and
  // resizing abcd_ would leave them dangling.
  std::shared_ptr<MoxAudioTrack>&a_ = abcd_[0], &b_ = abcd_[1], &c_ = abcd_[2], &d_ = abcd_[3];
};

// Positions stand for the tracks A to D. With B and C selected and direction -1, the expected
// order {1, 2, 0, 3} reads B, C, A, D: A has dropped behind the block.
struct MoveCase {
  const char* name;
  std::vector<int> selected;  // by position in A, B, C, D, in selection order
  int direction;              // -1 up, +1 down
  std::vector<int> expected;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

// The test base comes from the fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test.
class TrackMoves : public InspectorAudioTabTest, public testing::WithParamInterface<MoveCase> {};

// Each selected track changes places with the nearest unselected one; a run of selected tracks
// moves as a block, and a run at the edge stays where it is, in its order.
TEST_P(TrackMoves, SwapTheSelectionWithItsNeighbour) {
  const MoveCase& c = GetParam();
  Tracks selected;
  for (int i : c.selected) selected.push_back(abcd_[size_t(i)]);
  Hold(abcd_, selected);
  const char* command =
      c.direction < 0 ? SInspectorController::kAudioMoveUpCommand : SInspectorController::kAudioMoveDownCommand;
  // The command must report success in the edge cases too, where nothing changes places.
  ASSERT_TRUE(Perform(command));
  Tracks expected;
  for (int i : c.expected) expected.push_back(abcd_[size_t(i)]);
  EXPECT_EQ(Held(), expected);
  // The moved tracks stay selected for the next move.
  EXPECT_EQ(presentation_->audioTrackController()->selection().size(), selected.size());
}

// In EdgeRunAndAnotherUp, A and B are already at the top and stay, while D passes C, giving A, B,
// D, C. In ApartUp, B passes A and D passes C, giving B, A, D, C. The names become part of the
// test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(InspectorAudioTab, TrackMoves,
                         testing::Values(MoveCase{"RunUp", {1, 2}, -1, {1, 2, 0, 3}},
                                         MoveCase{"RunDown", {1, 2}, +1, {0, 3, 1, 2}},
                                         MoveCase{"EdgeRunUpStays", {1, 0}, -1, {0, 1, 2, 3}},
                                         MoveCase{"EdgeRunDownStays", {2, 3}, +1, {0, 1, 2, 3}},
                                         MoveCase{"EdgeRunAndAnotherUp", {0, 1, 3}, -1, {0, 1, 3, 2}},
                                         MoveCase{"ApartUp", {1, 3}, -1, {1, 0, 3, 2}}),
                         [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(InspectorAudioTabTest, MovingUpIsEnabledOnlyWhenTheFirstSelectedTrackIsNotFirst) {
  // With A and C selected, moving up is off although C could still pass B, because A is already
  // first. Moving down is on because C is not last.
  Hold(abcd_, {a_, c_});
  EXPECT_FALSE(Enabled(SInspectorController::kAudioMoveUpCommand));
  EXPECT_TRUE(Enabled(SInspectorController::kAudioMoveDownCommand));
  Hold(abcd_, {d_});
  EXPECT_TRUE(Enabled(SInspectorController::kAudioMoveUpCommand));
  EXPECT_FALSE(Enabled(SInspectorController::kAudioMoveDownCommand));
}

TEST_F(InspectorAudioTabTest, JoiningMakesOneFloatTrackOfTheSelectedChannelsInSelectionOrderAtTheEnd) {
  // The source track numbers 7, 8 and 9 differ, so each joined channel can be traced back to the
  // track it came from.
  auto mono = HandTrack(7, {MoxAudioLabel::Center});
  auto stereo = HandTrack(8, kStereo);
  auto other = HandTrack(9, kStereo);
  presentation_->audioExportMode = Mode::Transcode;
  // The stereo track is selected before the mono one although it stands after it in the list, so
  // the result tells selection order from list order.
  Hold({mono, stereo, other}, {stereo, mono});
  ASSERT_TRUE(Enabled(SInspectorController::kAudioJoinCommand));
  ASSERT_TRUE(Perform(SInspectorController::kAudioJoinCommand));
  const Tracks held = Held();
  ASSERT_EQ(held.size(), 2u);
  // Both joined tracks are gone from the list, which moves the unselected one to the front and
  // puts the new track last.
  EXPECT_EQ(held[0], other);
  const auto joined = held[1];
  // This is fl32 with the bytes in little-endian order, the code the pop-up test gets by choosing
  // "fl32" and then "L".
  EXPECT_EQ(static_cast<std::uint32_t>(joined->format()), FourCC("23lf"));
  EXPECT_EQ(joined->channelCount(), 3);
  const auto channels = joined->channels();
  ASSERT_EQ(channels.size(), 3u);
  // Pairs of source track and source channel. The joined channels are numbered afresh from 1 to 3,
  // while their sources keep the old numbers: the third output is still fed by channel 1 of track
  // 7.
  const std::vector<std::pair<int, int>> fed = {{8, 1}, {8, 2}, {7, 1}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(channels[i]->channel(), int(i + 1));
    ASSERT_EQ(channels[i]->sources().size(), 1u);
    EXPECT_EQ(channels[i]->sources()[0]->track(), fed[i].first) << i;
    EXPECT_EQ(channels[i]->sources()[0]->channel(), fed[i].second) << i;
  }
  // The label travels with the channel, so the mono track's Center stays a Center in third place.
  EXPECT_EQ(channels[2]->label(), MoxAudioLabel::Center);
}

TEST_F(InspectorAudioTabTest, JoiningAndSplittingWaitForTranscodedAudio) {
  // Two stereo tracks are enough for both commands, so the export mode is the only thing that
  // changes between the two pairs of checks.
  Hold(abcd_, {a_, b_});
  EXPECT_FALSE(Enabled(SInspectorController::kAudioJoinCommand));
  EXPECT_FALSE(Enabled(SInspectorController::kAudioSplitCommand));
  presentation_->audioExportMode = Mode::Transcode;
  EXPECT_TRUE(Enabled(SInspectorController::kAudioJoinCommand));
  EXPECT_TRUE(Enabled(SInspectorController::kAudioSplitCommand));
}

TEST_F(InspectorAudioTabTest, SplittingGivesOneTrackPerChannelInItsPlace) {
  auto surround = HandTrack(5, kSurround);
  presentation_->audioExportMode = Mode::Transcode;
  Hold({a_, surround, b_}, {surround});
  ASSERT_TRUE(Perform(SInspectorController::kAudioSplitCommand));
  const Tracks held = Held();
  // Three tracks less the split one plus its six channels make eight.
  ASSERT_EQ(held.size(), 8u);
  EXPECT_EQ(held.front(), a_);
  EXPECT_EQ(held.back(), b_);
  // The parts fill positions 1 to 6, between the two tracks that were not split.
  for (size_t i = 0; i < 6; ++i) {
    const auto& part = held[i + 1];
    EXPECT_EQ(static_cast<std::uint32_t>(part->format()), FourCC("23lf"));
    ASSERT_EQ(part->channels().size(), 1u);
    const auto channel = part->channels()[0];
    // Alone in its track, each channel becomes number 1, while its source keeps the original
    // number. The last part, RightBack, is channel 1 fed by source channel 6.
    EXPECT_EQ(channel->channel(), 1);
    EXPECT_EQ(channel->label(), kSurround[i]) << i;
    ASSERT_EQ(channel->sources().size(), 1u);
    EXPECT_EQ(channel->sources()[0]->channel(), int(i + 1));
    // A copy: the split track's own channel is not shared.
    EXPECT_NE(channel, surround->channels()[i]);
  }
  EXPECT_TRUE(window_->alerts.empty());
}

TEST_F(InspectorAudioTabTest, AtTheLimitAddingATrackAlertsAndAddsNothing) {
  Tracks full;
  // Fills the list to exactly the limit, so that one more track is too many.
  for (int i = 0; i < MoxAsset::kMaxAudioTracks; ++i) full.push_back(HandTrack(i, kStereo));
  Hold(full, {});
  // The capture has to exist before the command runs, because the alert is looked for in the log.
  tavrel::test::LogCapture log;
  // The command returns true even though it adds nothing, so the refusal shows only in the track
  // count and the alert.
  ASSERT_TRUE(Perform(SInspectorController::kAddAudioTrackCommand));
  EXPECT_EQ(Held().size(), 28u);
  EXPECT_TRUE(
      log.Contains("Alert: Audio Track Limit Reached: The maximum number of audio tracks allowed is 28. "
                   "You must remove an audio track before you can add another."))
      << log.Text();
}

TEST_F(InspectorAudioTabTest, BelowTheLimitAddingATrackTakesEveryChannelOfTheFile) {
  ASSERT_TRUE(Perform(SInspectorController::kAddAudioTrackCommand));
  const Tracks held = Held();
  ASSERT_EQ(held.size(), 3u);  // the file's two stereo tracks, and the new one of their four channels
  const auto added = held.back();
  EXPECT_EQ(static_cast<std::uint32_t>(added->format()), FourCC("23lf"));
  ASSERT_EQ(added->channels().size(), 4u);
  // The new track takes the file's channels in file order. Index 2 is the first channel of the
  // second track, whose number is 1 because tracks count from 0, and the output numbers run on to
  // 4 across both tracks.
  EXPECT_EQ(added->channels()[2]->sources()[0]->track(), 1);
  EXPECT_EQ(added->channels()[3]->channel(), 4);
}

TEST_F(InspectorAudioTabTest, ASplitPastTheLimitIsRefusedWholeWithOneAlert) {
  Tracks tracks;
  // Three short of the limit gives 25 tracks, and the two below make 27.
  for (int i = 0; i < MoxAsset::kMaxAudioTracks - 3; ++i) tracks.push_back(HandTrack(i, kStereo));
  auto first = HandTrack(30, kSurround), second = HandTrack(31, kStereo);
  tracks.push_back(first);
  tracks.push_back(second);
  presentation_->audioExportMode = Mode::Transcode;
  Hold(tracks, {first, second});
  ASSERT_EQ(Held().size(), 27u);
  tavrel::test::LogCapture log;
  ASSERT_TRUE(Perform(SInspectorController::kAudioSplitCommand));
  // Neither track is split, although the stereo one alone would fit: the limit is checked for the
  // whole selection before the list is changed.
  EXPECT_EQ(Held(), tracks);
  // Counting lines shows that the selection gets one alert, not one for each track in it.
  size_t alerts = 0;
  for (const auto& line : log.Lines())
    if (line.find("Alert: Audio Track Limit Reached: The maximum number of audio tracks allowed is 28. Remove an "
                  "existing audio track and try again.") != std::string::npos)
      ++alerts;
  EXPECT_EQ(alerts, 1u) << log.Text();
  // 27 tracks less the two plus their eight channels would be 33; the stereo one alone gives 28.
  presentation_->audioTrackController()->ClearSelection();
  presentation_->audioTrackController()->AddToSelection(second);
  ASSERT_TRUE(Perform(SInspectorController::kAudioSplitCommand));
  // 27 less the stereo track plus its two channels is 28, and reaching the limit exactly is
  // allowed.
  EXPECT_EQ(Held().size(), 28u);
}

TEST_F(InspectorAudioTabTest, ThePcmPopupsShowTheFormatAndWriteTheChoice) {
  auto formatPopup = inspector_->lpcmFormatPopup_();
  auto endianPopup = inspector_->lpcmEndianPopup_();
  auto little16 = HandTrack(0, kStereo, FourCC("sowt"));
  auto float32 = HandTrack(1, kStereo, FourCC("fl32"));
  Hold({little16, float32}, {little16});
  // The one code is shown in two parts: "sowt" is 16-bit integer in the format pop-up and
  // little-endian in the other.
  EXPECT_EQ(formatPopup->value_(), "in16");
  EXPECT_EQ(endianPopup->value_(), "L");
  EXPECT_EQ(static_cast<std::uint32_t>(little16->format()), FourCC("sowt"));  // showing writes nothing

  // Changing only the byte order turns "sowt" into "twos", which is still 16-bit integer.
  endianPopup->SelectItemWithTitle("B");
  EXPECT_EQ(static_cast<std::uint32_t>(little16->format()), FourCC("twos"));
  formatPopup->SelectItemWithTitle("fl32");
  endianPopup->SelectItemWithTitle("L");
  EXPECT_EQ(static_cast<std::uint32_t>(little16->format()), FourCC("23lf"));
  // This track is held but not selected, so the choices above must not reach it.
  EXPECT_EQ(static_cast<std::uint32_t>(float32->format()), FourCC("fl32"));

  // Two tracks of different formats: nothing shown, nothing written.
  presentation_->audioTrackController()->AddToSelection(float32);
  // Both tracks are now 32-bit float and differ only in byte order, yet the format pop-up goes
  // empty as well: the whole codes are compared, not their parts.
  EXPECT_EQ(formatPopup->selectedObject_(), nullptr);
  EXPECT_EQ(endianPopup->selectedObject_(), nullptr);
  EXPECT_EQ(static_cast<std::uint32_t>(little16->format()), FourCC("23lf"));
  EXPECT_EQ(static_cast<std::uint32_t>(float32->format()), FourCC("fl32"));
}

TEST_F(InspectorAudioTabTest, EditingTranscodedAudioMakesCompressedTracksSixteenBit) {
  auto compressed = presentation_->audioTracks().front();
  // The conversion can only be seen if the file's first track starts out compressed.
  ASSERT_FALSE(compressed->isFormatLPCM());
  auto pcm24 = HandTrack(0, kStereo, FourCC("in24"));
  document_->editMode = SInspectorController::kEditMode;
  // Edit mode has its own presentation, so it is fetched again after the switch; presentation_
  // still points to the one from SetUp.
  auto edited = inspector_->presentation_();
  edited->audioTracks = {edited->audioTracks().front(), pcm24};
  // The mode is set last, when the compressed and the PCM track are both in the list. The change
  // converts the compressed one to 16-bit "twos" and leaves the 24-bit PCM track alone.
  edited->audioExportMode = Mode::Transcode;
  EXPECT_EQ(static_cast<std::uint32_t>(edited->audioTracks().front()->format()), FourCC("twos"));
  EXPECT_EQ(static_cast<std::uint32_t>(pcm24->format()), FourCC("in24"));
}

TEST_F(InspectorAudioTabTest, TheDetailsShowForASelection) {
  auto details = Zell::DCast<Zell::DBaseView>(inspector_->FindViewByName("AudioDetails"));
  auto none = Zell::DCast<Zell::DBaseView>(inspector_->FindViewByName("AudioDetailsNoSelection"));
  EXPECT_FALSE(details->visible_());
  EXPECT_TRUE(none->visible_());
  // Selecting a track is enough to swap the two views; no command is needed.
  presentation_->audioTrackController()->AddToSelection(presentation_->audioTracks().front());
  EXPECT_TRUE(details->visible_());
  EXPECT_FALSE(none->visible_());
}

TEST_F(InspectorAudioTabTest, CancellingTheRevertKeepsTheTracksAndShowsTheSingleSourceDisplay) {
  Hold(abcd_, {});
  auto mix = Zell::DCast<Zell::DBaseView>(inspector_->FindViewByName("MixSourceChannelDisplay"));
  // Shown by hand, so that finding it hidden afterwards can only come from the revert command.
  mix->visible_ = true;
  window_->answer = "Cancel";
  // Cancelling still counts as a successful run, so the kept tracks below are what shows that
  // nothing was reverted.
  ASSERT_TRUE(Perform(SInspectorController::kAudioRevertCommand));
  ASSERT_EQ(window_->alerts.size(), 1u);
  EXPECT_EQ(window_->alerts[0].message, "Are you sure you want to revert the audio settings to their original values?");
  EXPECT_EQ(Held(), abcd_);
  EXPECT_FALSE(mix->visible_());
  window_->answer = "Revert";
  ASSERT_TRUE(Perform(SInspectorController::kAudioRevertCommand));
  EXPECT_EQ(Held().size(), 2u);  // the file's own two tracks again
}

}  // namespace
