// The video tab over a real document: the crop and clean-aperture fields written into the video
// track and refreshed from it, the resize constraints with their preset pop-up, the deinterlacing
// pop-ups, the aspect-ratio choice and the revert.

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <ostream>
#include <string>

#include "InspectorTabsSupport.h"
#include "inspector/presets/PopupEntries.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxVideoTrack.h"

namespace {

using Zell::DSize;
using Zell::DThickness;
using Constraint = SInspectorController::ResizeConstraints;

// The fixture of the video tab's tests: a document, an inspector loaded from the tabs template, a
// window that records alerts and a video track given a known size. Tests type into the inspector's
// fields and read the result from the track, or change the track and read the fields, so both
// directions of the binding are covered.
class InspectorVideoTabTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::InspectorApplication();
    // The document is opened before the inspector is made, because the check on the current
    // document below needs it to be there already.
    document_ = tavrel::test::OpenShownDocument("quicktime.mov");
    // window_ is still null here and is filled in by the call; the tests then read its alerts and
    // set its answer.
    inspector_ = tavrel::test::AnsweringInspector(tavrel::test::TabsTemplate(), window_);
    // A failed ASSERT in SetUp makes GoogleTest skip the test's body, so the tests use document_,
    // inspector_ and track_ without checking them again.
    ASSERT_EQ(inspector_->CurrentDocument(), document_);
    track_ = inspector_->PresentationVideoTrack();
    ASSERT_NE(track_, nullptr);
    // The crop and the resize edited here are a transcode's: a passed-through picture has none.
    inspector_->presentation_()->videoExportMode = SPresentation::ExportModes::Transcode;
    // The widths and heights expected in these tests are worked out from 1920 by 1080. The file's
    // own picture is 320 by 240, which shows again once a revert reloads it.
    track_->videoSize = DSize(1920, 1080);
  }
  void TearDown() override {
    // TearDown runs even when SetUp stopped at a failed ASSERT, so the inspector may still be null
    // here.
    if (inspector_) inspector_->TryToClose();
    tavrel::test::CloseAllDocuments();
  }

  // Sets the field's text property directly, without key events or focus. The ASSERT returns from
  // this helper alone: on a null field the test is marked as failed but its body goes on.
  static void Type(const std::shared_ptr<Zell::DTextField>& field, const std::string& text) {
    ASSERT_NE(field, nullptr);
    field->text_ = text;
  }
  // The "?" for a null field matches no expected text, so a comparison fails with a readable value
  // instead of crashing.
  static std::string Text(const std::shared_ptr<Zell::DTextField>& field) { return field ? field->text_() : "?"; }
  // The entry of the pop-up's content with that title.
  static std::shared_ptr<Zell::DObject> Entry(const std::shared_ptr<Zell::DPopup>& popup, const std::string& title) {
    // Null entries are skipped and the first match wins. A title that is not found gives null,
    // which is why most callers check the entry before they select it.
    for (const auto& entry : popup->content_())
      if (entry && entry->AsStringForKeyPath("Title") == title) return entry;
    return nullptr;
  }

  std::shared_ptr<SDocument> document_;
  std::shared_ptr<tavrel::test::AnsweringWindow> window_;
  std::shared_ptr<SInspectorController> inspector_;
  std::shared_ptr<MoxVideoTrack> track_;
};

