// Edits made as a user makes them, in the real application on a real X server, reach the files the
// exports write. On the inspector's fixture (frame numbers burned in, key frames at 0 and 10 s, an
// English stereo track of 440 Hz left and 880 Hz right, a French mono one, chapters at 0, 7 and 14 s):
// - the user marks a trim with the player's keys away from the key frames and adds the trim row,
//   transcodes the sound, feeds the English track's first channel from its second, makes the French
//   track German, adds a title to the container's metadata through its dialog and exports the movie,
//   which ffprobe and ffmpeg read: picture and sound start at the in frame and last as long as the
//   trim, the time code is the in frame's, the last frame is whole, both English channels sound
//   880 Hz, the languages and the title are the user's;
// - the user marks the trim alike, makes the French track German with the sound passed through and
//   exports a store package through its warning, details and settings dialogs (the settings' pop-ups
//   closed with Escape leave the dialog open, the provider remembered from the dialog cancelled
//   before is replaced by what is typed over it): its movie is trimmed alike and German, its metadata
//   names the provider, the languages, the movie's checksum and the chapters, whose images are the
//   frames at the chapters' times;
// - the user crops and resizes the transcoded picture, goes to the end and exports the frame there,
//   which is ffmpeg's crop and scale of the same frame.

#include "e2e/ExportSteps.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SAppController.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "document/document/SDocument.h"
#include "document/export/SExportDetailsController.h"
#include "document/export/SExportSession.h"
#include "document/package/SiTunesStorePackageSettings.h"
#include "document/package/SiTunesStorePackageSettingsController.h"
#include "document/package/SiTunesStorePackageValidationController.h"
#include "e2e/ClickIntoEditMode.h"
#include "inspector/controller/SInspectorController.h"
#include "inspector/metadata/SAddMetadataController.h"
#include "media/asset/MoxAsset.h"
#include "media/asset/MoxMetadata.h"
#include "media/tracks/MoxAudioChannel.h"
#include "media/tracks/MoxAudioTrack.h"
#include "media/tracks/MoxVideoTrack.h"
#include "playback/PlayState.h"
#include "playback/PlayerController.h"
#include "support/TemporaryFolder.h"
#include "views/alert/DDialogController.h"
#include "views/view/DBaseView.h"

