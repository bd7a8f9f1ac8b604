// "cmd_report_problem_file": the confirmation about the frontmost document, and without one the open
// panel first, whose chosen file's document is reported without asking.

#include <gtest/gtest.h>

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "ShellTesting.h"
#include "app/panels/DFilePanel.h"
#include "core/object/DCreate.h"
#include "document/document/SDocument.h"
#include "media/asset/MoxAsset.h"
#include "media/presentation/SPresentation.h"
#include "media/tracks/MoxVideoTrack.h"
#include "shell/SAppController.h"
#include "views/QtApplication.h"
#include "views/alert/DAlert.h"

namespace {

// Runs the command through a real application controller while the outside world is replaced by
// recorders: the document maker, the alert runner and the file-panel script. A test first sets
// press_ and answer_, which decide how the next alert and panel are answered, then executes the
// command and compares alerts_, panels_, made_ and the shared list of reports. The hooks and that
// list are static and outlast a single test, so the fixture clears the list before each one and
// takes its hooks out afterwards.
struct SentProblemReport {
  const SDocument* document;
  std::string additionalInfo;
};

// Opens as a movie with a picture (or, named "empty", as a file without audio or video), has no
// player, and records its reports instead of sending them.
class ReportRecordingDocument : public SDocument {
 public:
  // Returns Dok even for an "empty" path, so a refusal has to come from the controller finding no
  // usable track, not from a failed open.
  Zell::DError Open(const std::string& path) override {
    path_ = path;
    auto current = Zell::DCreate<SPresentation>();
    current->asset = Zell::DCreate<MoxAsset>();
    // The whole path is searched, folders included: "/media/empty.mov" gets an asset without
    // tracks, "/media/movie.mov" one with a video track.
    if (path.find("empty") == std::string::npos) current->asset()->videoTrack = Zell::DCreate<MoxVideoTrack>();
    presentation = current;
    return Zell::Dok;
  }
  std::shared_ptr<Zell::DWindowController> CreatePlayer() override { return nullptr; }
  void ReportProblemFile(const std::string& additionalInfo) override { reports.push_back({this, additionalInfo}); }

  static inline std::vector<SentProblemReport> reports;
};

class ProblemReportCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::ProductApplication();
    // The frontmost document is looked up statically, so one left open by an earlier test would
    // lead the command to the confirmation instead of the panel.
    tavrel::test::CloseDocuments();
    ReportRecordingDocument::reports.clear();
    controller_->SetDocumentMaker([this]() -> std::shared_ptr<SDocument> {
      // Keeping a reference here holds even a refused document alive, so the raw pointers in the
      // reports stay comparable.
      made_.push_back(Zell::DCreate<ReportRecordingDocument>());
      return made_.back();
    });
    controller_->RegisterCommands();
    // press_ is read when an alert runs, not now, so a test can change the button between two
    // commands.
    Zell::DAlert::SetModalRunner(
        [this](QDialog& dialog) { alerts_.push_back(tavrel::test::AnswerAlert(dialog, press_)); });
    previousScript_ = Zell::DFilePanel::SetDialogScript([this](const Zell::DFilePanelRequest& request) {
      panels_.push_back(request);
      return answer_;
    });
  }
  void TearDown() override {
    // Both hooks capture this fixture and must be gone before it is destroyed.
    Zell::DFilePanel::SetDialogScript(previousScript_);
    Zell::DAlert::SetModalRunner(nullptr);
    tavrel::test::CloseDocuments();
  }
  void Report() { controller_->FindCommand("cmd_report_problem_file")->Execute(nullptr); }
  void Choose(const std::string& path) {
    answer_.confirmed = true;
    answer_.paths = {path};
  }

  std::shared_ptr<SAppController> controller_ = Zell::DCreate<SAppController>();
  std::vector<std::shared_ptr<SDocument>> made_;
  std::vector<tavrel::test::SeenAlert> alerts_;
  std::vector<Zell::DFilePanelRequest> panels_;
  Zell::DFilePanelAnswer answer_;
  Zell::DFilePanel::DialogScript previousScript_;
  std::string press_;
};

TEST_F(ProblemReportCommandTest, TheFrontmostDocumentIsReportedOnlyAfterReport) {
  auto document = controller_->OpenDocument("/media/movie.mov");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(SAppController::FrontmostDocument(), document);

  press_ = "Cancel";
  Report();
  // The count starts with the test, so one alert also shows that opening the movie raised none.
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].title, "Report Problem");
  EXPECT_EQ(alerts_[0].message, "Are you sure you want to report a problem with this file?");
  EXPECT_EQ(alerts_[0].informative, "The file extension and media format information will be sent to Quillmarsh.");
  EXPECT_EQ(alerts_[0].buttons, (std::vector<std::string>{"Report", "Cancel"}));
  EXPECT_TRUE(ReportRecordingDocument::reports.empty());

  press_ = "Report";
  Report();
  // One report after two runs: the cancelled run added nothing.
  ASSERT_EQ(ReportRecordingDocument::reports.size(), 1u);
  EXPECT_EQ(ReportRecordingDocument::reports[0].document, document.get());
  // No text: the form then has no "additional_info" field.
  EXPECT_EQ(ReportRecordingDocument::reports[0].additionalInfo, "");
  EXPECT_TRUE(panels_.empty());
}

TEST_F(ProblemReportCommandTest, WithoutADocumentTheChosenFilesDocumentIsReportedWithoutAsking) {
  Choose("/media/chosen.mov");
  Report();
  ASSERT_EQ(panels_.size(), 1u);
  EXPECT_EQ(panels_[0].kind, Zell::DFilePanelRequest::Kind::kOpenFile);
  ASSERT_EQ(made_.size(), 1u);
  EXPECT_EQ(made_[0]->path_(), "/media/chosen.mov");
  ASSERT_EQ(ReportRecordingDocument::reports.size(), 1u);
  EXPECT_EQ(ReportRecordingDocument::reports[0].document, made_[0].get());
  EXPECT_EQ(ReportRecordingDocument::reports[0].additionalInfo, "");
  EXPECT_TRUE(alerts_.empty());
}

TEST_F(ProblemReportCommandTest, ACancelledPanelOrARefusedFileSendsNothing) {
  // Choose() has not been called, so the default answer_ plays the cancelled panel.
  Report();
  EXPECT_EQ(panels_.size(), 1u);
  EXPECT_TRUE(made_.empty());
  EXPECT_TRUE(ReportRecordingDocument::reports.empty());

  // The refused file's own alert offers its report; the command sends nothing itself.
  Choose("/media/empty.mov");
  press_ = "OK";
  Report();
  // One alert over both runs: the cancelled panel raised none, and the refused file brought the
  // open error without a confirmation.
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].message, "An error occurred while trying to open the file.");
  EXPECT_TRUE(ReportRecordingDocument::reports.empty());
  EXPECT_EQ(SAppController::FrontmostDocument(), nullptr);
}

}  // namespace