// One typed crop width: the crop before it, the width entered against a video 1920 wide, and the
// crop that must result. Thicknesses are given as left, top, right, bottom.
struct CropWidthCase {
  const char* name;
  DThickness crop;
  int width;
  DThickness expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct; without it a failing case would be printed as raw bytes.
void PrintTo(const CropWidthCase& c, std::ostream* os) { *os << c.name; }

// The base fixture is a plain testing::Test, so the parameter comes in through WithParamInterface
// rather than TestWithParam.
class CropWidths : public InspectorVideoTabTest, public testing::WithParamInterface<CropWidthCase> {};

// A narrower picture crops the left edge first, then alternately the right; a wider one gives back
// from the left first, skipping an edge without crop.
TEST_P(CropWidths, MoveTheLeftAndRightEdgesInTurn) {
  const CropWidthCase& c = GetParam();
  // The starting crop is set before the width is typed, because the edges move by the difference
  // from the present width. With 6 on both sides the width is 1908; typing 1914 gives back 6
  // pixels, 3 to each side.
  track_->crop = c.crop;
  Type(inspector_->cropSizeWidth_(), std::to_string(c.width));
  EXPECT_EQ(track_->crop(), c.expected);
  EXPECT_EQ(Text(inspector_->cropSizeWidth_()), std::to_string(c.width));
  // The edges are whole pixels here, and the cast makes std::to_string print "10" rather than a
  // number with decimals.
  EXPECT_EQ(Text(inspector_->cropLeft_()), std::to_string(int(c.expected.left)));
  EXPECT_EQ(Text(inspector_->cropRight_()), std::to_string(int(c.expected.right)));
  EXPECT_TRUE(window_->alerts.empty());
}

// Typing 1901 crops 19 pixels, so the left edge, which goes first, takes 10 and the right 9. With
// 20 on the right alone the width is 1900, and typing 1910 takes all 10 pixels back from the
// right.
INSTANTIATE_TEST_SUITE_P(InspectorVideoTab, CropWidths,
                         testing::Values(CropWidthCase{"Even", {}, 1900, {10, 0, 10, 0}},
                                         CropWidthCase{"Odd", {}, 1901, {10, 0, 9, 0}},
                                         CropWidthCase{"WiderFromTheRightAlone", {0, 0, 20, 0}, 1910, {0, 0, 10, 0}},
                                         CropWidthCase{"WiderFromBoth", {6, 0, 6, 0}, 1914, {3, 0, 3, 0}}),
                         [](const testing::TestParamInfo<CropWidthCase>& info) {
                           // The name becomes part of the test's name, so it must be unique in the
                           // suite and hold no spaces or punctuation.
                           return std::string(info.param.name);
                         });

TEST_F(InspectorVideoTabTest, AWidthAboveTheVideoAlertsAndTakesTheVideoWidth) {
  track_->crop = DThickness(10, 0, 10, 0);
  Type(inspector_->cropSizeWidth_(), "2000");
  // ASSERT rather than EXPECT, because the next lines index the first alert.
  ASSERT_EQ(window_->alerts.size(), 1u);
  EXPECT_EQ(window_->alerts[0].message, "Crop cannot be larger than video size");
  EXPECT_EQ(window_->alerts[0].informative, "Please enter a smaller value");
  // The field shows the video's width once its own change is over.
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return Text(inspector_->cropSizeWidth_()) == "1920"; }))
      << Text(inspector_->cropSizeWidth_());
  // Taking the full 1920 means that no crop is left: the 10 pixels on either side are gone as
  // well.
  EXPECT_EQ(track_->crop(), DThickness());
}

TEST_F(InspectorVideoTabTest, AHeightAboveTheVideoIsClampedSilently) {
  track_->crop = DThickness(0, 4, 0, 4);
  Type(inspector_->cropSizeHeight_(), "1200");
  // Unlike a width that is too large, a height of 1200 raises no alert; it is cut to 1080 and the
  // crop is cleared.
  EXPECT_TRUE(window_->alerts.empty());
  EXPECT_EQ(track_->crop(), DThickness());
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return Text(inspector_->cropSizeHeight_()) == "1080"; }))
      << Text(inspector_->cropSizeHeight_());
  // An edge field writes its edge alone.
  Type(inspector_->cropTop_(), "6");
  EXPECT_EQ(track_->crop(), DThickness(0, 6, 0, 0));
  // The height field follows the edge: 1080 less the 6 pixels at the top is 1074.
  EXPECT_EQ(Text(inspector_->cropSizeHeight_()), "1074");
}

