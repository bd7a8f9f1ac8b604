// The time tab of the inspector from its real template, on generated clips: the trim row and its
// add button, the trim duration from the player's marks, and chapters added in time order with their
// images, visited from their rows.

#include "inspector/controller/SInspectorController.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "InspectorTestSupport.h"
#include "ProbeSupport.h"
#include "document/ExportTestSupport.h"
#include "document/model/SChapter.h"
#include "media/tracks/MoxVideoTrack.h"
#include "inspector/timecode/DSysTimeCodeEntryField.h"
#include "inspector/timecode/TimeCodeField.h"
#include "support/GeneratedClips.h"
#include "support/TemporaryFolder.h"
#include "views/controls/DButton.h"
#include "views/controls/DSysButton.h"
#include "views/controls/DTableView.h"
#include "views/controls/DTextField.h"
#include "views/images/DImageXp.h"

namespace {

constexpr std::int64_t kSecondTicks = 10000000;
constexpr std::int64_t kClipFrameTicks = kSecondTicks / 25;

// A clip of the seconds at 25 frames a second, video only, in the fixtures' folder; its name as the
// fixtures' folder gives it.
std::string TimeTabClip(int seconds) {
  const std::string name = "time-" + std::to_string(seconds) + "s.mov";
  const std::string path =
      tavrel::test::GeneratedClip(tavrel::test::FixturePath("inspector"), name,
                                  "-f lavfi -i testsrc=size=160x120:rate=25:duration=" + std::to_string(seconds) +
                                      " -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -f mov");
  return path.empty() ? std::string() : "inspector/" + name;
}

// The same clip with its time code from 01:00:00:00.
std::string TimeCodedClip(int seconds) {
  const std::string name = "time-tc-" + std::to_string(seconds) + "s.mov";
  const std::string path = tavrel::test::GeneratedClip(
      tavrel::test::FixturePath("inspector"), name,
      "-f lavfi -i testsrc=size=160x120:rate=25:duration=" + std::to_string(seconds) +
          " -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -timecode 01:00:00:00 -f mov");
  return path.empty() ? std::string() : "inspector/" + name;
}

class InspectorTimeTabTest : public testing::Test {
 protected:
  void SetUp() override { tavrel::test::InspectorApplication(); }
  void TearDown() override {
    if (inspector_) inspector_->TryToClose();
    tavrel::test::CloseAllDocuments();
  }
  void Open(int seconds, bool timeCoded = false) {
    const std::string clip = timeCoded ? TimeCodedClip(seconds) : TimeTabClip(seconds);
    ASSERT_FALSE(clip.empty());
    document_ = tavrel::test::OpenShownDocument(clip);
    inspector_ = tavrel::test::ShownInspector();
    ASSERT_NE(inspector_->player_(), nullptr);
  }
  bool Perform(const std::string& name, std::shared_ptr<Zell::DObject> sender = nullptr) {
    auto command = inspector_->FindCommand(name);
    return command && command->Execute(std::move(sender));
  }
  // Moves the player and waits until it is there.
  bool SeekTo(std::int64_t ticks) {
    auto player = inspector_->player_();
    player->SeekToTicks(ticks);
    return tavrel::test::WaitFor([&] { return player->CurrentPositionTicks() == ticks; });
  }
  // The entry box of the named time code field in the first row of the table; null without it.
  QLineEdit* TimeCodeBox(const std::string& table, const std::string& field, size_t row = 0) {
    auto view = Zell::DCast<Zell::DTableViewXp>(inspector_->FindViewByName(table));
    if (!view) return nullptr;
    std::vector<std::shared_ptr<Tavrel::TimeCodeField>> fields;
    for (const auto& cell : view->CellViews())
      if (auto found = Zell::DCast<Tavrel::TimeCodeField>(cell->FindViewByName(field))) fields.push_back(found);
    return row < fields.size() ? fields[row]->Widget() : nullptr;
  }
  // Types the text into the box and ends with the key, as the user does.
  static void Type(QLineEdit* box, const QString& text, Qt::Key key) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, key);
  }
  size_t TrimRows() { return inspector_->trimController_()->arrangedObjects().size(); }
  bool PlusEnabled() {
    auto button = inspector_->FindViewByName("TrimPlusButton");
    return button && button->AsBoolForKeyPath("Enabled");
  }

  std::shared_ptr<SDocument> document_;
  std::shared_ptr<SInspectorController> inspector_;
};

