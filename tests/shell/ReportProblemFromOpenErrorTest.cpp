// The open-error alert's "Report Problem..." button: it reports the document that failed to open
// (or, for a secondary file, the frontmost document) with the error's own text, while the alert
// names the file; "OK" reports nothing. The request that reaches the support service holds nothing
// of the file's folder or name.

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>

#include <filesystem>

#include <memory>
#include <string>
#include <vector>

#include "ShellTesting.h"
#include "app/LoopbackHttpServer.h"
#include "core/object/DCreate.h"
#include "document/document/SDocument.h"
#include "media/asset/MoxAsset.h"
#include "media/presentation/SPresentation.h"
#include "shell/SAppController.h"
#include "views/QtApplication.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"
#include "views/alert/DAlert.h"

namespace {

struct SentReport {
  const SDocument* document;
  std::string additionalInfo;
};

// Opens as an empty file (no audio, no video) and records its reports instead of sending them.
class ReportingDocument : public SDocument {
 public:
  Zell::DError Open(const std::string& path) override {
    path_ = path;
    auto current = Zell::DCreate<SPresentation>();
    current->asset = Zell::DCreate<MoxAsset>();
    presentation = current;
    return Zell::Dok;
  }
  void ReportProblemFile(const std::string& additionalInfo) override { reports.push_back({this, additionalInfo}); }

  static inline std::vector<SentReport> reports;
};

class ReportProblemFromOpenErrorTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::ProductApplication();
    ReportingDocument::reports.clear();
    controller_->SetDocumentMaker([this]() -> std::shared_ptr<SDocument> {
      made_ = Zell::DCreate<ReportingDocument>();
      return made_;
    });
    // Presses the button whose title the test chose.
    Zell::DAlert::SetModalRunner(
        [this](QDialog& dialog) { alerts_.push_back(tavrel::test::AnswerAlert(dialog, press_)); });
  }
  void TearDown() override { Zell::DAlert::SetModalRunner(nullptr); }

  std::shared_ptr<SAppController> controller_ = Zell::DCreate<SAppController>();
  std::shared_ptr<SDocument> made_;
  std::string press_;
  std::vector<tavrel::test::SeenAlert> alerts_;
};

TEST_F(ReportProblemFromOpenErrorTest, ReportProblemSendsTheFailedDocumentWithTheErrorsOwnText) {
  press_ = "Report Problem...";
  tavrel::test::TemporaryFolder folder("tavrel-report-open");
  const std::string file = folder.Write("empty.mov", "");
  controller_->OpenDocument(file);
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].informative, file + "\nNo usable audio or video could be found.");
  ASSERT_EQ(ReportingDocument::reports.size(), 1u);
  EXPECT_EQ(ReportingDocument::reports[0].document, made_.get());
  EXPECT_EQ(ReportingDocument::reports[0].additionalInfo, "No usable audio or video could be found.");
}

TEST_F(ReportProblemFromOpenErrorTest, OkReportsNothing) {
  press_ = "OK";
  controller_->OpenDocument("/media/empty.mov");
  EXPECT_TRUE(ReportingDocument::reports.empty());
}

TEST_F(ReportProblemFromOpenErrorTest, AnUnusableSecondaryFileReportsTheFrontmostDocument) {
  press_ = "Report Problem...";
  auto frontmost = Zell::DCreate<ReportingDocument>();
  controller_->ShowOpenError(frontmost, Zell::DError(SAppController::kNoSecondarySubtitlesError));
  ASSERT_EQ(ReportingDocument::reports.size(), 1u);
  EXPECT_EQ(ReportingDocument::reports[0].document, frontmost.get());
  EXPECT_EQ(ReportingDocument::reports[0].additionalInfo, "No usable subtitle data could be found.");
}

// The whole road as the user takes it: a file that is no media, opened from a private folder, the
// alert's "Report Problem..." pressed, and the request as the support service receives it.
class OpenErrorReportRequestTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::ProductApplication();
    previousService_ = SDocument::SetProblemReportService({server_.Url("/tavrel"), {"support.example.test"}, {}});
    Zell::DAlert::SetModalRunner(
        [this](QDialog& dialog) { alerts_.push_back(tavrel::test::AnswerAlert(dialog, "Report Problem...")); });
  }
  void TearDown() override {
    Zell::DAlert::SetModalRunner(nullptr);
    SDocument::SetProblemReportService(previousService_);
    tavrel::test::CloseDocuments();
  }

  tavrel::test::LoopbackHttpServer server_{
      [](const tavrel::test::HttpRequestSeen&) { return tavrel::test::HttpReply::Make(200, "OK", ""); }};
  std::shared_ptr<SAppController> controller_ = Zell::DCreate<SAppController>();
  std::vector<tavrel::test::SeenAlert> alerts_;
  SDocument::ProblemReportSettings previousService_;
};

TEST_F(OpenErrorReportRequestTest, TheRequestHoldsNoPartOfThePathWhileTheAlertShowsIt) {
  struct Row {
    const char* label;
    std::string folder, name, extension;
  };
  const Row rows[] = {
      {"plain names", "Kowalski Medical", "Diagnosis Letter.mov", "mov"},
      {"a dotted folder", "Anna.Private", "holiday.MP4", "MP4"},
      {"a name whose dot is no extension", "Rechnungen", "Brief an.Frau Nowak", ""},
      {"a name without extension", "Bewerbung", "Lebenslauf-Schmidt", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    tavrel::test::TemporaryFolder home("tavrel-report-path");
    const std::string folder = home.MakeFolder(row.folder);
    const std::string file = home.Write(row.folder + "/" + row.name, "this is no media file, only text");
    alerts_.clear();
    const size_t before = server_.Requests().size();
    tavrel::test::LogCapture log;
    EXPECT_FALSE(controller_->OpenDocument(file));
    ASSERT_TRUE(tavrel::test::WaitUntil([&] { return log.Contains("Report Problem File: Received Code: "); }))
        << log.Text();
    ASSERT_FALSE(alerts_.empty());
    EXPECT_NE(alerts_[0].informative.find(file), std::string::npos) << alerts_[0].informative;

    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), before + 1);
    const auto& request = requests.back();
    std::string whole = request.method + " " + request.target + "\n";
    for (const auto& [name, value] : request.headers) whole += name + ": " + value + "\n";
    whole += request.body;
    // Every part of the path: each folder on the way and the name with and without its extension.
    std::vector<std::string> parts = {file, row.name, std::filesystem::path(row.name).stem().string()};
    for (const auto& component : std::filesystem::path(folder))
      if (component.string().size() > 4) parts.push_back(component.string());
    for (const std::string& part : parts) EXPECT_EQ(whole.find(part), std::string::npos) << part << " in\n" << whole;
    EXPECT_NE(request.body.find("No usable audio or video could be found."), std::string::npos) << request.body;
    EXPECT_NE(request.body.find("name=\"file_extension\"\r\n\r\n" + row.extension + "\r\n"), std::string::npos)
        << request.body;
  }
}

}  // namespace
