// The road from the export commands to a queued session: the details dialog made from the
// project's template with its summaries and refusal rule, the save panel's start and its check of
// the destination, and the placeholder made before the export waits.

#include <gtest/gtest.h>

#include <QDialog>

#include <filesystem>
#include <string>
#include <vector>

#include "ExportTestSupport.h"
#include "PackageTestSupport.h"
#include "app/panels/DFilePanel.h"
#include "app/preferences/DPreferences.h"
#include "app/resources/DAppResources.h"
#include "core/util/DPath.h"
#include "core/xml/DObjectFactory.h"
#include "media/MediaFixtures.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxAudioTrack.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/format/ContainerFormat.h"
#include "mox/format/VideoFormat.h"
#include "support/TemporaryFolder.h"
#include "views/alert/DAlert.h"
#include "views/controls/DButton.h"
#include "views/view/DStandardViewTypes.h"
#include "views/view/DViewXp.h"

namespace {

using Modes = SPresentation::ExportModes;
using State = SExportSession::ExportState;

// The static's initialiser runs a single time, so the view types, factory types and template are
// set up by the first test that gets here and kept for the later ones. Both registrations come
// before the template is loaded.
void LoadExportTemplates() {
  static const bool loaded = [] {
    Zell::DStandardViewTypes::Install();
    Zell::DObjectFactory::RegisterStandardTypes();
    Zell::DAppRes()->LoadViewTemplates("exportdetails.xml");
    return true;
  }();
  (void)loaded;
}

class ExportDetailsTest : public testing::Test {
 protected:
  // The dialogs and save panels of a test are answered from here, so an export command runs from
  // start to end inside one call and its traces can be read as soon as that call returns.
  void SetUp() override {
    ASSERT_TRUE(tavrel::test::FreshPreferences());
    LoadExportTemplates();
    // Other fixtures set this variable to silence alerts; here the dialogs have to reach the modal
    // runner below.
    unsetenv(Zell::DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS);
    // Every dialog is recorded; the details dialog is answered with the chosen button, any other
    // dialog is closed.
    Zell::DAlert::SetModalRunner([this](QDialog& dialog) {
      titles.push_back(dialog.windowTitle().toStdString());
      auto details = document->exportDetailsController();
      // With an empty press even the details dialog is closed. An alert shown while the document
      // has no details controller, such as the refusal of a destination, takes the other branch
      // too.
      if (details && details->Alert() && !press.empty())
        details->ButtonClicked(press);
      else
        dialog.reject();
    });
    // The script that was installed before is kept for TearDown. Each request is stored and gets a
    // default answer, so the tests look at what the panel was asked for.
    previousScript = Zell::DFilePanel::SetDialogScript([this](const Zell::DFilePanelRequest& request) {
      requests.push_back(request);
      return Zell::DFilePanelAnswer{};
    });
    // A real file on disk, since the destination check and the default folder are tested against
    // the file system. Its content is no movie: the asset's fields are filled in by hand instead
    // of being read from it.
    source = folder.Write("media/clip.mov", "source");
    asset().path = source;
    asset().directory = folder.At("media");
    asset().filename = std::string("clip.mov");
    asset().containerFormatName = std::string("QuickTime");
    document->presentation = presentation;
  }
  // Both callbacks capture this fixture, so they must be gone before it is destroyed.
  void TearDown() override {
    Zell::DFilePanel::SetDialogScript(previousScript);
    Zell::DAlert::SetModalRunner(nullptr);
  }

  MoxAsset& asset() { return *presentation->asset(); }
  std::shared_ptr<MoxAudioTrack> AudioTrack(int channels) {
    auto track = Zell::DCreate<MoxAudioTrack>();
    track->format = MoxAudioFormat::LinearPCM;
    track->sampleRate = 48000;
    track->channelCount = channels;
    return track;
  }
  // Format and rate are taken from the track itself, so a test spells out the channel part alone,
  // such as "2 Channels".
  static std::string Line(const std::shared_ptr<MoxAudioTrack>& track, const std::string& channels) {
    return track->shortFormatName() + ", " + track->sampleRateString() + ", " + channels;
  }