TEST_F(InspectorTimeTabTest, OneTrimRowAtMostAndItsInAndOutCommandsMoveThePlayer) {
  Open(4);
  document_->editMode = SInspectorController::kEditMode;
  EXPECT_EQ(TrimRows(), 0u);  // no trim, no row
  EXPECT_TRUE(PlusEnabled());
  EXPECT_TRUE(Perform("cmd_add_trim"));
  EXPECT_TRUE(Perform("cmd_add_trim"));
  EXPECT_EQ(TrimRows(), 1u);
  EXPECT_EQ(inspector_->trimController_()->selection().size(), 1u);
  EXPECT_FALSE(PlusEnabled());
  auto presentation = inspector_->presentation_();
  presentation->trimIn = 1 * kSecondTicks;
  presentation->trimOut = 3 * kSecondTicks;
  EXPECT_EQ(TrimRows(), 1u);

  // The in and out commands move the player there.
  EXPECT_TRUE(Perform("cmd_go_trim_out"));
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return inspector_->player_()->CurrentPositionTicks() == 3 * kSecondTicks; }));
  EXPECT_TRUE(Perform("cmd_go_trim_in"));
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return inspector_->player_()->CurrentPositionTicks() == 1 * kSecondTicks; }));

  EXPECT_TRUE(Perform("cmd_remove_trim"));
  EXPECT_EQ(TrimRows(), 0u);
  EXPECT_TRUE(inspector_->trimController_()->selection().empty());
  EXPECT_TRUE(PlusEnabled());
}

// The row and the export's trim are one: marks show the row, removing the row removes the trim,
// and the export that follows writes the whole movie.
TEST_F(InspectorTimeTabTest, RemovingTheTrimRowRemovesTheTrimTheExportWrites) {
  Open(4);
  document_->editMode = SInspectorController::kEditMode;
  ASSERT_TRUE(SeekTo(1 * kSecondTicks));
  ASSERT_TRUE(Perform("cmd_mark_in"));
  ASSERT_TRUE(SeekTo(3 * kSecondTicks - kClipFrameTicks));
  ASSERT_TRUE(Perform("cmd_mark_out"));
  auto presentation = inspector_->presentation_();
  ASSERT_EQ(presentation->trimIn(), 1 * kSecondTicks);
  EXPECT_EQ(TrimRows(), 1u) << "the marked trim shows its row";
  EXPECT_FALSE(PlusEnabled());

  EXPECT_TRUE(Perform("cmd_remove_trim"));
  EXPECT_EQ(TrimRows(), 0u);
  EXPECT_EQ(presentation->trimIn(), 0);
  EXPECT_EQ(presentation->trimOut(), SPresentation::kNoTrimOut);
  EXPECT_EQ(inspector_->trimDuration_(), 4 * kSecondTicks);

  const tavrel::test::TemporaryFolder folder("tavrel-inspector-trim");
  const std::string destination = folder.At("untrimmed.mov");
  auto queue = Zell::DCreate<tavrel::test::TestExportQueue>();
  auto session = Zell::DCreate<SExportSession>();
  session->Setup(destination, document_, nullptr);
  queue->QueueExportSession(session);
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return session->currentState() == SExportSession::ExportState::Ended; }))
      << "the export's end";
  ASSERT_TRUE(session->exportSuccessful());
  const std::string seconds = tavrel::test::ProbeEntry(destination, "v:0", "stream=duration");
  ASSERT_FALSE(seconds.empty());
  EXPECT_NEAR(std::stod(seconds), 4.0, 0.04) << "the whole movie";
}

// An inspector opened on a document that has a trim shows its row; another document's presentation
// brings its own trim, or none.
TEST_F(InspectorTimeTabTest, AnInspectorOpenedOnATrimmedDocumentShowsTheTrimRow) {
  Open(4);
  document_->editMode = SInspectorController::kEditMode;
  auto presentation = inspector_->presentation_();
  inspector_->TryToClose();
  inspector_ = nullptr;
  presentation->trimIn = 1 * kSecondTicks;
  presentation->trimOut = 3 * kSecondTicks;
  inspector_ = tavrel::test::ShownInspector();
  ASSERT_EQ(inspector_->presentation_(), presentation);
  EXPECT_EQ(TrimRows(), 1u);
  EXPECT_FALSE(PlusEnabled());
  EXPECT_EQ(inspector_->trimDuration_(), 2 * kSecondTicks);

  // The document in inspect mode plays its untrimmed presentation: no row.
  document_->editMode = SInspectorController::kInspectMode;
  ASSERT_NE(inspector_->presentation_(), presentation);
  EXPECT_EQ(TrimRows(), 0u);
  document_->editMode = SInspectorController::kEditMode;
  EXPECT_EQ(TrimRows(), 1u);
}

