// The inspect and edit variants of the inspector's tabs, over a real document: the read-only flags,
// the named views shown in each mode, the ProRes compressor of a transcode, the mode labels and the
// toggle, and what a missing view changes (only its log line).

#include "inspector/controller/SInspectorController.h"

#include <gtest/gtest.h>

#include <QTest>

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "InspectorTestSupport.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxProResCompressor.h"
#include "media/tracks/MoxVideoTrack.h"
#include "support/LogCapture.h"
#include "views/controls/DStaticText.h"
#include "views/controls/DSysText.h"

namespace {

using Mode = SPresentation::ExportModes;

// A mode that is neither of the inspector's own two, to see what its two-way labels and toggle
// make of a third value.
constexpr std::uint32_t kPreviewMode = Quillmarsh::Mox::FourCC("prev");

// A named view and whether it shows in inspect mode and in edit mode with the video and the audio
// transcoded; passing either through changes the rows marked.
struct Variant {
  const char* name;
  bool inspect;
  bool edit;
};
// The two flags of each row are opposite, so a view that a mode change leaves untouched fails in
// one of the two modes. The names also feed the expected lookups of the test without named views:
// a new row whose view the controller holds itself must be added to the exceptions there too.
const std::vector<Variant> kVariants = {
    {"VideoMetaDataHeader", true, false},
    {"VideoMetadataOwner", true, false},
    {"ColorSpaceDisplayInspect", true, false},
    {"ColorSpacePopupEdit", false, true},
    {"SubtitleLanguageInspect", true, false},
    {"SubtitleLanguageEdit", false, true},
    {"ContainerTypeDisplay", true, false},
    {"ContainerTypePopup", false, true},
    {"ContainerMetadataAddButton", false, true},
    {"ContainerMetadataRemoveButton", false, true},
    {"TrimContainer", false, true},
    {"AudioTabHeaderEditOptions", false, true},
    {"StaticProgramString", true, false},
    {"SamplerateDisplayInspect", true, false},
    {"SampleratePopupEdit", false, true},
    {"AudioTrackLanguageInspect", true, false},
    {"AudioTrackLanguageEdit", false, true},
    {"AudioFormatDisclosureButton", false, true},
    {"VideoTabHeaderTitle", true, false},
    {"AudioTabHeaderTitle", true, false},
    {"VideoPassthruFormat", true, false},
    {"VideoTranscodeFormat", false, true},
    {"VideoModePopup", false, true},
    {"AudioModePopup", false, true},
    {"ProgramPopup", false, true},
};

// The window controller's lines among those of the document and its player.
std::vector<std::string> LookupLines(const tavrel::test::LogCapture& log) {
  std::vector<std::string> lines;
  // Searching backwards from position 0 can match only at the start of the line, so this is a
  // prefix test.
  for (const auto& line : log.Lines())
    if (line.rfind("DWindowController::", 0) == 0) lines.push_back(line);
  return lines;
}

class InspectorModesTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::InspectorApplication();
    // The document is open before any inspector exists, so that a test's inspector finds it as its
    // current document; Attach checks that it did.
    document_ = tavrel::test::OpenShownDocument("quicktime.mov");
  }
  void TearDown() override {
    // The inspector goes before the documents it shows. It is null when a test stopped before
    // making one.
    if (inspector_) inspector_->TryToClose();
    tavrel::test::CloseAllDocuments();
  }

  void Attach(const std::string& leaveOut = {}) {
    // Assigning here drops the fixture's hold on an earlier inspector, so a test that attaches
    // twice closes the first one itself beforehand.
    inspector_ = tavrel::test::AttachedInspector(tavrel::test::NamedViewsTemplate(leaveOut));
    ASSERT_EQ(inspector_->CurrentDocument(), document_);
  }
  // Edit mode with both export modes; the edit presentation is the one shown then.
  void Edit(Mode video, Mode audio) {
    // The mode comes first because the presentation is read after it: the export modes must be set
    // on the object the inspector shows in edit mode, which the assertion below confirms.
    // ASSERT_EQ returns from the function it stands in, so this helper has to return void.
    document_->editMode = SInspectorController::kEditMode;
    auto presentation = document_->presentation();
    ASSERT_EQ(inspector_->presentation_(), presentation);
    presentation->videoExportMode = video;
    presentation->audioExportMode = audio;
  }
  std::shared_ptr<Zell::DBaseView> View(const std::string& name) {
    // Null both when no view has the name and when the found object is not a view, so callers test
    // the result.
    return Zell::DCast<Zell::DBaseView>(inspector_->FindViewByName(name));
  }
  bool Visible(const std::string& name) {
    auto view = View(name);
    // A missing view fails the test under its name and then reads as hidden; without this check,
    // an expectation that a view is hidden would pass for one that does not exist.
    EXPECT_NE(view, nullptr) << name;
    return view && view->visible_();
  }
  // Every named view's visibility and enabled state.
  std::map<std::string, std::pair<bool, bool>> States() {
    std::map<std::string, std::pair<bool, bool>> states;
    // Views that are not found get no entry, which lets a test compare the map with one that has a
    // name erased. The enabled half is a constant true here; only the add button's is read from
    // the view.
    for (const Variant& variant : kVariants)
      if (auto view = View(variant.name)) states[variant.name] = {view->visible_(), true};
    if (auto button = View(SInspectorController::kAddAudioTrackButton))
      states[SInspectorController::kAddAudioTrackButton] = {button->visible_(), button->AsBoolForKeyPath("Enabled")};
    return states;
  }
  Zell::DColor InspectLabelColor() { return inspector_->switchButtonInspectLabel_()->fontColor_(); }
  Zell::DColor EditLabelColor() { return inspector_->switchButtonEditLabel_()->fontColor_(); }

  std::shared_ptr<SDocument> document_;
  // Null until the test makes one, through Attach or directly.
  std::shared_ptr<SInspectorController> inspector_;
};