  tavrel::test::TemporaryFolder folder{"tavrel-export-details"};
  std::shared_ptr<tavrel::test::ExportDocument> document = Zell::DCreate<tavrel::test::ExportDocument>();
  std::shared_ptr<SPresentation> presentation = Zell::DCreate<SPresentation>();
  std::string source;
  // The button the modal runner presses in the details dialog; empty means that the dialog is
  // closed.
  std::string press;
  // Window titles of the dialogs in the order they were shown, recorded before each is answered.
  std::vector<std::string> titles;
  std::vector<Zell::DFilePanelRequest> requests;
  Zell::DFilePanel::DialogScript previousScript;
};

TEST_F(ExportDetailsTest, ATranscodedMovieIsRefusedAndItsExportButtonStartsNothing) {
  asset().videoTrack = Zell::DCreate<MoxVideoTrack>();
  presentation->videoExportMode = Modes::Transcode;
  // The runner hands this name straight to the controller and does not go through the button
  // widget, so a disabled button alone would not stop the export.
  press = SExportDetailsController::kExportButton;
  document->ExportMovie();

  EXPECT_EQ(titles, (std::vector<std::string>{"Export Movie"}));
  auto details = document->exportDetailsController();
  ASSERT_TRUE(details && details->View());
  EXPECT_EQ(details->videoDetails(),
            "Cannot Export with ProRes compressor.\nUse Video Pass-Through or export an iTunes Store Package.");
  EXPECT_FALSE(details->exportEnabled());
  auto row = Zell::DCast<Zell::DViewXp>(details->videoRow());
  ASSERT_TRUE(row);
  // A refused row is marked by a border of thickness 1; an accepted one has 0.
  EXPECT_EQ(row->backgroundBorderThickness_(), 1);
  EXPECT_EQ(row->backgroundBorderColor_(), Zell::DColor(1.0, 0.5, 0.5, 1.0));
  auto button = Zell::DCast<Zell::DButton>(details->View()->FindViewByName("Export_Button"));
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->enabled_());
  // The press did reach the controller, so an empty list shows that the controller itself holds to
  // the refusal.
  EXPECT_TRUE(requests.empty()) << "no save panel";
}

// A crop and a resize made for a transcode do not reach a passed-through picture: the summary says
// the size the file is written in.
TEST_F(ExportDetailsTest, APassedThroughMovieGoesOnToTheSavePanel) {
  auto video = Zell::DCreate<MoxVideoTrack>();
  video->format = static_cast<int>(Quillmarsh::Mox::FourCC("avc1"));
  video->videoSize = Zell::DSize(1920, 1080);
  video->crop = Zell::DThickness(100, 60, 100, 60);
  video->resizeTargetSize = Zell::DSize(540, 300);
  // Makes sure the edits took effect: the display size is now 540 x 300, so the 1920 x 1080
  // expected in the summary cannot have come from it.
  ASSERT_EQ(video->displaySize(), Zell::DSize(540, 300));
  asset().videoTrack = video;
  press = SExportDetailsController::kExportButton;
  document->ExportMovie();

  auto details = document->exportDetailsController();
  ASSERT_TRUE(details);
  EXPECT_EQ(details->containerDetails(),
            Quillmarsh::Mox::ContainerFormat::GetName(Quillmarsh::Mox::ContainerFormat::QuickTime));
  EXPECT_EQ(details->videoDetails(),
            std::string(Quillmarsh::Mox::VideoFormat::GetName(Quillmarsh::Mox::FourCC("avc1"))) + ", 1920 x 1080");
  EXPECT_TRUE(details->exportEnabled());
  // Asserted rather than expected, because the lines below index the first request.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, Zell::DFilePanelRequest::Kind::kSaveFile);
  // The source is named clip.mov; the panel gets the name without its extension and the suffix as
  // a separate value.
  EXPECT_EQ(requests[0].proposedName, "clip");
  EXPECT_EQ(requests[0].defaultSuffix, "mov");
  // This test records no earlier export, so the panel starts in the source's own folder.
  EXPECT_EQ(requests[0].startFolder, folder.At("media"));
}