TEST_F(InspectorTimeTabTest, TheDurationFollowsThePlayersMarks) {
  Open(6);
  document_->editMode = SInspectorController::kEditMode;
  ASSERT_TRUE(SeekTo(2 * kSecondTicks));
  ASSERT_TRUE(Perform("cmd_mark_in"));
  // The out point is the end of the frame shown: the last frame before 5 s.
  ASSERT_TRUE(SeekTo(5 * kSecondTicks - kClipFrameTicks));
  ASSERT_TRUE(Perform("cmd_mark_out"));
  EXPECT_EQ(inspector_->trimDuration_(), 30000000);
  ASSERT_TRUE(SeekTo(1 * kSecondTicks));
  ASSERT_TRUE(Perform("cmd_mark_in"));
  EXPECT_EQ(inspector_->trimDuration_(), 40000000);
  // The image of the in point arrives as the presentation's.
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return inspector_->presentation_()->trimImage() != nullptr; }));
}

TEST_F(InspectorTimeTabTest, AnInPointAloneRunsToTheEnd) {
  Open(4);
  document_->editMode = SInspectorController::kEditMode;
  auto presentation = inspector_->presentation_();
  ASSERT_EQ(presentation->durationTicks(), 4 * kSecondTicks);
  ASSERT_EQ(presentation->trimOut(), SPresentation::kNoTrimOut);
  ASSERT_TRUE(SeekTo(1 * kSecondTicks));
  ASSERT_TRUE(Perform("cmd_mark_in"));
  EXPECT_EQ(inspector_->trimDuration_(), 30000000);
  // Points that would overflow the difference keep it within range.
  presentation->trimIn = INT64_MIN;
  presentation->trimOut = INT64_MAX - 1;
  EXPECT_EQ(inspector_->trimDuration_(), INT64_MAX);
}

// The chapters' pictures show the cropped picture: a crop typed in the video tab asks for them again.
TEST_F(InspectorTimeTabTest, ACropTypedInTheVideoTabAsksForTheChaptersPicturesAgain) {
  Open(4);
  ASSERT_TRUE(SeekTo(kSecondTicks));
  ASSERT_TRUE(Perform("cmd_add_chapter"));
  const auto chapters = document_->chapters();
  ASSERT_EQ(chapters.size(), 1u);
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return chapters[0]->image() != nullptr; })) << "the chapter's picture";
  const auto first = chapters[0]->image();
  auto left = inspector_->cropLeft_();
  ASSERT_NE(left, nullptr);
  left->text_ = "40";
  ASSERT_EQ(inspector_->PresentationVideoTrack()->crop().left, 40);
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return chapters[0]->image() != first; }))
      << "the chapter's picture asked for again";
}

TEST_F(InspectorTimeTabTest, ChaptersGoInTimeOrderEachWithItsImageAndTheirRowsMoveThePlayer) {
  Open(12);
  for (int seconds : {10, 5, 10}) {
    ASSERT_TRUE(SeekTo(seconds * kSecondTicks));
    ASSERT_TRUE(Perform("cmd_add_chapter"));
  }
  const auto chapters = document_->chapters();
  ASSERT_EQ(chapters.size(), 3u);
  EXPECT_EQ(chapters[0]->time(), 5 * kSecondTicks);
  EXPECT_EQ(chapters[1]->time(), 10 * kSecondTicks);
  EXPECT_EQ(chapters[2]->time(), 10 * kSecondTicks);
  // The first added at 10 s comes before the second: it is the older object of the two.
  EXPECT_NE(chapters[1]->uuid(), chapters[2]->uuid());
  for (const auto& chapter : chapters) EXPECT_EQ(chapter->title(), "Untitled");
  // Each chapter's image comes back under its own key.
  EXPECT_TRUE(tavrel::test::WaitFor([&] {
    for (const auto& chapter : chapters)
      if (!chapter->image()) return false;
    return true;
  })) << "an image for every chapter";
  // The time code follows the time: frame 125 at 25 frames a second.
  EXPECT_EQ(chapters[0]->timeCode()->GetTimeCode().ToTicks(chapters[0]->timeCode()->GetTimeCode().GetTime()),
            5 * kSecondTicks);

  // A row's button moves the player to its chapter.
  auto table = Zell::DCast<Zell::DTableViewXp>(inspector_->FindViewByName("ChapterTable"));
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->Content(), document_->chaptersController());
  std::shared_ptr<Zell::DButton> go;
  for (const auto& cell : table->CellViews())
    if (auto button = Zell::DCast<Zell::DButton>(cell->FindViewByName("GoChapterButton"))) {
      go = button;
      break;
    }
  ASSERT_NE(go, nullptr);
  go->Widget()->click();
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return inspector_->player_()->CurrentPositionTicks() == 5 * kSecondTicks; }));
  // From a chapter as the sender.
  EXPECT_TRUE(Perform("cmd_go_chapter", chapters[2]));
  EXPECT_TRUE(
      tavrel::test::WaitFor([&] { return inspector_->player_()->CurrentPositionTicks() == 10 * kSecondTicks; }));

  // Removing the two selected chapters removes exactly those, also beside one of the same time.
  auto controller = document_->chaptersController();
  controller->AddToSelection(chapters[0]);
  controller->AddToSelection(chapters[2]);
  EXPECT_TRUE(Perform("cmd_remove_chapter"));
  ASSERT_EQ(document_->chapters().size(), 1u);
  EXPECT_EQ(document_->chapters()[0], chapters[1]);
  EXPECT_TRUE(controller->selection().empty());
}