namespace tavrel::e2e {
namespace {

constexpr int64_t kFrameTicks = 400000;  // 25 frames a second
using Mode = SPresentation::ExportModes;
constexpr char kSettingsTitle[] = "iTunes Store Package Settings";
constexpr char kTitleValue[] = "Edited by hand";

// The package settings of the settings dialog on the screen.
std::shared_ptr<Tavrel::SiTunesStorePackageSettings> ShownSettings() {
  auto document = SAppController::FrontmostDocument();
  auto dialog = document ? document->packageSettingsController() : nullptr;
  return dialog ? dialog->settings() : nullptr;
}

std::string Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Md5Of(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Md5);
  hash.addData(&file);
  return hash.result().toHex().toStdString();
}

class EditAndExportE2eTest : public EditE2eTest {
 protected:
  // File > Export Store Package..., the warning's Continue, the details' Export: the settings dialog.
  void OpenPackageSettings(WindowId player, const std::string& name) {
    ASSERT_TRUE(X().Activate(player));
    const QPoint file = MenuTitleOnScreen("File");
    ASSERT_FALSE(file.isNull());
    X().Click(file);
    QPoint entry;
    ASSERT_TRUE(X().WaitUntil([&] { return !(entry = OpenMenuEntryOnScreen("Export Store Package...")).isNull(); },
                              "the File menu"));
    X().Click(entry);
    // H.264 is no ProRes: the warning lists it.
    ASSERT_TRUE(X().WaitForWindow("Export Warning"));
    ASSERT_TRUE(X().WaitUntil([] { return !DialogViewOnScreen(kWarning, "Errors").isNull(); }, "the problem list"));
    X().KeepScreenshot(name + " warning");
    Press(kWarning, "Continue_Button", "the warning's Continue");
    ASSERT_TRUE(X().WaitForWindow("Export iTunes Store Package"));
    Press(kDetails, SExportDetailsController::kExportButton, "the details' Export");
    ASSERT_TRUE(X().WaitForWindow(kSettingsTitle));
    ASSERT_TRUE(
        X().WaitUntil([] { return !DialogViewOnScreen(kSettings, "ProviderName").isNull(); }, "the provider field"));
  }
  // Opens the settings' pop-up, which Escape closes, and nothing more.
  void EscapeFromPopup(const std::function<QPoint()>& at, const std::string& popup) {
    const QPoint point = at();
    ASSERT_FALSE(point.isNull()) << popup;
    X().Click(point);
    ASSERT_TRUE(X().WaitUntil([] { return PopupOpen(); }, popup + "'s list open"));
    X().KeepScreenshot(popup + " open");
    X().Key("Escape");
    ASSERT_TRUE(X().WaitUntil([] { return !PopupOpen(); }, popup + "'s list closed by Escape"));
    EXPECT_TRUE(WindowShown(kSettingsTitle)) << "Escape on " << popup << "'s list closed the settings dialog";
  }
  // Steps the player with Shift+period (ten frames) and Right (one) to the frame, each key once the
  // player has taken the one before.
  void StepTo(int64_t target, int64_t& frame) {
    while (frame < target) {
      const bool ten = target - frame >= 10;
      X().Key(ten ? "shift+period" : "Right");
      frame += ten ? 10 : 1;
      ASSERT_TRUE(X().WaitUntil([&] { return Position() == frame * kFrameTicks; },
                                "the player at frame " + std::to_string(frame)));
    }
  }
  // In at frame 30 (no key frame: they are 0 and 250), out after frame 80, with the player's keys;
  // then the trim row's "+".
  void MarkTrim(WindowId player, int64_t& in, int64_t& out) {
    ASSERT_TRUE(X().Activate(player));
    X().Key("Home");
    ASSERT_TRUE(X().WaitUntil([] { return Position() == 0; }, "the player at the start"));
    int64_t frame = 0;
    StepTo(30, frame);
    X().Key("i");
    StepTo(80, frame);
    X().Key("o");
    ASSERT_TRUE(X().WaitUntil(
        [&] {
          return PresentationIs([&](SPresentation& presentation) {
            if (presentation.trimIn() != 30 * kFrameTicks || presentation.trimOut() != 81 * kFrameTicks) return false;
            in = presentation.trimIn() / kFrameTicks;
            out = presentation.trimOut() / kFrameTicks;
            return true;
          });
        },
        "the trim from frame 30 to the end of frame 80"));
    const QPoint plus = InspectorViewOnScreen("TrimPlusButton");
    ASSERT_FALSE(plus.isNull());
    X().Click(plus);
  }
  void ShowAudioTab() {
    X().Click(InspectorViewOnScreen("AudioTabButton"));
    ASSERT_TRUE(X().WaitUntil([] { return !InspectorViewOnScreen("AudioModePopup").isNull(); }, "the audio tab"));
  }
  // The French track German, typed into its language field.
  void MakeTrackBGerman() {
    X().Click(InspectorCellOnScreen("AudioTrackTable", 1));
    TypeInto("AudioTrackLanguageEdit", "German (de)");
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return PresentationIs([](SPresentation& p) {
            const auto tracks = p.audioTracks();
            return tracks.size() == 2 && tracks[1]->language() == "de";
          });
        },
        "track B in German"));
  }
};

// The source's frames a trimmed export starts and ends with, and its first.
struct TrimFrames {
  QImage in, last, first;
};