TEST_F(ExportDetailsTest, SummariesWithoutTracksSayNone) {
  EXPECT_EQ(document->VideoExportSummary(), "None");
  EXPECT_EQ(document->AudioExportSummary(), "None");
}

// Lines are joined by a line break with none after the last, and a count of one takes the singular
// "Channel".
TEST_F(ExportDetailsTest, EachAudioTrackIsOneLineWithItsChannelCount) {
  auto stereo = AudioTrack(2);
  auto mono = AudioTrack(1);
  presentation->audioTracks = {stereo, mono};
  EXPECT_EQ(document->AudioExportSummary(), Line(stereo, "2 Channels") + "\n" + Line(mono, "1 Channel"));
}

TEST_F(ExportDetailsTest, TheEditButtonsPutTheDocumentIntoEditMode) {
  // The result tells whether the button was handled here. Export is not: it returns false and
  // leaves the document in inspect mode.
  EXPECT_FALSE(document->HandleExportDetailsButton(SExportDetailsController::kExportButton));
  EXPECT_EQ(document->editMode(), SDocument::kInspectMode);
  EXPECT_TRUE(document->HandleExportDetailsButton(SExportDetailsController::kEditAudioButton));
  EXPECT_EQ(document->editMode(), SDocument::kEditMode);
}

TEST_F(ExportDetailsTest, TheDefaultFolderIsThePreviousDestinationsThenTheSourcesThenDocuments) {
  auto preferences = Zell::DPrefs();
  preferences->SetStringForKeyPath(SDocument::kPreviousExportSourceKey, source);
  // Only the folder of the earlier destination matters: a.mov itself is never created, yet "last"
  // is chosen because it exists and the recorded source is the current one.
  preferences->SetStringForKeyPath(SDocument::kPreviousExportDestinationKey, folder.MakeFolder("last") + "/a.mov");
  EXPECT_EQ(document->DefaultExportPath("clip.mov", "mov"), folder.At("last/clip.mov"));
  // The suffix replaces the extension of the given name, so clip.mov with itmsp becomes
  // clip.itmsp. An empty suffix, as in the next case, leaves the name as it is.
  EXPECT_EQ(document->DefaultExportPath("clip.mov", "itmsp"), folder.At("last/clip.itmsp"));

  preferences->SetStringForKeyPath(SDocument::kPreviousExportSourceKey, folder.At("media/other.mov"));
  EXPECT_EQ(document->DefaultExportPath("clip.mov", ""), folder.At("media/clip.mov")) << "another source";

  // The source matches again, so the missing folder is now the sole reason to pass over the
  // earlier destination.
  preferences->SetStringForKeyPath(SDocument::kPreviousExportSourceKey, source);
  std::filesystem::remove_all(folder.At("last"));
  EXPECT_EQ(document->DefaultExportPath("clip.mov", "mov"), folder.At("media/clip.mov"));
  // With the source's folder missing as well, the user's documents folder is what remains.
  asset().directory = folder.At("gone");
  EXPECT_EQ(document->DefaultExportPath("clip.mov", "mov"),
            Zell::DPath::Combine(Zell::DPath::UserDocumentsFolder(), "clip.mov"));
}