TEST_F(InspectorModesTest, EachModeShowsItsVariantOfEveryNamedView) {
  Attach();
  for (const Variant& variant : kVariants) EXPECT_EQ(Visible(variant.name), variant.inspect) << variant.name;
  EXPECT_TRUE(inspector_->videoInspectActive_());
  EXPECT_FALSE(inspector_->channelSourcesChangable_());
  EXPECT_TRUE(inspector_->channelSourcesLocked_());

  Edit(Mode::Transcode, Mode::Transcode);
  for (const Variant& variant : kVariants) EXPECT_EQ(Visible(variant.name), variant.edit) << variant.name;
  EXPECT_FALSE(inspector_->videoInspectActive_());
  EXPECT_TRUE(inspector_->videoTranscodeActive_());
  EXPECT_FALSE(inspector_->videoPassthruActive_());
  EXPECT_TRUE(View(SInspectorController::kAddAudioTrackButton)->AsBoolForKeyPath("Enabled"));
  EXPECT_TRUE(inspector_->channelSourcesChangable_());
  EXPECT_FALSE(inspector_->channelSourcesLocked_());

  // The export modes are not set back to anything first, so the return to the inspect column must
  // come from the edit mode alone.
  document_->editMode = SInspectorController::kInspectMode;
  for (const Variant& variant : kVariants) EXPECT_EQ(Visible(variant.name), variant.inspect) << variant.name;
}

TEST_F(InspectorModesTest, PassedThroughVideoShowsItsFormatAndClosesTheCompressor) {
  Attach();
  Edit(Mode::Transcode, Mode::Transcode);
  auto disclosure = inspector_->videoCompressorDisclosure_();
  ASSERT_NE(disclosure, nullptr);
  // Opened by hand first, so that the closed state checked below can only come from the switch to
  // passthrough.
  disclosure->value_ = true;  // the user opened the compressor's settings
  inspector_->presentation_()->videoExportMode = Mode::Passthrough;
  EXPECT_TRUE(inspector_->videoPassthruActive_());
  EXPECT_FALSE(inspector_->videoTranscodeActive_());
  // Passthrough is a state of its own: it shows the same format text as inspect mode, yet the
  // inspect flag stays off.
  EXPECT_FALSE(inspector_->videoInspectActive_());
  EXPECT_TRUE(Visible("VideoPassthruFormat"));
  EXPECT_FALSE(Visible("VideoTranscodeFormat"));
  EXPECT_FALSE(disclosure->value_());
  // The table has these two hidden in edit mode, but that column assumes a transcode; with the
  // video passed through they show as they do in inspect mode.
  EXPECT_TRUE(Visible("VideoMetadataOwner"));
  EXPECT_TRUE(Visible("VideoMetaDataHeader"));
}