// A movie the trim exported: picture and both sounds as long as the trim, within a frame; the in
// frame first, the frame before the out point last, whole; the in frame's time code; the languages.
void ExpectTrimmedMovie(const std::string& written, const TrimFrames& source, int64_t in, int64_t out) {
  SCOPED_TRACE(written);
  const double seconds = double(out - in) / 25.0;
  const QSize small(320, 180);
  const std::string scale = "scale=320:180";
  EXPECT_NEAR(std::atof(Probe(written, "v:0", "stream=duration").c_str()), seconds, 0.04 + 1e-6);
  EXPECT_NEAR(std::atof(Probe(written, "a:0", "stream=duration").c_str()), seconds, 0.04 + 1e-6);
  EXPECT_NEAR(std::atof(Probe(written, "a:1", "stream=duration").c_str()), seconds, 0.04 + 1e-6);
  EXPECT_EQ(Probe(written, "v:0", "stream_tags=timecode"), "01:00:01:05") << "the in frame's";
  const QImage first = NthFrame(written, 0, scale, small);
  const QImage last = NthFrame(written, int(out - in - 1), scale, small);
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(last.isNull());
  EXPECT_LT(Rmse(first, source.in), 0.02) << "the in frame first";
  EXPECT_GT(Rmse(first, source.first), 0.05) << "not the source's first frame";
  EXPECT_LT(Rmse(last, source.last), 0.02) << "the last frame whole";
  EXPECT_EQ(Probe(written, "a:0", "stream_tags=language"), "eng");
  EXPECT_EQ(Probe(written, "a:1", "stream_tags=language"), "deu") << "the language the user gave";
}

TrimFrames SourceTrimFrames(const std::string& clip, int64_t in, int64_t out) {
  const QSize small(320, 180);
  const std::string scale = "scale=320:180";
  return {SourceFrame(clip, int(in), scale, small), SourceFrame(clip, int(out - 1), scale, small),
          SourceFrame(clip, 0, scale, small)};
}