// The two destinations differ in one point, whether a file is there beforehand. Cancelling must
// remove a file the export made and must not touch one it found.
TEST_F(ExportDetailsTest, ThePlaceholderIsMadeOnlyWhereNothingIsAndGoesWithACancel) {
  const std::string fresh = folder.At("fresh.mov");
  const std::string existing = folder.Write("existing.mov", "the user's");
  for (const std::string& destination : {fresh, existing}) {
    auto session = Zell::DCreate<tavrel::test::FakeSession>();
    // The document hands out this session for the next export, which lets the test watch its state
    // and cancel it.
    document->nextSession = session;
    document->BeginExport(destination);
    EXPECT_EQ(session->currentState(), State::Waiting);
    EXPECT_EQ(Zell::DPrefs()->AsStringForKeyPath(SDocument::kPreviousExportSourceKey), source);
    EXPECT_EQ(Zell::DPrefs()->AsStringForKeyPath(SDocument::kPreviousExportDestinationKey), destination);
    // For the fresh path this proves the placeholder, as nothing else creates that file.
    ASSERT_TRUE(std::filesystem::exists(destination));
    session->Cancel();
  }
  EXPECT_FALSE(std::filesystem::exists(fresh));
  EXPECT_EQ(tavrel::test::TemporaryFolder::Read(existing), "the user's");

  // Without a presentation the session cannot be set up. The fresh path is free again after the
  // cancel above, so a file found there could come only from this call.
  document->presentation = std::shared_ptr<SPresentation>();
  document->BeginExport(fresh);
  EXPECT_FALSE(std::filesystem::exists(fresh)) << "no placeholder for a session that is not set up";
}

TEST_F(ExportDetailsTest, TheSourceIsRefusedUnderAnySpelling) {
  const std::string link = folder.At("link.mov");
  std::filesystem::create_symlink(source, link);
  // The path itself, a symbolic link to it and a detour through the parent folder: three different
  // strings for one file, so comparing text would let two of them through.
  for (const std::string& chosen : {source, link, folder.At("media/../media/clip.mov")}) {
    titles.clear();
    EXPECT_FALSE(document->CheckExportDestination(chosen)) << chosen;
    EXPECT_EQ(titles, (std::vector<std::string>{"Cannot Overwrite Source"})) << chosen;
  }
  titles.clear();
  // Nothing exists at this path yet, and the check has to accept it all the same.
  EXPECT_TRUE(document->CheckExportDestination(folder.At("media/copy.mov")));
  EXPECT_TRUE(titles.empty());

  // The save panel of a movie checks with it while it runs.
  std::vector<bool> accepted;
  Zell::DFilePanel::SetDialogScript([&](const Zell::DFilePanelRequest& request) {
    // If the panel were asked without a check, the list would stay empty and the comparison below
    // would fail.
    if (request.acceptPath) accepted = {request.acceptPath(link), request.acceptPath(folder.At("media/copy.mov"))};
    return Zell::DFilePanelAnswer{};
  });
  document->RunExportSavePanel(nullptr);
  EXPECT_EQ(accepted, (std::vector<bool>{false, true}));
}

// What a QuickTime movie cannot hold passed through is refused in the dialog, in the row of what it
// names, before anything starts; transcoded sound is PCM, which it holds. Sources are real files, read
// by the media layer.
struct RefusalCase {
  // Becomes the last part of the test's name, so it has to be unique and made of letters and
  // digits.
  const char* name;
  const char* fixture;
  Modes audioMode;
  const char* video;  // the dialog's video text
  const char* audio;  // its audio text
};

// Takes over the dialog and panel scripts of the base fixture; the test then swaps the hand-filled
// asset for one loaded from a real file.
class ExportRefusalTest : public ExportDetailsTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(ExportRefusalTest, TheDialogSaysWhatTheMovieCannotHoldBeforeAnythingStarts) {
  const RefusalCase& c = GetParam();
  auto loaded = tavrel::test::LoadFixture(c.fixture);
  ASSERT_TRUE(loaded.reader) << c.fixture;
  ASSERT_EQ(loaded.reader->WaitForIndexer(20000), Quillmarsh::Mox::kOK);
  presentation->asset = loaded.asset;
  // Called once the new asset is in place, with an empty list because the sound comes from the
  // source file alone.
  presentation->SecondaryAudioChanged({}, false);
  presentation->audioExportMode = c.audioMode;
  press = SExportDetailsController::kExportButton;
  document->ExportMovie();

