// The store package dialogs made from the project's templates: the settings dialog bound to a fresh
// settings object, the validation dialog bound to its controller, and the document's part once the
// settings dialog is confirmed.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTableView>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include "DocumentTestSupport.h"
#include "PackageTestSupport.h"
#include "app/application/DApp.h"
#include "app/resources/DAppResources.h"
#include "core/util/DFormatter.h"
#include "core/util/DLocale.h"
#include "core/xml/DObjectFactory.h"
#include "document/package/SFormatterPackageCode.h"
#include "document/package/SiTunesStorePackageSettingsController.h"
#include "document/package/SiTunesStorePackageValidationController.h"
#include "media/MediaFixtures.h"
#include "media/tables/CountryNames.h"
#include "support/LogCapture.h"
#include "media/tracks/MoxAudioTrack.h"
#include "views/controls/DButton.h"
#include "views/controls/DComboBox.h"
#include "views/controls/DSysComboBox.h"
#include "views/controls/DPopup.h"
#include "views/controls/DStaticText.h"
#include "views/controls/DSysListView.h"
#include "views/controls/DTableView.h"
#include "views/controls/DTextField.h"
#include "views/view/DBaseView.h"
#include "views/view/DStandardViewTypes.h"

namespace {

using Tavrel::SiTunesStorePackageAsset;
using Tavrel::SiTunesStorePackageSettings;

// The templates as the application ships them, loaded once.
void LoadPackageTemplates() {
  // A static local is initialised once in the process, so later calls from either fixture do
  // nothing. The view types, XML types and formatter are registered before the templates that use
  // them are loaded.
  static const bool loaded = [] {
    Zell::DStandardViewTypes::Install();
    Zell::DObjectFactory::RegisterStandardTypes();
    // The application's formatter that the territory and language fields name.
    Zell::DFormatters()->Register("PackageCode", [] { return Zell::DCreate<Tavrel::SFormatterPackageCode>(); });
    // The files the application loads them from.
    Zell::DAppRes()->LoadViewTemplates("itunespackages.xml");
    Zell::DAppRes()->LoadViewTemplates("itunesvalidation.xml");
    return true;
  }();
  (void)loaded;
}

class PackageDialogsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The dialog reads and writes the provider name in the preferences, so a name typed in one
    // test would otherwise show up in the next.
    ASSERT_TRUE(tavrel::test::FreshPreferences());
    LoadPackageTemplates();
  }
};

TEST_F(PackageDialogsTest, TheSettingsDialogEditsANewSettingsObject) {
  // Has to be stored before the dialog is created, as the new settings object takes its provider
  // name from there.
  Zell::DPrefs()->SetStringForKeyPath("iTunesStorePackage_ProviderName", "Stored Provider");
  // Capturing starts before the dialog exists, so that messages logged while its view is built are
  // caught as well.
  tavrel::test::LogCapture log;
  auto dialog = Zell::DCreate<SiTunesStorePackageSettingsController>();
  ASSERT_TRUE(dialog->View());
  auto settings = dialog->settings();
  ASSERT_TRUE(settings);
  auto provider = Zell::DCast<Zell::DTextField>(dialog->View()->FindViewByName("ProviderName"));
  ASSERT_TRUE(provider);
  EXPECT_EQ(provider->text_(), "Stored Provider");
  // One assignment to the field passes through the binding to the settings object and on to the
  // preferences; the two checks below follow it that far.
  provider->text_ = std::string("Typed Provider");
  EXPECT_EQ(settings->providerName(), "Typed Provider");
  EXPECT_EQ(Zell::DPrefs()->AsStringForKeyPath("iTunesStorePackage_ProviderName"), "Typed Provider");

  auto proceed = Zell::DCast<Zell::DButton>(dialog->View()->FindViewByName("Continue_Button"));
  ASSERT_TRUE(proceed);
  // The provider name alone does not complete the settings; both the locale and the title locale
  // are still empty.
  EXPECT_FALSE(proceed->enabled_()) << "incomplete settings";
  settings->locale = std::string("en_US");
  settings->titleLocale = std::string("en_US");
  // The button is bound to the settings, so filling in the last two values enables it with no
  // further call.
  EXPECT_TRUE(proceed->enabled_());
  EXPECT_TRUE(dialog->View()->FindViewByName("Cancel_Button"));
  EXPECT_FALSE(log.Contains("Cannot find controller")) << log.Text();
}

