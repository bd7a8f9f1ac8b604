// The open-error alert's "Report Problem..." button: it reports the document that failed to open
// (or, for a secondary file, the frontmost document) with the alert's description; "OK" reports
// nothing.

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "ShellTesting.h"
#include "core/object/DCreate.h"
#include "document/document/SDocument.h"
#include "media/asset/MoxAsset.h"
#include "media/presentation/SPresentation.h"
#include "shell/SAppController.h"
#include "views/QtApplication.h"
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
    Zell::DAlert::SetModalRunner([this](QDialog& dialog) {
      for (int n = 1;; ++n) {
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("Button%1").arg(n));
        if (!button) break;
        if (button->text().toStdString() == press_) {
          button->click();
          return;
        }
      }
      dialog.reject();
    });
  }
  void TearDown() override { Zell::DAlert::SetModalRunner(nullptr); }

  std::shared_ptr<SAppController> controller_ = Zell::DCreate<SAppController>();
  std::shared_ptr<SDocument> made_;
  std::string press_;
};

TEST_F(ReportProblemFromOpenErrorTest, ReportProblemSendsTheFailedDocumentWithTheDescription) {
  press_ = "Report Problem...";
  tavrel::test::TemporaryFolder folder("tavrel-report-open");
  const std::string file = folder.Write("empty.mov", "");
  controller_->OpenDocument(file);
  ASSERT_EQ(ReportingDocument::reports.size(), 1u);
  EXPECT_EQ(ReportingDocument::reports[0].document, made_.get());
  EXPECT_EQ(ReportingDocument::reports[0].additionalInfo, file + "\nNo usable audio or video could be found.");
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

}  // namespace