TEST_F(EditAndExportE2eTest, TheTrimmedMovieIsWhatTheUserMade) {
  const std::string clip = InspectClip();
  ASSERT_FALSE(clip.empty());
  const tavrel::test::TemporaryFolder folder("tavrel-e2e-edit-export");
  ASSERT_FALSE(folder.Path().empty());
  const std::string movie = folder.At("trimmed.mov");
  int64_t in = 0, out = 0;
  ASSERT_TRUE(RunInProcess({clip}, [&] {
    const WindowId player = OpenForEditing(clip);
    ASSERT_NE(player, 0u);
    MarkTrim(player, in, out);

    // The sound transcoded in the audio tab.
    ShowAudioTab();
    ChooseNextItem("AudioModePopup");
    ASSERT_TRUE(X().WaitUntil(
        [] { return PresentationIs([](SPresentation& p) { return p.audioExportMode() == Mode::Transcode; }); },
        "the audio transcoded"));

    // The English track's channel 1 from its channel 2: the source pop-up of the channel's row.
    X().Click(InspectorCellOnScreen("AudioTrackTable", 0));
    ChooseNextItem([] { return InspectorCellOnScreen("SingleSourceChannelDisplay", 0, 2); }, "channel 1's source");
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return PresentationIs([](SPresentation& p) {
            const auto tracks = p.audioTracks();
            if (tracks.empty() || tracks[0]->channels().size() != 2) return false;
            const auto channels = tracks[0]->channels();
            return channels[0]->sources().size() == 1 &&
                   channels[0]->singleSourceUniqueID() == channels[1]->singleSourceUniqueID();
          });
        },
        "channel 1 of track A from its channel 2"));
    X().KeepScreenshot("channel mapped");

    MakeTrackBGerman();
    X().KeepScreenshot("audio tab");

    // A title in the container's metadata: its dialog's entry added, its value typed in the table.
    X().Click(InspectorViewOnScreen("ContainerTabButton"));
    QPoint add;
    ASSERT_TRUE(X().WaitUntil([&] { return !(add = InspectorViewOnScreen("ContainerMetadataAddButton")).isNull(); },
                              "the metadata's add button"));
    X().Click(add);
    ASSERT_TRUE(X().WaitForWindow("Add Metadata"));
    // The list is longer than its view: scrolled with the wheel until the title shows, clicked.
    const auto titleRow = [] {
      return InProcessApplication::OnMain([] {
        auto inspector = ShownInspector();
        auto dialog = inspector ? inspector->AddMetadataDialog() : nullptr;
        auto presentation = FrontPresentation();
        auto available =
            presentation && presentation->asset() ? presentation->asset()->availableMetadataController() : nullptr;
        if (!dialog || !dialog->View() || !available) return QPoint();
        const auto items = available->arrangedObjects();
        for (size_t row = 0; row < items.size(); ++row)
          if (auto item = Zell::DCast<MoxMetadata>(items[row]); item && item->keyDescription() == "Title")
            return CellOnScreen(dialog->View()->FindViewByName("AvailableMetadataTable"), int(row));
        return QPoint();
      });
    };
    const QPoint list = InProcessApplication::OnMain([] {
      auto inspector = ShownInspector();
      auto dialog = inspector ? inspector->AddMetadataDialog() : nullptr;
      return dialog && dialog->View() ? CentreOnScreen(dialog->View()->FindViewByName("AvailableMetadataTable"))
                                      : QPoint();
    });
    ASSERT_FALSE(list.isNull()) << "the metadata dialog's list";
    QPoint title;
    for (int wheel = 0; wheel < 20 && (title = titleRow()).isNull(); ++wheel) X().Click(list, 5);
    ASSERT_FALSE(title.isNull()) << "the Title entry in sight";
    X().Click(title);
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return PresentationIs([](SPresentation& p) {
            auto available = p.asset() ? p.asset()->availableMetadataController() : nullptr;
            const auto chosen = available ? available->selection() : std::vector<std::shared_ptr<Zell::DObject>>();
            auto item = chosen.size() == 1 ? Zell::DCast<MoxMetadata>(chosen.front()) : nullptr;
            return item && item->keyDescription() == "Title";
          });
        },
        "the title chosen in the metadata dialog"));
    X().KeepScreenshot("add metadata");
    QPoint addButton;
    ASSERT_TRUE(X().WaitUntil(
        [&] {
          addButton = InProcessApplication::OnMain([] {
            auto inspector = ShownInspector();
            auto dialog = inspector ? inspector->AddMetadataDialog() : nullptr;
            auto view = dialog ? dialog->View() : nullptr;
            return CentreOnScreen(view ? view->FindViewByName(SAddMetadataController::kAddButton) : nullptr);
          });
          return !addButton.isNull();
        },
        "the metadata dialog's Add"));
    X().Click(addButton);
    int titleIndex = -1;
    ASSERT_TRUE(X().WaitUntil(
        [&] {
          titleIndex = InProcessApplication::OnMain([] {
            auto presentation = FrontPresentation();
            auto metadata =
                presentation && presentation->asset() ? presentation->asset()->metadataController() : nullptr;
            const auto items = metadata ? metadata->arrangedObjects() : std::vector<std::shared_ptr<Zell::DObject>>();
            for (size_t row = 0; row < items.size(); ++row)
              if (auto item = Zell::DCast<MoxMetadata>(items[row]); item && item->keyDescription() == "Title")
                return int(row);
            return -1;
          });
          return titleIndex >= 0;
        },
        "the title in the metadata table"));
    // The table shows a few rows of the file's own tags: the wheel brings the added one into sight.
    const QPoint table = InspectorCellOnScreen("FileTabMetadataTable", 0, 1);
    ASSERT_FALSE(table.isNull()) << "the metadata table";
    for (int wheel = 0; wheel < 20 && InspectorCellOnScreen("FileTabMetadataTable", titleIndex, 1).isNull(); ++wheel) {
      const int top = InspectorTableTopRow("FileTabMetadataTable");
      X().Click(table, 5);
      // One notch at a time: a wheel not yet taken would scroll on past the row.
      ASSERT_TRUE(X().WaitUntil([&] { return InspectorTableTopRow("FileTabMetadataTable") != top; },
                                "the metadata table scrolled"));
    }
    ASSERT_FALSE(InspectorCellOnScreen("FileTabMetadataTable", titleIndex, 1).isNull()) << "the title's row in sight";
    TypeOver(InspectorCellOnScreen("FileTabMetadataTable", titleIndex, 1), kTitleValue, "the title's value");
    ASSERT_TRUE(X().WaitUntil(
        [&] {
          return PresentationIs([&](SPresentation& p) {
            auto metadata = p.asset() ? p.asset()->metadataController() : nullptr;
            auto item = metadata ? Zell::DCast<MoxMetadata>(metadata->ArrangedObjectByIndex(titleIndex)) : nullptr;
            return item && item->value() == kTitleValue;
          });
        },
        "the title's value typed"));
    X().KeepScreenshot("container tab");

    // Export Movie from its keys, its details dialog's button, the save panel.
    ExportMovie(player, movie);
  }));

  const TrimFrames source = SourceTrimFrames(clip, in, out);
  ExpectTrimmedMovie(movie, source, in, out);
  // The English track's two channels both the right one's 880 Hz; the French track's 660 Hz.
  EXPECT_NEAR(ToneOf(movie, 0, 0), 880.0, 10.0) << "channel 1 from channel 2";
  EXPECT_NEAR(ToneOf(movie, 0, 1), 880.0, 10.0);
  EXPECT_NEAR(ToneOf(movie, 1, 0), 660.0, 10.0);
  EXPECT_EQ(Probe(movie, "", "format_tags=com.apple.quicktime.title"), kTitleValue) << Probe(movie, "", "format_tags");
  X().KeepScreenshot("movie first frame", NthFrame(movie, 0, "scale=320:180", QSize(320, 180)));
}