TEST_F(InspectorModesTest, ATranscodeGetsAProResCompressorForItsTrackOnce) {
  Attach();
  // The track is taken from the edit presentation before the mode changes, so the checks below
  // follow one and the same track throughout.
  auto track = document_->editPresentation()->asset()->videoTrack();
  ASSERT_NE(track, nullptr);
  // Passthrough first, to show that entering edit mode does not by itself make a compressor.
  Edit(Mode::Passthrough, Mode::Passthrough);
  EXPECT_EQ(track->compressor(), nullptr);
  inspector_->presentation_()->videoExportMode = Mode::Transcode;
  // The cast gives null for no compressor as well as for one of another type, so the next
  // assertion covers both.
  auto compressor = std::dynamic_pointer_cast<MoxProResCompressor>(track->compressor());
  ASSERT_NE(compressor, nullptr);
  EXPECT_EQ(compressor->track(), track);
  EXPECT_EQ(compressor->format(), MoxProResCompressor::kInitialFormat);
  // Later passes keep the one made.
  inspector_->presentation_()->audioExportMode = Mode::Transcode;
  EXPECT_EQ(track->compressor(), compressor);
}

TEST_F(InspectorModesTest, PassedThroughAudioLocksTheChannelsAndTheAddButton) {
  Attach();
  // The video stays transcoded, so the inspect variants expected below can come only from the
  // audio's mode.
  Edit(Mode::Transcode, Mode::Passthrough);
  EXPECT_FALSE(View(SInspectorController::kAddAudioTrackButton)->AsBoolForKeyPath("Enabled"));
  EXPECT_FALSE(inspector_->channelSourcesChangable_());
  EXPECT_TRUE(inspector_->channelSourcesLocked_());
  EXPECT_TRUE(Visible("StaticProgramString"));
  EXPECT_TRUE(Visible("SamplerateDisplayInspect"));
  EXPECT_FALSE(Visible("SampleratePopupEdit"));
  EXPECT_FALSE(Visible("ProgramPopup"));
  EXPECT_FALSE(Visible("AudioFormatDisclosureButton"));
  EXPECT_TRUE(Visible("AudioTrackLanguageEdit"));  // the language follows the edit mode alone
}

TEST_F(InspectorModesTest, TheLabelsAndTheToggleShowTheModeAndTheLabelsChangeIt) {
  Attach();
  EXPECT_EQ(InspectLabelColor(), SInspectorController::kHighlightColor);
  EXPECT_EQ(EditLabelColor(), SInspectorController::kDimColor);
  EXPECT_FALSE(inspector_->editModeToggle_()->value_());

  document_->editMode = SInspectorController::kEditMode;  // as the player's own command does
  // The colours are written out as numbers here, while the inspect case above uses the named
  // constants. Together they tie the constants to their values: dim is the 0.35 grey and highlight
  // is the blue.
  EXPECT_EQ(InspectLabelColor(), (Zell::DColor{0.35, 0.35, 0.35, 1.0}));
  EXPECT_EQ(EditLabelColor(), (Zell::DColor{0.18, 0.58, 0.95, 1.0}));
  EXPECT_TRUE(inspector_->editModeToggle_()->value_());

  // A click on the inspect label returns to inspect mode; a second click changes nothing.
  auto inspectLabel = inspector_->switchButtonInspectLabel_();
  // The click goes to the label's widget, so the whole path from the mouse event to the document's
  // mode is tested.
  QTest::mouseClick(inspectLabel->Widget(), Qt::LeftButton);
  EXPECT_EQ(document_->editMode(), SInspectorController::kInspectMode);
  EXPECT_FALSE(inspector_->editModeToggle_()->value_());
  QTest::mouseClick(inspectLabel->Widget(), Qt::LeftButton);
  EXPECT_EQ(document_->editMode(), SInspectorController::kInspectMode);

  QTest::mouseClick(inspector_->switchButtonEditLabel_()->Widget(), Qt::LeftButton);
  EXPECT_EQ(document_->editMode(), SInspectorController::kEditMode);

  // The toggle, as a click flips it.
  inspector_->editModeToggle_()->ButtonClicked();
  EXPECT_EQ(document_->editMode(), SInspectorController::kInspectMode);
  inspector_->editModeToggle_()->ButtonClicked();
  EXPECT_EQ(document_->editMode(), SInspectorController::kEditMode);
}