TEST_F(InspectorVideoTabTest, TheFieldsFormatsGetTheInspectorAndRefuseTooSmallAPicture) {
  auto format = std::dynamic_pointer_cast<SCropSizeHeightFormat>(inspector_->cropSizeHeight_()->Formatter());
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->Controller(), inspector_);
  std::string replacement;
  // 15 is below the least height of 16, so the change is refused and the previous text comes back
  // through the replacement argument.
  EXPECT_FALSE(format->IsValidStringChange("15", "1080", replacement));
  EXPECT_EQ(replacement, "1080");
  ASSERT_EQ(window_->alerts.size(), 1u);
  EXPECT_EQ(window_->alerts[0].message, "The crop height cannot be less than 16 pixels.");
  // A sample of clean-aperture, resize and crop fields; the cast to the shared format type also
  // accepts formats derived from it.
  for (const auto& field : {inspector_->clapLeft_(), inspector_->resizeWidth_(), inspector_->cropRight_()}) {
    auto owned = std::dynamic_pointer_cast<SDimensionFormat>(field->Formatter());
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->Controller(), inspector_);
  }
}

TEST_F(InspectorVideoTabTest, CleanApertureFieldsMeasureAgainstTheResizedPicture) {
  // The resize target is the reference for the clean aperture, not the video size: 1280 less 1270
  // leaves 10 pixels, 5 on each side.
  track_->resizeTargetSize = DSize(1280, 720);
  Type(inspector_->clapSizeWidth_(), "1270");
  EXPECT_EQ(track_->cleanAperture(), DThickness(5, 0, 5, 0));
  EXPECT_EQ(Text(inspector_->clapSizeWidth_()), "1270");
  // 1300 would fit the 1920 of the video but not the resized 1280, so the alert shows which of the
  // two sizes is the limit.
  Type(inspector_->clapSizeWidth_(), "1300");
  ASSERT_EQ(window_->alerts.size(), 1u);
  EXPECT_EQ(window_->alerts[0].message, "Clean Aperture cannot be larger than video size");
  EXPECT_EQ(track_->cleanAperture(), DThickness());
  Type(inspector_->clapSizeHeight_(), "800");
  // Still the one alert from the width: a height of 800 above 720 is clamped without a message.
  EXPECT_EQ(window_->alerts.size(), 1u);
  EXPECT_EQ(track_->cleanAperture(), DThickness());
}