TEST_F(EditAndExportE2eTest, TheStorePackageHoldsTheTrimmedMovieItsMetadataAndTheChapterImages) {
  const std::string clip = InspectClip();
  ASSERT_FALSE(clip.empty());
  const tavrel::test::TemporaryFolder folder("tavrel-e2e-edit-package");
  ASSERT_FALSE(folder.Path().empty());
  const std::string package = folder.At("Edited_Package.itmsp");
  int64_t in = 0, out = 0;
  ASSERT_TRUE(RunInProcess({clip}, [&] {
    const WindowId player = OpenForEditing(clip);
    ASSERT_NE(player, 0u);
    MarkTrim(player, in, out);
    // The sound passed through, its French track German.
    ShowAudioTab();
    MakeTrackBGerman();

    // The store package: the settings' pop-ups closed with Escape, a provider typed, then cancelled.
    OpenPackageSettings(player, "first");
    EscapeFromPopup([] { return DialogViewOnScreen(kSettings, "PackageType"); }, "Package type");
    EscapeFromPopup(
        [] {
          // The combo box's own list opens from its arrow at the right end.
          return InProcessApplication::OnMain([] {
            auto document = SAppController::FrontmostDocument();
            auto dialog = document ? document->packageSettingsController() : nullptr;
            auto view = dialog && dialog->View() ? dialog->View()->FindViewByName("Territory") : nullptr;
            QWidget* widget = view ? view->Element() : nullptr;
            return widget && widget->isVisible()
                       ? widget->mapToGlobal(QPoint(widget->width() - 8, widget->height() / 2))
                       : QPoint();
          });
        },
        "Territory");
    TypeOver(DialogViewOnScreen(kSettings, "ProviderName"), "TestProvider", "the provider", false);
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return InProcessApplication::OnMain([] {
            auto settings = ShownSettings();
            return settings && settings->providerName() == "TestProvider";
          });
        },
        "the provider typed"));
    X().KeepScreenshot("first settings");
    Press(kSettings, "Cancel_Button", "the settings' Cancel");
    ASSERT_TRUE(X().WaitUntil([] { return !WindowShown(kSettingsTitle); }, "the settings dialog closed"));

    // Again: the provider of last time, typed over; the language typed; the package saved.
    OpenPackageSettings(player, "second");
    EXPECT_TRUE(InProcessApplication::OnMain([] {
      auto settings = ShownSettings();
      return settings && settings->providerName() == "TestProvider";
    })) << "the provider of last time";
    TypeOver(DialogViewOnScreen(kSettings, "ProviderName"), "TestProvider", "the provider", false);
    // The language as its list names it, the movie's by its code.
    TypeOver(DialogViewOnScreen(kSettings, "Locale"), "English (United States) (en-US)", "the language", false);
    TypeOver(DialogViewOnScreen(kSettings, "TitleLocale"), "fr_FR", "the movie's language", false);
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return InProcessApplication::OnMain([] {
            auto settings = ShownSettings();
            return settings && settings->isComplete();
          });
        },
        "the settings complete"));
    EXPECT_EQ(InProcessApplication::OnMain([] {
                auto settings = ShownSettings();
                return settings ? settings->providerName() : std::string();
              }),
              "TestProvider")
        << "typing over the provider of last time";
    X().KeepScreenshot("second settings");
    Press(kSettings, "Continue_Button", "the settings' Continue");
    SaveAs(package);
    EXPECT_TRUE(X().WaitUntil([] { return ExportsEnded(1); }, "the package export ended", std::chrono::seconds(90)));
  }));

  // The package's movie trimmed as the user marked, the track German.
  const std::string packageMovie = package + "/inspect.mov";
  ExpectTrimmedMovie(packageMovie, SourceTrimFrames(clip, in, out), in, out);

  // The package: its metadata names the provider, the language, the movie with its checksum, and the
  // three chapters at their time codes, each with its image: the frame at the chapter's time.
  const std::string metadata = Read(package + "/metadata.xml");
  EXPECT_NE(metadata.find("<provider>TestProvider</provider>"), std::string::npos) << metadata;
  EXPECT_NE(metadata.find("<language>en-US</language>"), std::string::npos) << metadata;
  EXPECT_NE(metadata.find("vendor_id=\"Edited_Package\""), std::string::npos) << metadata;
  EXPECT_NE(metadata.find("<locale name=\"fr-FR\"/>"), std::string::npos) << metadata;
  EXPECT_NE(metadata.find("<file_name>inspect.mov</file_name>"), std::string::npos) << metadata;
  const std::string checksum = Md5Of(packageMovie);
  ASSERT_FALSE(checksum.empty());
  EXPECT_NE(metadata.find("<checksum type=\"md5\">" + checksum + "</checksum>"), std::string::npos) << metadata;
  EXPECT_NE(metadata.find("<timecode_format>25/1 1/nonDrop</timecode_format>"), std::string::npos) << metadata;
  const struct {
    const char* title;
    const char* start;
    int frame;
  } chapters[] = {{"One", "01:00:00:00", 0}, {"Two", "01:00:07:00", 175}, {"Three", "01:00:14:00", 350}};
  size_t from = 0;
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(chapters[n].title);
    const size_t start = metadata.find(std::string("<start_time>") + chapters[n].start + "</start_time>", from);
    ASSERT_NE(start, std::string::npos) << metadata;
    const size_t title = metadata.find(std::string("<title locale=\"en-US\">") + chapters[n].title + "</title>", start);
    const std::string image = "chapter" + std::to_string(n + 1) + ".jpg";
    const size_t artwork = metadata.find("<file_name>" + image + "</file_name>", start);
    EXPECT_NE(title, std::string::npos) << metadata;
    EXPECT_NE(artwork, std::string::npos) << metadata;
    from = start + 1;
    const QImage picture(QString::fromStdString(package + "/" + image));
    ASSERT_FALSE(picture.isNull()) << image;
    X().KeepScreenshot(image, picture);
    // The chapter's frame among its neighbours (their burned-in numbers and hues differ).
    const int first = std::max(0, chapters[n].frame - 3);
    const std::vector<QImage> candidates = FfmpegFrames(clip, double(first) / 25.0, 7, picture.size());
    const Match match = BestMatch(picture, candidates);
    EXPECT_EQ(first + match.index, chapters[n].frame) << "rmse " << match.rmse;
    EXPECT_LT(match.rmse, 0.03);
  }
}