TEST_F(InspectorModesTest, AnotherEditModeShowsAsEditingOnTheLabelsAndIsNotTurnedIntoInspecting) {
  Attach();
  document_->editMode = SInspectorController::kEditMode;
  // The toggle must be on before the change; otherwise finding it off afterwards would prove
  // nothing.
  ASSERT_TRUE(inspector_->editModeToggle_()->value_());
  document_->editMode = kPreviewMode;
  // Turning the toggle off for this mode must not be written back to the document as inspect mode,
  // as a user's own flip of the toggle would be.
  EXPECT_EQ(document_->editMode(), kPreviewMode);
  EXPECT_FALSE(inspector_->editModeToggle_()->value_());
  EXPECT_EQ(EditLabelColor(), SInspectorController::kHighlightColor);

  // The same when the inspector turns from a document in edit mode to one in that mode.
  document_->editMode = SInspectorController::kEditMode;
  auto other = tavrel::test::OpenShownDocument("prores.mov");
  other->editMode = kPreviewMode;
  // The toggle is still on although the other document already has its third mode: the inspector
  // follows the first document until its player is replaced below.
  ASSERT_TRUE(inspector_->editModeToggle_()->value_());
  // Replacing the player turns the inspector to the other document. The toggle falls from on to
  // off in the process, and that fall must not reach the new document's mode.
  inspector_->player_ = std::dynamic_pointer_cast<PlayerController>(other->PlayerController());
  ASSERT_EQ(inspector_->CurrentDocument(), other);
  EXPECT_EQ(other->editMode(), kPreviewMode);
  EXPECT_FALSE(inspector_->editModeToggle_()->value_());
}

TEST_F(InspectorModesTest, AMissingNamedViewIsLoggedAndChangesNothingElse) {
  Attach();
  Edit(Mode::Transcode, Mode::Transcode);
  // The complete set of views gives the baseline, taken in the same modes as the second round so
  // that the missing view is the only difference.
  const auto complete = States();
  inspector_->TryToClose();

  // The capture begins after the first inspector is closed, so the lines come from the one with
  // the missing view.
  tavrel::test::LogCapture log;
  Attach("TrimContainer");
  Edit(Mode::Transcode, Mode::Transcode);
  auto expected = complete;
  expected.erase("TrimContainer");
  EXPECT_EQ(States(), expected);
  const auto lookups = LookupLines(log);
  // Without this, the loop below would pass on an empty list.
  ASSERT_FALSE(lookups.empty());
  // Each line is compared whole, letter for letter and with its newline, so a lookup that failed
  // for another name shows up as well.
  for (const auto& line : lookups)
    EXPECT_EQ(line, "DWindowController::SetViewVisiblility : Can't find 'TrimContainer'\n");
}

TEST_F(InspectorModesTest, WithoutTheNamedViewsThePassSetsItsFlagsAndLogsEachLookup) {
  // Capture starts before the inspector is attached, so lookups made while it attaches are
  // included.
  tavrel::test::LogCapture log;
  inspector_ = tavrel::test::AttachedInspector("<Window><View/></Window>");
  Edit(Mode::Transcode, Mode::Passthrough);
  EXPECT_TRUE(inspector_->videoTranscodeActive_());
  EXPECT_FALSE(inspector_->channelSourcesChangable_());
  std::set<std::string> missing;
  for (const auto& line : LookupLines(log)) {
    const size_t open = line.find(" : Can't find '");
    ASSERT_NE(open, std::string::npos) << line;
    // The searched text is 15 characters long and the line ends in a quote and a newline, hence 17
    // to take off. For 'TrimContainer' the text is found at 37 in a line of 67 characters: the
    // name starts at 52 and has 67 - 37 - 17 = 13 characters. The set folds repeated lookups of a
    // name into one.
    missing.insert(line.substr(open + 15, line.size() - open - 17));
  }
  // With the audio and subtitle areas, which the controller also shows or hides by name.
  std::set<std::string> named = {"NoAudioArea", "AudioTabInfo", SInspectorController::kAddAudioTrackButton,
                                 "NoSubtitleArea", "SubtitleTable"};
  for (const Variant& variant : kVariants) named.insert(variant.name);
  // These the controller holds as views; without them there is nothing to show or hide.
  for (const char* held : {"VideoTabHeaderTitle", "AudioTabHeaderTitle", "VideoPassthruFormat", "VideoTranscodeFormat",
                           "VideoModePopup", "AudioModePopup", "ProgramPopup"})
    named.erase(held);
  // Equal sets check both directions: a listed name that was not looked up fails, and so does a
  // lookup of a name not listed.
  EXPECT_EQ(missing, named);
}

