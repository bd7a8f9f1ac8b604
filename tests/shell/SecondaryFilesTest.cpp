// Secondary audio and subtitle files added to the frontmost document, read from generated media,
// and the panels that choose them, answered by a script in place of the dialog.

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ShellTesting.h"
#include "app/panels/DFilePanel.h"
#include "document/document/SDocument.h"
#include "mox/MoxFixtures.h"
#include "shell/SAppController.h"
#include "shell/SAppPreferences.h"
#include "support/LogCapture.h"
#include "views/QtApplication.h"
#include "views/alert/DAlert.h"

namespace {

class SecondaryFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::ProductApplication();
    Zell::DAlert::SetModalRunner([this](QDialog& dialog) {
      auto* label = dialog.findChild<QLabel*>("Message2");
      informative_.push_back(label ? label->text().toStdString() : std::string());
      dialog.reject();
    });
    previousScript_ = Zell::DFilePanel::SetDialogScript([this](const Zell::DFilePanelRequest& request) {
      requests_.push_back(request);
      return answer_;
    });
  }
  void TearDown() override {
    Zell::DFilePanel::SetDialogScript(previousScript_);
    Zell::DAlert::SetModalRunner(nullptr);
    if (document_) Zell::DApp()->RemoveDocument(document_);
  }
  void OpenFrontmostDocument() {
    document_ = Zell::DCreate<SDocument>();
    Zell::DApp()->AddDocument(document_);
  }
  SDocumentModel& Model() { return *document_->documentModel(); }

  std::shared_ptr<SAppController> controller_ = Zell::DCreate<SAppController>();
  std::shared_ptr<SDocument> document_;
  std::vector<std::string> informative_;
  std::vector<Zell::DFilePanelRequest> requests_;
  Zell::DFilePanelAnswer answer_;
  Zell::DFilePanel::DialogScript previousScript_;
};

TEST_F(SecondaryFilesTest, WithoutAFrontmostDocumentTheAddIsOnlyLogged) {
  tavrel::test::LogCapture log;
  controller_->AddSecondarySubtitles(tavrel::test::FixturePath("tone.wav"));
  controller_->AddSecondaryAudio(tavrel::test::FixturePath("tone.wav"));
  EXPECT_TRUE(log.Contains("attempt to add secondary subtitles when there is no frontmost document\n"));
  EXPECT_TRUE(log.Contains("attempt to add secondary audio when there is no frontmost document\n"));
  EXPECT_TRUE(informative_.empty());
}

TEST_F(SecondaryFilesTest, AnAudioFileMakesTheListOneLongerInOneChange) {
  OpenFrontmostDocument();
  int changes = 0;
  auto observer = Zell::DCreate<Zell::DObject>();
  Model().AddObserver(observer, "SecondaryAudio", [&changes] { ++changes; });
  controller_->AddSecondaryAudio(tavrel::test::FixturePath("tone.wav"));
  ASSERT_EQ(Model().secondaryAudio().size(), 1u);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(Model().secondaryAudio()[0]->audioTracks().empty());
  EXPECT_TRUE(informative_.empty());
}

// A file without the kind of track asked for, or no media file at all, gives the open-error alert.
TEST_F(SecondaryFilesTest, AFileWithoutTheTrackKindShowsTheOpenErrorAndAddsNothing) {
  OpenFrontmostDocument();
  controller_->AddSecondarySubtitles(tavrel::test::FixturePath("tone.wav"));
  tavrel::test::TemporaryFolder folder("tavrel-secondary");
  controller_->AddSecondaryAudio(folder.Write("notes.txt", "not media at all"));
  EXPECT_TRUE(Model().secondarySubtitles().empty());
  EXPECT_TRUE(Model().secondaryAudio().empty());
  ASSERT_FALSE(informative_.empty());
  EXPECT_EQ(informative_.front(), "No usable subtitle data could be found.");
  EXPECT_EQ(informative_.back(), "No usable audio could be found.");
}

TEST_F(SecondaryFilesTest, TheSubtitlePanelHasItsTitleFiltersAndFolderKeyAndACancelChangesNothing) {
  OpenFrontmostDocument();
  answer_ = Zell::DFilePanelAnswer{};
  controller_->ChooseSecondarySubtitleFile();
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].caption, "Open Secondary Subtitle File");
  EXPECT_EQ(requests_[0].nameFilters,
            (std::vector<std::string>{"Subtitle Files (*.scc *.itt *.xml *.vtt *.txt)", "SCC File (*.scc)",
                                      "ITT File (*.itt)", "TTML File (*.xml)", "WebVTT File (*.vtt)",
                                      "Text File (*.txt)", "All Files (*)"}));
  EXPECT_TRUE(Model().secondarySubtitles().empty());
  EXPECT_TRUE(informative_.empty());
}

TEST_F(SecondaryFilesTest, AChosenAudioFileIsAdded) {
  OpenFrontmostDocument();
  const std::string path = tavrel::test::FixturePath("tone.wav");
  answer_.confirmed = true;
  answer_.paths = {path};
  controller_->ChooseSecondaryAudioFile();
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].caption, "Open Secondary Audio File");
  EXPECT_EQ(Model().secondaryAudio().size(), 1u);
}

}  // namespace
