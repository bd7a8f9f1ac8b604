// The store package export as the user runs it, over the shell's own loading of the resources: the
// warning that lists what the media lacks, the export details, and the package settings dialog that
// the details' Export button opens, each with the views of its template.

#include <gtest/gtest.h>

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "ShellTesting.h"
#include "document/document/SDocument.h"
#include "document/export/SExportDetailsController.h"
#include "document/package/SiTunesStorePackageSettingsController.h"
#include "document/package/SiTunesStorePackageValidationController.h"
#include "mox/MoxFixtures.h"
#include "views/QtApplication.h"
#include "views/alert/DAlert.h"
#include "views/alert/DDialogController.h"
#include "views/controls/DButton.h"
#include "views/controls/DStaticText.h"
#include "views/controls/DSysButton.h"
#include "views/controls/DTextField.h"
#include "views/view/DBaseView.h"

namespace {

class StorePackageDialogsTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::ProductApplication();
    controller_->SetDocumentMaker(nullptr);
    controller_->ApplicationInitialized();
  }
  void TearDown() override {
    Zell::DAlert::SetModalRunner(nullptr);
    tavrel::test::CloseDocuments();
  }

  // Presses the named button of a dialog's content; false when the content has no such button.
  static bool Press(const std::shared_ptr<Zell::DDialogController>& dialog, const char* name) {
    auto view = dialog ? dialog->View() : nullptr;
    auto button = view ? Zell::DCast<Zell::DButton>(view->FindViewByName(name)) : nullptr;
    if (!button || !button->Widget()) return false;
    button->Widget()->click();
    return true;
  }

  std::shared_ptr<SAppController> controller_ = Zell::DCreate<SAppController>();
};

// 8-bit PCM beside ProRes 422 HQ: the warning shows its two problems, Continue leads to the details,
// whose Export opens the settings with the fields of the package.
TEST_F(StorePackageDialogsTest, ExportOpensTheSettingsAfterTheWarningAndTheDetails) {
  controller_->OpenDocument(tavrel::test::FixturePath("store-pcm8.mov"));
  ASSERT_EQ(Zell::DApp()->Documents().size(), 1u);
  auto document = std::dynamic_pointer_cast<SDocument>(Zell::DApp()->Documents().front());
  ASSERT_TRUE(document);

  std::vector<std::string> titles;
  std::string summary;
  bool providerField = false;
  Zell::DAlert::SetModalRunner([&](QDialog& dialog) {
    const std::string title = dialog.windowTitle().toStdString();
    titles.push_back(title);
    bool pressed = false;
    if (title == "Export Warning") {
      auto warning = document->packageValidationController();
      auto text = warning && warning->View()
                      ? Zell::DCast<Zell::DStaticText>(warning->View()->FindViewByName("Summary"))
                      : nullptr;
      if (text) summary = text->text_();
      pressed = Press(warning, "Continue_Button");
    } else if (title == "Export iTunes Store Package") {
      pressed = Press(document->exportDetailsController(), SExportDetailsController::kExportButton);
    } else if (title == "iTunes Store Package Settings") {
      auto settings = document->packageSettingsController();
      providerField = settings && settings->View() &&
                      Zell::DCast<Zell::DTextField>(settings->View()->FindViewByName("ProviderName"));
      pressed = Press(settings, "Cancel_Button");
    }
    if (!pressed) dialog.reject();
  });
  document->ExportiTunesStorePackage();

  EXPECT_EQ(titles, (std::vector<std::string>{"Export Warning", "Export iTunes Store Package",
                                              "iTunes Store Package Settings"}));
  EXPECT_EQ(summary, "2 problems found.");
  EXPECT_TRUE(providerField) << "the settings dialog has no content";
}

}  // namespace