TEST_F(PackageDialogsTest, TheValidationDialogShowsTheSummary) {
  auto dialog = Zell::DCreate<Zell::SiTunesStorePackageValidationController>();
  ASSERT_TRUE(dialog->View());
  auto presentation = Zell::DCreate<SPresentation>();
  dialog->presentation = presentation;
  // The validation works on the presentation set just before, and the summary label follows its
  // result.
  dialog->RunValidation();
  auto summary = Zell::DCast<Zell::DStaticText>(dialog->View()->FindViewByName("Summary"));
  ASSERT_TRUE(summary);
  // A presentation with nothing in it yields one problem, and one takes the singular wording; the
  // test of the problem list covers the plural.
  EXPECT_EQ(summary->text_(), "1 problem found.");
  EXPECT_TRUE(dialog->View()->FindViewByName("Continue_Button"));
}

// The two pop-ups hold their entries, show the settings' values and write the one chosen.
TEST_F(PackageDialogsTest, ThePackageAndAssetPopupsHoldTheirEntries) {
  auto dialog = Zell::DCreate<SiTunesStorePackageSettingsController>();
  ASSERT_TRUE(dialog->View());
  auto settings = dialog->settings();
  struct Case {
    const char* name;
    std::vector<std::string> titles;
  };
  for (const Case& c :
       {Case{"PackageType", {"Standard", "Original language"}}, Case{"AssetType", {"Full", "Preview"}}}) {
    SCOPED_TRACE(c.name);
    auto popup = Zell::DCast<Zell::DPopupXp>(dialog->View()->FindViewByName(c.name));
    ASSERT_TRUE(popup);
    std::vector<std::string> titles;
    for (const auto& item : popup->content_()) titles.push_back(item->AsStringForKeyPath("Title"));
    EXPECT_EQ(titles, c.titles);
    ASSERT_TRUE(popup->selectedObject_());
    // The first entry is selected before anything is chosen: it stands for the value of a new
    // settings object.
    EXPECT_EQ(popup->selectedObject_()->AsStringForKeyPath("Title"), c.titles[0]);
    // Choosing by index writes through the binding. Both settings are read after the loop, so that
    // neither pop-up can have undone the other's value.
    popup->SetSelectedIndex(1);
  }
  EXPECT_EQ(int(settings->packageType()), 1);
  EXPECT_EQ(int(settings->assetType()), 1);
}

// "Continue" follows the language fields as they are typed, not only when the focus leaves them.
TEST_F(PackageDialogsTest, ContinueFollowsTheTypingInTheLanguageFields) {
  // With the provider name in place, the two language fields are all that keeps the button
  // disabled.
  Zell::DPrefs()->SetStringForKeyPath("iTunesStorePackage_ProviderName", "Stored Provider");
  auto dialog = Zell::DCreate<SiTunesStorePackageSettingsController>();
  ASSERT_TRUE(dialog->View());
  auto proceed = Zell::DCast<Zell::DButton>(dialog->View()->FindViewByName("Continue_Button"));
  ASSERT_TRUE(proceed);
  EXPECT_FALSE(proceed->enabled_());
  for (const char* name : {"Locale", "TitleLocale"}) {
    auto box = Zell::DCast<Zell::DComboBox>(dialog->View()->FindViewByName(name));
    ASSERT_TRUE(box && box->Widget()) << name;
    for (const QChar c : QString("en_US")) {
      // The event carries its character as text with key code 0. It goes to the line edit inside
      // the combo box, which is the widget that takes typing.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(box->Widget()->lineEdit(), &press);
    }
  }
  // No focus event has been sent at this point, so the values can only have come from the key
  // presses.
  EXPECT_EQ(dialog->settings()->locale(), "en_US");
  EXPECT_EQ(dialog->settings()->titleLocale(), "en_US");
  EXPECT_TRUE(proceed->enabled_());
}