TEST_F(InspectorModesTest, ASectionsSpacerShowsExactlyWhileTheSectionIsHidden) {
  Attach();
  for (const auto& [owner, spacer] : {std::pair<std::string, std::string>{"FileTabSubtitleOwner", "FileInfoEndSpacer"},
                                      {"VideoMetadataOwner", "VideoInfoEndSpacer"}}) {
    // The section is hidden and shown directly, without a mode change, so the spacer has to follow
    // the section's own visibility.
    View(owner)->visible_ = false;
    EXPECT_TRUE(Visible(spacer)) << owner;
    View(owner)->visible_ = true;
    EXPECT_FALSE(Visible(spacer)) << owner;
  }
}

TEST_F(InspectorModesTest, TheAudioTabShowsItsInformationWhenTheDocumentHasAudio) {
  Attach();
  EXPECT_FALSE(Visible("NoAudioArea"));
  EXPECT_TRUE(Visible("AudioTabInfo"));
  inspector_->TryToClose();
  tavrel::test::CloseAllDocuments();
  // The member is replaced too, because Attach compares it with the inspector's current document.
  document_ = tavrel::test::OpenShownDocument("mpeg2.m2v");  // video alone
  Attach();
  EXPECT_TRUE(Visible("NoAudioArea"));
  EXPECT_FALSE(Visible("AudioTabInfo"));
}

// The video tab never holds the file's metadata and a transcode's rows at once, whose heights together
// would grow the window: each goes before the other comes, both ways.
TEST_F(InspectorModesTest, TheVideoMetadataAndATranscodesRowsAreNeverShownTogether) {
  // The compressor's row is not among the table's names; this test works on the shown inspector
  // instead of the template of named views.
  inspector_ = tavrel::test::ShownInspector();
  auto metadata = View("VideoMetadataOwner");
  auto compressor = View("VideoCompressorRow");
  ASSERT_NE(metadata, nullptr);
  ASSERT_NE(compressor, nullptr);
  int together = 0;
  auto observer = Zell::DCreate<Zell::DObject>();
  // Runs at a change of either view and reads both, so it sees the moment between two changes that
  // the checks after each switch cannot. If the compressor's row appeared while the metadata still
  // showed, the count would go from 0 to 1 even though the final state was right.
  const auto check = [&] {
    if (metadata->visible_() && compressor->visible_()) ++together;
  };
  // Both observers are in place before the first switch, so entering edit mode is watched as well.
  metadata->visible_.AddObserver(observer, check);
  compressor->visible_.AddObserver(observer, check);
  Edit(Mode::Passthrough, Mode::Passthrough);
  EXPECT_TRUE(metadata->visible_());
  EXPECT_FALSE(compressor->visible_());
  document_->presentation()->videoExportMode = Mode::Transcode;
  EXPECT_FALSE(metadata->visible_());
  EXPECT_TRUE(compressor->visible_());
  document_->presentation()->videoExportMode = Mode::Passthrough;
  EXPECT_TRUE(metadata->visible_());
  // Transcoding again makes the row visible, so the return to inspect mode starts from the state
  // in which the two could overlap.
  document_->presentation()->videoExportMode = Mode::Transcode;
  document_->editMode = SInspectorController::kInspectMode;
  EXPECT_TRUE(metadata->visible_());
  EXPECT_FALSE(compressor->visible_());
  // One count for all the switches above: into edit mode, between the export modes both ways, and
  // back to inspect mode.
  EXPECT_EQ(together, 0);
}

}  // namespace