TEST_F(EditAndExportE2eTest, TheExportedFrameIsTheCroppedAndResizedPictureAtTheEnd) {
  const std::string clip = InspectClip();
  ASSERT_FALSE(clip.empty());
  const tavrel::test::TemporaryFolder folder("tavrel-e2e-edit-frame");
  ASSERT_FALSE(folder.Path().empty());
  const std::string frameFile = folder.At("frame.png");
  int64_t shownFrame = -1;
  ASSERT_TRUE(RunInProcess({clip}, [&] {
    const WindowId player = OpenForEditing(clip);
    ASSERT_NE(player, 0u);
    // The picture transcoded, cropped to 1080 x 600 and resized to 540 x 300 in the video tab.
    X().Click(InspectorViewOnScreen("VideoTabButton"));
    ASSERT_TRUE(X().WaitUntil([] { return !InspectorViewOnScreen("VideoModePopup").isNull(); }, "the video tab"));
    ChooseNextItem("VideoModePopup");
    ASSERT_TRUE(X().WaitUntil(
        [] { return PresentationIs([](SPresentation& p) { return p.videoExportMode() == Mode::Transcode; }); },
        "the video transcoded"));
    TypeInto("CropLeft", "100");
    TypeInto("CropTop", "60");
    TypeInto("CropRight", "100");
    TypeInto("CropBottom", "60");
    TypeInto("ResizeWidth", "540");
    TypeInto("ResizeHeight", "300");
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return PresentationIs([](SPresentation& p) {
            auto track = p.VideoTrack();
            return track && track->croppedSize() == Zell::DSize(1080, 600) &&
                   track->resizedSize() == Zell::DSize(540, 300);
          });
        },
        "the picture cropped to 1080 x 600 and resized to 540 x 300"));
    X().KeepScreenshot("video tab");
    // The player reloads the changed picture, and a key while it does is dropped: End once it rests.
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return InProcessApplication::OnMain([] {
            auto shown = ShownInspector();
            auto player = shown ? shown->player_() : nullptr;
            return player && player->CurrentPlayState() == Tavrel::PlayState::Paused && player->HasShownFrame() &&
                   player->TransportModel()->PendingActionCount() == 0;
          });
        },
        "the player at rest with the changed picture"));
    // At the end (no subtitle there), the last frame shown. The seek there decodes from the key frame
    // at 10 s, which may hold the application's loop for seconds on a busy machine: its picture is
    // waited for on the screen first.
    ASSERT_TRUE(X().Activate(player));
    const QImage before = X().GrabWindow(player);
    X().Key("End");
    ASSERT_TRUE(X().WaitUntil([&] { return Rmse(X().GrabWindow(player), before) > 0.05; }, "the picture at the end",
                              std::chrono::seconds(60)));
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return InProcessApplication::OnMain([] {
            auto shown = ShownInspector();
            auto player = shown ? shown->player_() : nullptr;
            return player && player->CurrentPlayState() == Tavrel::PlayState::Finished && player->HasShownFrame();
          });
        },
        "the player at the end with a frame shown"));
    const QImage atEnd = X().GrabWindow(player);
    X().KeepScreenshot("player resized at the end", atEnd);
    EXPECT_TRUE(NotBlank(atEnd));
    shownFrame = 499;

    // Export Frame from its keys and the save panel.
    X().Key("ctrl+shift+e");
    SaveAs(frameFile);
    EXPECT_TRUE(X().WaitUntil([&] { return std::filesystem::exists(frameFile); }, "the frame written"));
  }));

  // The frame: the crop, then the scale, of the frame shown.
  ASSERT_GE(shownFrame, 0);
  const QImage written(QString::fromStdString(frameFile));
  ASSERT_FALSE(written.isNull());
  EXPECT_EQ(written.size(), QSize(540, 300));
  const QImage expected = SourceFrame(clip, int(shownFrame), "crop=1080:600:100:60,scale=540:300", QSize(540, 300));
  EXPECT_LE(Rmse(written, expected, 540), 0.02);
  X().KeepScreenshot("exported frame", written);
}

}  // namespace
}  // namespace tavrel::e2e