// The territory and language fields list their choices; one chosen from the open list is stored as
// its code, which the package names, and text typed without one as it is typed.
TEST_F(PackageDialogsTest, TheTerritoryAndLanguageFieldsListTheirChoicesAndKeepTheCode) {
  auto dialog = Zell::DCreate<SiTunesStorePackageSettingsController>();
  ASSERT_TRUE(dialog->View());
  auto settings = dialog->settings();
  const auto locales = Zell::DLocale::AvailableLocales();
  ASSERT_FALSE(locales.empty());
  struct Case {
    const char* name;
    size_t count;
    std::string chosen;
    std::string code;
    // Reads the setting that belongs to the field at the moment of the call, so one loop can check
    // four different properties after each step.
    std::function<std::string()> stored;
  };
  const std::string english = "English (United States) (en-US)";
  // Without this entry the rows for the three language fields would have nothing to choose.
  ASSERT_NE(std::find(locales.begin(), locales.end(), english), locales.end());
  for (const Case& c :
       {Case{"Territory", CountryNames.size(), "Andorra (AD)", "AD", [&] { return settings->territory(); }},
        Case{"Locale", locales.size(), english, "en-US", [&] { return settings->locale(); }},
        Case{"OriginalSpokenLocale", locales.size(), english, "en-US",
             [&] { return settings->originalSpokenLocale(); }},
        Case{"TitleLocale", locales.size(), english, "en-US", [&] { return settings->titleLocale(); }}}) {
    SCOPED_TRACE(c.name);
    auto box = Zell::DCast<Zell::DComboBox>(dialog->View()->FindViewByName(c.name));
    ASSERT_TRUE(box && box->Widget());
    Zell::DSysComboBox* widget = box->Widget();
    ASSERT_EQ(size_t(widget->count()), c.count);
    // The result is -1 when no entry has this exact text, which the next check rules out before
    // the row is used.
    const int row = widget->findText(QString::fromStdString(c.chosen));
    ASSERT_GE(row, 0);
    // Focus comes first, as it would when a user clicks into the field.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(widget, &in);
    widget->hidePopup();  // as the open list closes on the choice
    // Emitted by hand, since no real click takes place; the field learns only the row and has to
    // find the code for it.
    emit widget->activated(row);
    // The code is the part in brackets: "Andorra (AD)" is stored as "AD", and the English entry as
    // "en-US".
    EXPECT_EQ(c.stored(), c.code);
    // Leaving the field must not store the text of the entry over the code; afterwards the field
    // itself shows the code too.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(widget, &out);
    EXPECT_EQ(c.stored(), c.code);
    EXPECT_EQ(widget->currentText().toStdString(), c.code);

    // Typed by name, the code once the name is complete; the field keeps what was typed.
    QCoreApplication::sendEvent(widget, &in);
    // With everything selected, the first key replaces the old text instead of adding to it.
    widget->lineEdit()->selectAll();
    for (const QChar ch : QString::fromStdString(c.chosen)) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(widget->lineEdit(), &press);
    }
    // Text and setting differ here on purpose: the field keeps the full name while the setting
    // already holds the code.
    EXPECT_EQ(widget->currentText().toStdString(), c.chosen);
    EXPECT_EQ(c.stored(), c.code);
    widget->lineEdit()->selectAll();
    for (const QChar ch : QString("fr_FR")) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(widget->lineEdit(), &press);
    }
    EXPECT_EQ(widget->currentText(), "fr_FR");
    // "fr_FR" is not the full name of an entry, so there is no code to look up and the text itself
    // is stored.
    EXPECT_EQ(c.stored(), "fr_FR");
    // Losing the focus after free text must leave the setting as typed.
    QCoreApplication::sendEvent(widget, &out);
    EXPECT_EQ(c.stored(), "fr_FR");
  }
}

// Each problem is a row of the list under the summary that counts them.
TEST_F(PackageDialogsTest, TheValidationDialogListsEachProblem) {
  auto dialog = Zell::DCreate<Zell::SiTunesStorePackageValidationController>();
  ASSERT_TRUE(dialog->View());
  auto presentation = Zell::DCreate<SPresentation>();
  auto track = Zell::DCreate<MoxAudioTrack>();
  // A track with this rate and format, in a presentation with no other content, gives at least the
  // two problems that the plural summary needs.
  track->sampleRate = 44100;
  track->format = static_cast<MoxAudioFormat>(Quillmarsh::Mox::FourCC("twos"));
  presentation->audioTracks = std::vector<std::shared_ptr<MoxAudioTrack>>{track};
  dialog->presentation = presentation;
  dialog->RunValidation();
  auto table = Zell::DCast<Zell::DTableView>(dialog->View()->FindViewByName("Errors"));
  ASSERT_TRUE(table);
  // The count is taken from the controller rather than written here, so the test holds when a rule
  // of the validation is added.
  const size_t problems = dialog->errors()->arrangedObjects().size();
  ASSERT_GE(problems, 2u);
  EXPECT_EQ(Zell::DCast<Zell::DStaticText>(dialog->View()->FindViewByName("Summary"))->text_(),
            std::to_string(problems) + " problems found.");
  // The table is checked at both ends: the rows of the Qt model and the cell views made for them
  // must each match the number of problems.
  ASSERT_TRUE(table->Widget() && table->Widget()->model());
  EXPECT_EQ(size_t(table->Widget()->model()->rowCount()), problems);
  EXPECT_EQ(table->CellViews().size(), problems);
}