// A passed-through picture is written as the file holds it: the crop and resize fields show no crop
// and the file's own size, whatever a transcode would do, and the track keeps its edits for one.
TEST_F(InspectorVideoTabTest, PassedThroughTheFieldsShowTheFilesOwnPictureAndATranscodeItsEdits) {
  // The presentation shown depends on the edit mode, so after this switch the presentation and its
  // track are fetched again, and the size is set on that track instead of relying on track_.
  document_->editMode = SInspectorController::kEditMode;
  auto presentation = document_->presentation();
  ASSERT_EQ(inspector_->presentation_(), presentation);
  presentation->videoExportMode = SPresentation::ExportModes::Transcode;
  auto track = inspector_->PresentationVideoTrack();
  ASSERT_NE(track, nullptr);
  track->videoSize = DSize(1920, 1080);
  track->crop = DThickness(10, 20, 30, 40);
  track->resizeTargetSize = DSize(1280, 720);
  EXPECT_EQ(Text(inspector_->cropLeft_()), "10");
  // 1920 less 10 on the left and 30 on the right is 1880.
  EXPECT_EQ(Text(inspector_->cropSizeWidth_()), "1880");
  EXPECT_EQ(Text(inspector_->resizeWidth_()), "1280");

  presentation->videoExportMode = SPresentation::ExportModes::Passthrough;
  for (const auto& edge :
       {inspector_->cropLeft_(), inspector_->cropTop_(), inspector_->cropRight_(), inspector_->cropBottom_()})
    EXPECT_EQ(Text(edge), "0");
  EXPECT_EQ(Text(inspector_->cropSizeWidth_()), "1920");
  EXPECT_EQ(Text(inspector_->cropSizeHeight_()), "1080");
  EXPECT_EQ(Text(inspector_->resizeWidth_()), "1920");
  EXPECT_EQ(Text(inspector_->resizeHeight_()), "1080");
  EXPECT_EQ(Text(inspector_->clapSizeWidth_()), "1920");
  // The fields have just changed to the file's values; if the bindings wrote those back, the crop
  // and the resize target would be lost here.
  EXPECT_EQ(track->crop(), DThickness(10, 20, 30, 40)) << "showing the file's picture wrote nothing back";
  EXPECT_EQ(track->resizeTargetSize(), DSize(1280, 720));

  presentation->videoExportMode = SPresentation::ExportModes::Transcode;
  EXPECT_EQ(Text(inspector_->cropLeft_()), "10");
  EXPECT_EQ(Text(inspector_->cropSizeWidth_()), "1880");
  EXPECT_EQ(Text(inspector_->resizeWidth_()), "1280");

  // A frame size chosen for a transcode is no size of the passed-through file.
  inspector_->resizeConstraint_ = Constraint::FrameSize;
  EXPECT_TRUE(inspector_->resizeStaticSize_()->visible_());
  presentation->videoExportMode = SPresentation::ExportModes::Passthrough;
  // The constraint was not reset, yet its views hide while the picture is passed through, and the
  // width shows the file's 1920.
  EXPECT_FALSE(inspector_->resizeStaticSize_()->visible_());
  EXPECT_FALSE(inspector_->resizeSecondConstraintPopup_()->visible_());
  EXPECT_EQ(Text(inspector_->resizeWidth_()), "1920");
}

TEST_F(InspectorVideoTabTest, TheRatioConstraintKeepsTheChosenShape) {
  inspector_->resizeConstraint_ = Constraint::AspectRatio;
  auto popup = inspector_->resizeSecondConstraintPopup_();
  ASSERT_TRUE(popup->visible_());
  auto wide = Entry(popup, "16:9");
  ASSERT_NE(wide, nullptr);
  // Selecting the entry is what fixes the ratio for the sizes typed next.
  popup->selectedObject_ = wide;
  Type(inspector_->resizeWidth_(), "1280");
  EXPECT_EQ(track_->resizeTargetSize(), DSize(1280, 720));
  EXPECT_EQ(Text(inspector_->resizeHeight_()), "720");
  Type(inspector_->resizeWidth_(), "1000");
  // 1000 times 9/16 is 562.5, which is stored as 562.
  EXPECT_EQ(track_->resizeTargetSize(), DSize(1000, 562));
  // The ratio works from either field: a typed height of 360 sets the width to 640.
  Type(inspector_->resizeHeight_(), "360");
  EXPECT_EQ(track_->resizeTargetSize(), DSize(640, 360));
}

TEST_F(InspectorVideoTabTest, TheFrameSizeConstraintShowsTheStaticSizeAndTakesTheChosenSize) {
  auto dynamic = Zell::DCast<Zell::DBaseView>(inspector_->FindViewByName("ResizeDynamicSize"));
  ASSERT_NE(dynamic, nullptr);
  // Without a constraint the editable size shows, while the static size and the second pop-up are
  // hidden.
  EXPECT_FALSE(inspector_->resizeStaticSize_()->visible_());
  EXPECT_TRUE(dynamic->visible_());
  EXPECT_FALSE(inspector_->resizeSecondConstraintPopup_()->visible_());

  inspector_->resizeConstraint_ = Constraint::FrameSize;
  EXPECT_TRUE(inspector_->resizeStaticSize_()->visible_());
  EXPECT_FALSE(dynamic->visible_());
  auto popup = inspector_->resizeSecondConstraintPopup_();
  // Choosing the constraint preselects "Current", so the size does not change until another entry
  // is picked.
  EXPECT_EQ(popup->selectedObject_(), Entry(popup, "Current"));
  auto ntsc = Entry(popup, "NTSC with VBI & HBI");
  ASSERT_NE(ntsc, nullptr);
  popup->selectedObject_ = ntsc;
  EXPECT_EQ(track_->resizeTargetSize(), DSize(720, 486));

  // Free again: the pop-up goes, the fields come back.
  inspector_->resizeConstraint_ = Constraint::Free;
  EXPECT_FALSE(popup->visible_());
  EXPECT_TRUE(dynamic->visible_());
  Type(inspector_->resizeWidth_(), "700");
  // Freed of the constraint, a typed width leaves the height at the 486 of the preset chosen
  // before.
  EXPECT_EQ(track_->resizeTargetSize(), DSize(700, 486));
}