  auto details = document->exportDetailsController();
  ASSERT_TRUE(details && details->View());
  EXPECT_EQ(details->videoDetails(), c.video);
  EXPECT_EQ(details->audioDetails(), c.audio);
  // The expected state follows from the texts in the table. A video refusal opens its text, while
  // the audio text is searched throughout, since it can hold a line for each track. WebmVp9 thus
  // expects a border of 1 on the video row, 0 on the audio row and no save panel. "None" counts as
  // accepted, so a file with sound alone can still be exported.
  const bool videoRefused = std::string(c.video).find("Cannot") == 0;
  const bool audioRefused = std::string(c.audio).find("Cannot") != std::string::npos;
  EXPECT_EQ(details->exportEnabled(), !videoRefused && !audioRefused);
  for (const auto& [row, refused] :
       {std::pair{details->videoRow(), videoRefused}, {details->audioRow(), audioRefused}}) {
    auto view = Zell::DCast<Zell::DViewXp>(row);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->backgroundBorderThickness_(), refused ? 1 : 0);
  }
  // An accepted movie goes on to the save panel, whose type is the movie's, not the source's.
  ASSERT_EQ(requests.size(), details->exportEnabled() ? 1u : 0u);
  // A refused movie leaves no request to look at.
  if (!requests.empty())
    EXPECT_EQ(requests[0].nameFilters, (std::vector<std::string>{Quillmarsh::Mox::ContainerFormat::GetName(
                                                                     Quillmarsh::Mox::ContainerFormat::QuickTime) +
                                                                 std::string(" (*.mov)")}));
}

// The two Opus rows share one file and differ only in the audio mode: passed through it is
// refused, transcoded it is accepted and the summary still names the source's format.
INSTANTIATE_TEST_SUITE_P(
    Sources, ExportRefusalTest,
    testing::Values(
        RefusalCase{"MatroskaH264Aac", "seek-h264-aac.mkv", Modes::Passthrough,
                    "H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10, 160 x 120", "AAC, 48 kHz, 1 Channel"},
        RefusalCase{"WebmVp9", "seek-vp9.webm", Modes::Passthrough,
                    "Cannot pass Google VP9 through into a QuickTime movie.\n"
                    "Use Video Transcode and export an iTunes Store Package.",
                    "None"},
        RefusalCase{"WebmVp8", "pass-vp8.webm", Modes::Passthrough,
                    "Cannot pass On2 VP8 through into a QuickTime movie.\n"
                    "Use Video Transcode and export an iTunes Store Package.",
                    "None"},
        RefusalCase{"MatroskaAv1", "pass-av1.mkv", Modes::Passthrough,
                    "Cannot pass Alliance for Open Media AV1 through into a QuickTime movie.\n"
                    "Use Video Transcode and export an iTunes Store Package.",
                    "None"},
        RefusalCase{"WebmOpus", "seek-opus.webm", Modes::Passthrough, "None",
                    "Cannot pass Opus through into a QuickTime movie.\nUse Audio Transcode to write the sound as PCM."},
        RefusalCase{"WebmOpusAsPcm", "seek-opus.webm", Modes::Transcode, "None", "Opus, 48 kHz, 1 Channel"},
        RefusalCase{"MatroskaFlac", "pass-flac.mkv", Modes::Passthrough, "None",
                    "Cannot pass FLAC through into a QuickTime movie.\nUse Audio Transcode to write the sound as PCM."},
        RefusalCase{
            "MatroskaTrueHd", "tone-truehd.mkv", Modes::Passthrough, "None",
            "Cannot pass TrueHD through into a QuickTime movie.\nUse Audio Transcode to write the sound as PCM."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