// Joins the document fixture to a settings dialog, because the step after the dialog is confirmed
// belongs to the document.
class SettingsContinueTest : public tavrel::test::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    ASSERT_TRUE(tavrel::test::FreshPreferences());
    LoadPackageTemplates();
    // Created after the preferences are reset and the templates are loaded, as the dialog depends
    // on both.
    dialog = Zell::DCreate<SiTunesStorePackageSettingsController>();
    ASSERT_TRUE(dialog->settings());
    // The document takes the settings from the controller it holds here, so the tests can read the
    // results through `dialog`.
    document->packageSettingsController = dialog;
  }
  std::shared_ptr<SiTunesStorePackageSettingsController> dialog;
};

TEST_F(SettingsContinueTest, OnlyContinueMakesTheWriter) {
  // The argument is the name of the button that closed the dialog. Another name, or an empty one,
  // makes no packager.
  document->OnPackageSettingsContinue("Cancel_Button");
  document->OnPackageSettingsContinue("");
  EXPECT_FALSE(document->packager());
}

TEST_F(SettingsContinueTest, FillsTheSettingsFromTheDocument) {
  auto red = tavrel::test::ChapterImage(Qt::red);
  document->chapters = {tavrel::test::Chapter("One", 10, nullptr), tavrel::test::Chapter("Two", 50, red)};
  auto video = Zell::DCreate<MoxVideoTrack>();
  video->framerate = Zell::DSize(25, 1);
  video->cleanAperture = Zell::DThickness(8, 0, 8, 0);
  Asset().videoTrack = video;

  // An added audio file whose track in the presentation speaks German, and one without a track.
  auto german = Zell::DCreate<MoxAsset>();
  german->path = std::string("/media/german.wav");
  // The language is found through the track in the presentation that belongs to the file, so the
  // track has to be linked to the asset and added there.
  auto germanTrack = Zell::DCreate<MoxAudioTrack>();
  germanTrack->SetAsset(german, 0);
  germanTrack->language = std::string("de_DE");
  presentation->AddAudioTrack(germanTrack);
  auto silent = Zell::DCreate<MoxAsset>();
  silent->path = std::string("/media/other.wav");
  // The second file has no such track and shows what locale is used then.
  Model().secondaryAudio = {german, silent};
  auto subtitles = Zell::DCreate<MoxAsset>();
  subtitles->path = std::string("/media/film.srt");
  Model().secondarySubtitles = {subtitles};
  document->path_ = std::string("/media/film.mov");

  document->OnPackageSettingsContinue("Continue_Button");
  auto writer = document->packager();
  ASSERT_TRUE(writer);
  auto settings = dialog->settings();
  // The writer works with the dialog's own settings object, so what the document fills in is what
  // the writer sees.
  EXPECT_EQ(writer->settings(), settings);
  const auto chapters = settings->chapters();
  ASSERT_EQ(chapters.size(), 2u);
  // The chapters in the settings are new objects, so a later change to one need not touch the
  // document's chapter. Title, image and frame number are carried over.
  EXPECT_NE(chapters[0], document->chapters()[0]) << "copies";
  EXPECT_EQ(chapters[1]->title(), "Two");
  EXPECT_EQ(chapters[1]->image(), red);
  EXPECT_EQ(chapters[1]->timeCode()->GetTimeCode().GetTotalFrames(), 50);
  EXPECT_EQ(settings->crop(), Zell::DThickness(8, 0, 8, 0));
  EXPECT_EQ(static_cast<int>(settings->titleTimecodeType()), 4);
  const auto files = settings->secondaryFiles();
  // Audio files come first and subtitles after them: two and one make three.
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0]->path(), "/media/german.wav");
  EXPECT_EQ(files[0]->locale(), "de_DE");
  EXPECT_EQ(static_cast<int>(files[0]->fileType()), 1);
  // The file without a track falls back to "en_US".
  EXPECT_EQ(files[1]->locale(), "en_US");
  EXPECT_EQ(files[2]->path(), "/media/film.srt");
  EXPECT_EQ(static_cast<int>(files[2]->fileType()), 2);
  EXPECT_EQ(writer->PackageFolderPath(), "") << "the path comes from the save panel";
}

TEST_F(SettingsContinueTest, TheFirstTimeCodeOfAnNtscMovieDecidesDropFrame) {
  // The two movies must give different values. As both passes use the same dialog, the 1 of the
  // second also shows that the 2 left by the first is overwritten.
  const std::pair<const char*, int> cases[] = {{"store-drop2997.mov", 2}, {"store-nondrop2997.mov", 1}};
  for (const auto& [fixture, type] : cases) {
    auto loaded = tavrel::test::LoadFixture(fixture);
    ASSERT_TRUE(loaded.reader) << fixture;
    presentation->asset = loaded.asset;
    document->OnPackageSettingsContinue("Continue_Button");
    EXPECT_EQ(static_cast<int>(dialog->settings()->titleTimecodeType()), type) << fixture;
  }
}

}  // namespace