// The chapters' rows show their own time codes, which carry the video's start; the time codes are
// text in inspect mode and fields in edit mode.
TEST_F(InspectorTimeTabTest, ChapterRowsShowTheirTimeCodesFromTheVideosStart) {
  Open(6, true);
  for (int seconds : {4, 2}) {
    ASSERT_TRUE(SeekTo(seconds * kSecondTicks));
    ASSERT_TRUE(Perform("cmd_add_chapter"));
  }
  ASSERT_EQ(document_->chapters().size(), 2u);
  QLineEdit* first = TimeCodeBox("ChapterTable", "ChapterTime", 0);
  QLineEdit* second = TimeCodeBox("ChapterTable", "ChapterTime", 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->text().toStdString(), "01:00:02:00");
  EXPECT_EQ(second->text().toStdString(), "01:00:04:00");
  EXPECT_FALSE(first->isEnabled()) << "text in inspect mode";
  document_->editMode = SInspectorController::kEditMode;
  EXPECT_TRUE(first->isEnabled()) << "a field in edit mode";
}

// In edit mode the trim points and the chapters' times are time code fields: Return takes a typed
// time code, Escape puts the value back, and text that is no time code shows the value again.
TEST_F(InspectorTimeTabTest, TheTrimAndChapterTimesAreTypedInTimeCodeFields) {
  Open(6, true);
  document_->editMode = SInspectorController::kEditMode;
  ASSERT_TRUE(SeekTo(1 * kSecondTicks));
  ASSERT_TRUE(Perform("cmd_mark_in"));
  ASSERT_TRUE(SeekTo(3 * kSecondTicks - kClipFrameTicks));
  ASSERT_TRUE(Perform("cmd_mark_out"));
  auto presentation = inspector_->presentation_();
  QLineEdit* in = TimeCodeBox("TrimTable", "TrimInText");
  QLineEdit* out = TimeCodeBox("TrimTable", "TrimOutText");
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(in->text().toStdString(), "00:00:01:00");
  EXPECT_EQ(out->text().toStdString(), "00:00:03:00");

  Type(in, "00:00:02:05", Qt::Key_Return);
  EXPECT_EQ(presentation->trimIn(), 2 * kSecondTicks + 5 * kClipFrameTicks);
  EXPECT_EQ(in->text().toStdString(), "00:00:02:05");
  EXPECT_EQ(inspector_->trimDuration_(), 20 * kClipFrameTicks);
  Type(out, "00:00:04:00", Qt::Key_Escape);
  EXPECT_EQ(presentation->trimOut(), 3 * kSecondTicks);
  EXPECT_EQ(out->text().toStdString(), "00:00:03:00");
  Type(out, "later", Qt::Key_Return);
  EXPECT_EQ(presentation->trimOut(), 3 * kSecondTicks);
  EXPECT_EQ(out->text().toStdString(), "00:00:03:00");
  Type(out, "00:00:05:00", Qt::Key_Return);
  EXPECT_EQ(presentation->trimOut(), 5 * kSecondTicks);

  // A chapter's time code moves it, and the list keeps its time order.
  for (int seconds : {1, 4}) {
    ASSERT_TRUE(SeekTo(seconds * kSecondTicks));
    ASSERT_TRUE(Perform("cmd_add_chapter"));
  }
  const auto chapters = document_->chapters();
  ASSERT_EQ(chapters.size(), 2u);
  QLineEdit* chapter = TimeCodeBox("ChapterTable", "ChapterTime", 0);
  ASSERT_NE(chapter, nullptr);
  ASSERT_TRUE(chapter->isEnabled());
  Type(chapter, "01:00:05:00", Qt::Key_Return);
  EXPECT_EQ(chapters[0]->time(), 5 * kSecondTicks);
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return document_->chapters()[0] == chapters[1]; }))
      << "the moved chapter after the other";
  QLineEdit* moved = TimeCodeBox("ChapterTable", "ChapterTime", 1);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->text().toStdString(), "01:00:05:00");
}

TEST_F(InspectorTimeTabTest, WithoutAPlayerTheChapterCommandsDoNothing) {
  Open(4);
  auto chapter = Zell::DCreate<SChapter>();
  tavrel::test::CloseAllDocuments();
  EXPECT_TRUE(Perform("cmd_add_chapter"));
  EXPECT_TRUE(Perform("cmd_go_chapter", chapter));
  EXPECT_TRUE(Perform("cmd_go_chapter"));
  EXPECT_TRUE(document_->chapters().empty());
}

}  // namespace
