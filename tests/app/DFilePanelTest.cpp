/*
 * Tests the file panel at three levels: the filter texts it builds, the requests it hands to a
 * dialog, and the real Qt dialog. In the middle level a script replaces the dialog; it stores each
 * request and returns a queued answer, so the panel's completion has run by the time the call
 * returns. Preferences link one run to the next, because the folder of a confirmed path is stored
 * there and read back as the next start folder. The last test needs a running application and
 * takes place in a child process.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "TestProduct.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/panels/DFilePanel.h"
#include "app/preferences/DPreferences.h"
#include "core/object/DObject.h"
#include "core/object/DCreate.h"
#include "core/util/DPath.h"
#include "support/TemporaryFolder.h"

namespace {

using Zell::DFilePanel;
using Zell::DFilePanelAnswer;
using Zell::DFilePanelRequest;

// One row of the table: filters go in as description and comma-separated extensions, text is the
// joined form expected from CreateFilter, and qtFilters is the list for Qt. The name becomes part
// of the test's name, so it must be unique and made of letters and digits.
struct FilterCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> filters;
  std::string text;
  std::vector<std::string> qtFilters;
};

// GoogleTest finds this by argument type and prints the case name on failure in place of the raw
// bytes of the struct.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class CreateFilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(CreateFilterTest, GivesTheFilterTextAndTheQtFilters) {
  auto panel = Zell::DCreate<DFilePanel>();
  for (const auto& [description, extensions] : GetParam().filters) panel->AddFilter(description, extensions);
  EXPECT_EQ(panel->CreateFilter(), GetParam().text);
  EXPECT_EQ(panel->QtNameFilters(), GetParam().qtFilters);
}

// In the first case "scc,itt" becomes "*.scc;*.itt" in the text and "(*.scc *.itt)" for Qt, while
// a lone "*" becomes "*.*" in one and "*" in the other. A filter without extensions keeps its
// place: the text has an empty part between two bars, and Qt gets "(*)".
INSTANTIATE_TEST_SUITE_P(Cases, CreateFilterTest,
                         testing::Values(FilterCase{"SubtitlesAndAllFiles",
                                                    {{"Subtitle Files", "scc,itt"}, {"All Files", "*"}},
                                                    "Subtitle Files|*.scc;*.itt|All Files|*.*",
                                                    {"Subtitle Files (*.scc *.itt)", "All Files (*)"}},
                                         FilterCase{"NoFilters", {}, "", {}},
                                         FilterCase{"EmptyPiecesAreSkipped",
                                                    {{"Movies", ",mov,,mp4,"}},
                                                    "Movies|*.mov;*.mp4",
                                                    {"Movies (*.mov *.mp4)"}},
                                         FilterCase{"FilterWithoutPieces",
                                                    {{"Nothing", ""}, {"Text", "txt"}},
                                                    "Nothing||Text|*.txt",
                                                    {"Nothing (*)", "Text (*.txt)"}}),
                         [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// The dialog is played by a script that records what each run was asked and answers as a user would.
class DFilePanelTest : public testing::Test {
 protected:
  void SetUp() override {
    // Installing a script returns the one it replaces, which is kept for TearDown. The new script
    // captures this fixture, so it must not stay installed once the fixture is gone.
    previous_ = DFilePanel::SetDialogScript([this](const DFilePanelRequest& request) {
      requests_.push_back(request);
      // With no answer queued the run counts as cancelled, so tests that want a cancel simply
      // queue nothing. The request has already been recorded by then.
      if (answers_.empty()) return DFilePanelAnswer{};
      DFilePanelAnswer answer = answers_.front();
      answers_.erase(answers_.begin());
      return answer;
    });
    panel_->SetPreferences(preferences_);
  }
  void TearDown() override { DFilePanel::SetDialogScript(std::move(previous_)); }

  // A plain object stands for the preferences: the real ones belong to a running application.
  std::shared_ptr<Zell::DObject> preferences_ = Zell::DCreate<Zell::DObject>();
  std::shared_ptr<DFilePanel> panel_ = Zell::DCreate<DFilePanel>();
  std::vector<DFilePanelRequest> requests_;
  std::vector<DFilePanelAnswer> answers_;
  DFilePanel::DialogScript previous_;
  tavrel::test::TemporaryFolder temporary_{"tavrel-panel"};
  // Initialised from temporary_, so it has to stay declared after it.
  std::filesystem::path folder_ = temporary_.Path();
};

TEST_F(DFilePanelTest, OpenFileRemembersTheFolderAndStartsThereNextTime) {
  panel_->SetTitle("Open Movie");
  // This name doubles as the preference key under which the chosen folder is stored, as the check
  // on preferences_ below shows.
  panel_->SetInitialName("OpenMediaDirectory");
  panel_->AddFilter("Movies", "mov");
  // A folder that is never created, so the remembered one is sure to be gone.
  const std::string goneFolder = (folder_ / "gone").string();
  // Queued before the call because the script takes its answer while OpenFile is running.
  answers_.push_back({true, {goneFolder + "/a.mov"}});
  int calls = 0;
  panel_->OpenFile([&](bool confirmed, std::string path) {
    ++calls;
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(path, goneFolder + "/a.mov");
  });
  EXPECT_EQ(calls, 1);
  // Guards the indexing that follows; a missing request ends the test instead of reading outside
  // the vector.
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].kind, DFilePanelRequest::Kind::kOpenFile);
  EXPECT_EQ(requests_[0].caption, "Open Movie");
  EXPECT_EQ(requests_[0].nameFilters, std::vector<std::string>{"Movies (*.mov)"});
  EXPECT_EQ(requests_[0].startFolder, "");  // the first run starts where the platform chooses
  EXPECT_EQ(preferences_->AsStringForKeyPath("OpenMediaDirectory"), goneFolder);

  // A remembered folder that exists is where the next panel starts; one that is gone is ignored.
  const std::string movie = (folder_ / "b.mov").string();
  answers_.push_back({true, {movie}});
  // A null completion is allowed, and the confirmed folder is remembered all the same: the next
  // request starts in it.
  panel_->OpenFile(nullptr);
  EXPECT_EQ(requests_[1].startFolder, "");  // the first folder does not exist
  // No answer is left, so this run is cancelled; it serves only to record where the panel would
  // start.
  panel_->OpenFile(nullptr);
  EXPECT_EQ(requests_[2].startFolder, folder_.string());
}

// The paths come from two folders, and "/m/one" is stored because "/m/one/a.mov" is first in the
// list. The title is set but must not reach the request, whose caption stays empty.
TEST_F(DFilePanelTest, OpenFilesPassesThePathsInOrderAndStoresTheFirstFolder) {
  panel_->SetTitle("not shown");
  panel_->SetInitialName("OpenMediaDirectory");
  const std::vector<std::string> chosen{"/m/one/a.mov", "/m/two/b.mov", "/m/one/c.mov"};
  answers_.push_back({true, chosen});
  int calls = 0;
  panel_->OpenFiles([&](bool confirmed, std::vector<std::string> paths) {
    ++calls;
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(paths, chosen);
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(requests_[0].kind, DFilePanelRequest::Kind::kOpenFiles);
  EXPECT_EQ(requests_[0].caption, "");
  EXPECT_EQ(preferences_->AsStringForKeyPath("OpenMediaDirectory"), "/m/one");
}

// Nothing is queued, so all three kinds of run end in a cancel. Each completion must still be
// called exactly once, giving 3, and no folder may be stored.
TEST_F(DFilePanelTest, CancelCallsEveryCompletionOnceWithNothing) {
  panel_->SetInitialName("OpenMediaDirectory");
  int calls = 0;
  panel_->OpenFile([&](bool confirmed, std::string path) {
    ++calls;
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(path, "");
  });
  panel_->OpenFiles([&](bool confirmed, std::vector<std::string> paths) {
    ++calls;
    EXPECT_FALSE(confirmed);
    EXPECT_TRUE(paths.empty());
  });
  panel_->SaveFile("/out/a.png", [&](bool confirmed, std::string path) {
    ++calls;
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(path, "");
  });
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(preferences_->IsPopulatedForKeyPath("OpenMediaDirectory"));
}

// The suggested path is taken apart: "Frame 12.png" gives the name "Frame 12" and the suffix
// "png", its folder becomes the start folder, and the filter selected is the one whose single
// extension is png. The first filter also lists png but is passed over.
TEST_F(DFilePanelTest, SaveFileProposesTheNameFilterAndFolderOfTheSuggestion) {
  panel_->AddFilter("JPEG File", "jpeg,png");  // several extensions never match
  panel_->AddFilter("PNG File", "png");
  panel_->AddFilter("JPEG File", "jpeg");
  const std::string suggested = (folder_ / "Frame 12.png").string();
  answers_.push_back({true, {(folder_ / "Frame 12.png").string()}});
  std::string saved;
  panel_->SaveFile(suggested, [&](bool confirmed, std::string path) {
    EXPECT_TRUE(confirmed);
    saved = path;
  });
  EXPECT_EQ(saved, suggested);
  // Use this reference only before the next SaveFile: recording another request may reallocate the
  // vector and leave it dangling.
  const DFilePanelRequest& request = requests_.at(0);
  EXPECT_EQ(request.kind, DFilePanelRequest::Kind::kSaveFile);
  EXPECT_EQ(request.proposedName, "Frame 12");
  EXPECT_EQ(request.defaultSuffix, "png");
  EXPECT_EQ(request.selectedNameFilter, "PNG File (*.png)");
  EXPECT_EQ(request.startFolder, folder_.string());
  EXPECT_TRUE(request.confirmOverwrite);

  // A folder that does not exist, or a bare name, leaves the start to the platform.
  panel_->SaveFile("/no/such/folder/x.png", nullptr);
  EXPECT_EQ(requests_.at(1).startFolder, "");
  // With neither a folder nor an extension, there is nothing to derive a start folder, suffix or
  // filter from, so all three stay empty.
  panel_->SaveFile("bare", nullptr);
  EXPECT_EQ(requests_.at(2).startFolder, "");
  EXPECT_EQ(requests_.at(2).defaultSuffix, "");
  EXPECT_EQ(requests_.at(2).selectedNameFilter, "");
}

TEST_F(DFilePanelTest, ValidatorKeepsTheSaveDialogOpenUntilItAccepts) {
  std::vector<std::string> asked;
  panel_->SetValidator([&](std::string path) {
    asked.push_back(path);
    return path != "/out/taken.png";
  });
  EXPECT_FALSE(panel_->ValidatePath("/out/taken.png"));
  // The direct call above already asked the validator once; clearing leaves only the questions
  // that come from the dialog.
  asked.clear();
  // Takes the place of the fixture's script, so requests_ and answers_ play no part from here on.
  // TearDown still puts back the script saved in SetUp.
  DFilePanel::SetDialogScript([&](const DFilePanelRequest& request) {
    // The user confirms a refused name first, then another one.
    for (const std::string path : {"/out/taken.png", "/out/free.png"})
      if (request.acceptPath(path)) return DFilePanelAnswer{true, {path}};
    return DFilePanelAnswer{};
  });
  std::string saved;
  panel_->SaveFile("/out/taken.png", [&](bool confirmed, std::string path) {
    EXPECT_TRUE(confirmed);
    saved = path;
  });
  EXPECT_EQ(saved, "/out/free.png");
  // Two entries mean that each name was put to the validator once, and that the accepted one was
  // not checked again after the dialog closed.
  EXPECT_EQ(asked, (std::vector<std::string>{"/out/taken.png", "/out/free.png"}));

  // A panel that is gone while its dialog is open accepts the path unasked.
  const DFilePanelRequest request = panel_->SaveRequest("/out/taken.png");
  // The request outlives the panel here. Its acceptPath must notice that and return true, although
  // the validator would have refused this very path.
  panel_.reset();
  EXPECT_TRUE(request.acceptPath("/out/taken.png"));
}

// The Qt dialog itself, run modally on the offscreen platform.
class QtFileDialogTest : public testing::Test {
 protected:
  // QApplication takes argc by reference and keeps using argv, so these members must be declared
  // before it and live as long as it does. The argument list ends with a null pointer, as in main.
  int argc_ = 1;
  char name_[8] = "tests";
  char* argv_[2] = {name_, nullptr};
  QApplication application_{argc_, argv_};
};

// The dialog is configured but never shown, so its settings can be read back directly. The suffix
// and the selected filter both follow from the ".png" of the suggested name.
TEST_F(QtFileDialogTest, ConfigureAppliesTheSaveRequest) {
  auto panel = Zell::DCreate<DFilePanel>();
  panel->AddFilter("PNG File", "png");
  panel->AddFilter("All Files", "*");
  panel->SetTitle("Export Frame");
  const std::string folder = std::filesystem::temp_directory_path().string();
  QFileDialog dialog;
  DFilePanel::ConfigureDialog(dialog, panel->SaveRequest(folder + "/Frame 12.png"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export Frame"));
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog.nameFilters(), (QStringList{"PNG File (*.png)", "All Files (*)"}));
  EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("PNG File (*.png)"));
  EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("png"));
  EXPECT_EQ(dialog.directory().absolutePath().toStdString(), folder);
  EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
}

TEST_F(QtFileDialogTest, RefusedPathKeepsTheDialogOpen) {
  auto panel = Zell::DCreate<DFilePanel>();
  const std::string folder = std::filesystem::temp_directory_path().string();
  int asked = 0;
  panel->SetValidator([&](std::string) {
    ++asked;
    return false;
  });
  // Set from the timer below. SaveFile blocks in the dialog's own event loop, so the timer has to
  // be queued before that call; it then fires while the dialog is open, and the captured locals
  // are still alive.
  bool stillOpen = false;
  // The first confirmation is refused; the dialog is then still shown and the user cancels.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QString::fromStdString(folder + "/refused.png"));
    // QFileDialog declares accept as protected, so the call goes through the public one of
    // QDialog; being virtual, it still runs the file dialog's version.
    static_cast<QDialog*>(dialog)->accept();  // the Ok button
    // Read before reject, which would hide the dialog and make the answer false either way.
    stillOpen = dialog->isVisible();
    dialog->reject();
  });
  int calls = 0;
  panel->SaveFile(folder + "/refused.png", [&](bool confirmed, std::string path) {
    ++calls;
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(path, "");
  });
  // The refused confirmation must not reach the completion; the single call comes from the cancel,
  // and the cancel does not ask the validator again.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(stillOpen);
}

// Without a preferences object of its own, a panel remembers folders in the application's
// preferences; the application starts once per process, so this runs in a child process.
TEST(DFilePanelApplicationTest, RemembersInTheApplicationsPreferences) {
  // In this style the child starts the test binary afresh and runs just this test, instead of
  // continuing from a fork of the current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::string result;
        tavrel::test::Scenario().firstTask = [&] {
          // Not restored afterwards, since the child process ends with this test.
          DFilePanel::SetDialogScript([](const DFilePanelRequest&) {
            return DFilePanelAnswer{true, {"/tmp/x/a.mov"}};
          });
          auto panel = Zell::DCreate<DFilePanel>();
          panel->SetInitialName("OpenMediaDirectory");
          // The completion assigns result and runs inside this call, so the remembered folder has
          // to be appended after it. Together they give "1 /tmp/x/a.mov remembered=/tmp/x", where
          // the 1 is the confirmed flag.
          panel->OpenFile([&](bool confirmed, std::string path) { result = std::to_string(confirmed) + " " + path; });
          result += " remembered=" + Zell::DPrefs()->AsStringForKeyPath("OpenMediaDirectory");
          Zell::DApp()->Shutdown();
        };
        tavrel::test::RunProduct({"tavrel-test"}, [&] { return result; });
      },
      testing::ExitedWithCode(0), testing::HasSubstr("rc=0 1 /tmp/x/a.mov remembered=/tmp/x\n"));
}

}  // namespace