TEST_F(InspectorVideoTabTest, CurrentIsChosenForTheCroppedPictureBeforeTheSamePreset) {
  inspector_->resizeConstraint_ = Constraint::AspectRatio;
  auto popup = inspector_->resizeSecondConstraintPopup_();
  auto current = popup->selectedObject_();
  ASSERT_NE(current, nullptr);
  // 1920 by 1080 is also a 16:9 picture, so the title shows that "Current" wins over the preset of
  // the same shape.
  EXPECT_EQ(current->AsStringForKeyPath("Title"), "Current");
  EXPECT_EQ(current->AsSizeForKeyPath(kEntrySize), DSize(1920, 1080));
  // A new crop is a new "Current".
  track_->crop = DThickness(0, 60, 0, 60);
  // The selection is read again because the crop may have replaced the entry; 1080 less 60 at the
  // top and bottom is 960.
  current = popup->selectedObject_();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->AsSizeForKeyPath(kEntrySize), DSize(1920, 960));
}

TEST_F(InspectorVideoTabTest, ADisplayRatioIsWrittenAsTheNearestPixelRatio) {
  track_->videoSize = DSize(720, 576);
  track_->pixelAspectRatio = DSize(1, 1);
  inspector_->pixelAspectRatioType_ = std::string("dar");
  auto popup = inspector_->aspectRatioPopup_();
  auto wide = Entry(popup, "16:9");
  ASSERT_NE(wide, nullptr);
  popup->selectedObject_ = wide;
  // 16:9 over the frame's own 720:576, which is 5:4, gives a pixel ratio of 64:45.
  EXPECT_EQ(track_->pixelAspectRatio(), DSize(64, 45));
  // The selection is matched back from the pixel ratio, so the stored 64:45 still has to lead to
  // the 16:9 entry.
  EXPECT_EQ(popup->selectedObject_(), wide);

  // In pixel mode the entry's pair itself, and a ratio no entry has shows as "Other".
  inspector_->pixelAspectRatioType_ = std::string("par");
  EXPECT_EQ(popup->selectedObject_()->AsStringForKeyPath("Title"), "64:45");
  track_->pixelAspectRatio = DSize(3, 2);
  ASSERT_NE(popup->selectedObject_(), nullptr);
  EXPECT_EQ(popup->selectedObject_()->AsStringForKeyPath("Title"), "Other (1.50)");
  popup->selectedObject_ = Entry(popup, "10:11");
  EXPECT_EQ(track_->pixelAspectRatio(), DSize(10, 11));
}

TEST_F(InspectorVideoTabTest, DeinterlacingListsTheTwoRatesAndFollowsTheMode) {
  // The frame rate is a pair of numerator and denominator: 25 over 1.
  track_->framerate = DSize(25, 1);
  auto rates = inspector_->deinterlacingPopup_();
  // Setting the mode on the track fills and shows the pop-up; the second rate is double the first,
  // one frame per field.
  track_->deinterlacingMode = MoxVideoTrack::DeinterlacingModes::SingleRate;
  ASSERT_TRUE(rates->visible_());
  ASSERT_EQ(rates->content_().size(), 2u);
  EXPECT_EQ(rates->content_()[0]->AsStringForKeyPath("Title"), "25.00 fps");
  EXPECT_EQ(rates->content_()[1]->AsStringForKeyPath("Title"), "50.00 fps");
  EXPECT_EQ(rates->selectedObject_(), rates->content_()[0]);
  EXPECT_EQ(inspector_->deinterlacingOnOff_()->value_(), "deinterlace");
  EXPECT_EQ(inspector_->deinterlacingFrameRate_(), "25.00 fps, Progressive");

  track_->deinterlacingMode = MoxVideoTrack::DeinterlacingModes::DoubleRate;
  EXPECT_EQ(rates->selectedObject_(), rates->content_()[1]);
  EXPECT_EQ(inspector_->deinterlacingFrameRate_(), "50.00 fps, Progressive");

  // "none" turns it off and hides the rates; "deinterlace" starts again at one frame per frame.
  inspector_->deinterlacingOnOff_()->SelectItemWithTitle("none");
  EXPECT_EQ(track_->deinterlacingMode(), MoxVideoTrack::DeinterlacingModes::None);
  EXPECT_FALSE(rates->visible_());
  inspector_->deinterlacingOnOff_()->SelectItemWithTitle("deinterlace");
  EXPECT_EQ(track_->deinterlacingMode(), MoxVideoTrack::DeinterlacingModes::SingleRate);
}

// One answer to the revert question: the button the window replies with and whether the settings
// must be reverted by it.
struct RevertCase {
  const char* name;
  const char* answer;
  bool reverted;
};

void PrintTo(const RevertCase& c, std::ostream* os) { *os << c.name; }

class VideoReverts : public InspectorVideoTabTest, public testing::WithParamInterface<RevertCase> {};

TEST_P(VideoReverts, AskFirstAndReloadOnlyOnRevert) {
  const RevertCase& c = GetParam();
  track_->crop = DThickness(4, 4, 4, 4);
  track_->resizeTargetSize = DSize(640, 360);
  // The answer is set before the command runs, because the alert is raised and answered during
  // Execute.
  window_->answer = c.answer;
  auto command = inspector_->FindCommand(SInspectorController::kVideoRevertCommand);
  ASSERT_NE(command, nullptr);
  command->Execute(nullptr);
  ASSERT_EQ(window_->alerts.size(), 1u);
  const auto& alert = window_->alerts[0];
  EXPECT_EQ(alert.title, "Revert");
  EXPECT_EQ(alert.message, "Are you sure you want to revert the video settings to their original values?");
  EXPECT_EQ(alert.informative, "This can not be undone.");
  EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Revert", "Cancel"}));
  if (c.reverted) {
    EXPECT_EQ(track_->crop(), DThickness());
    // Read through the pointer taken in SetUp, so the reload must update this same track; it also
    // drops the 1920 by 1080 set there.
    EXPECT_EQ(track_->videoSize(), DSize(320, 240));
    EXPECT_EQ(Text(inspector_->cropSizeWidth_()), "320");
    EXPECT_EQ(Text(inspector_->resizeWidth_()), "320");
  } else {
    EXPECT_EQ(track_->crop(), DThickness(4, 4, 4, 4));
    EXPECT_EQ(track_->resizeTargetSize(), DSize(640, 360));
    // Cancel keeps the edits: 1920 less 4 on either side is 1912.
    EXPECT_EQ(Text(inspector_->cropSizeWidth_()), "1912");
  }
}

INSTANTIATE_TEST_SUITE_P(InspectorVideoTab, VideoReverts,
                         testing::Values(RevertCase{"Revert", "Revert", true}, RevertCase{"Cancel", "Cancel", false}),
                         [](const testing::TestParamInfo<RevertCase>& info) { return std::string(info.param.name); });

}  // namespace
