// The document's part in exporting a movie or a store package: the details dialog and its refusal
// rule, the package's validation and settings dialogs, the save panel with its destination check,
// and the session it sets up and hands to the export queue.

#include <filesystem>
#include <sstream>
#include <system_error>
#include <utility>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/panels/DFilePanel.h"
#include "app/preferences/DPreferences.h"
#include "core/util/DFormatter.h"
#include "core/util/DPath.h"
#include "core/util/Localize.h"
#include "document/document/IExportQueue.h"
#include "document/document/SDocument.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxAudioTrack.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/format/ContainerFormat.h"
#include "mox/format/VideoFormat.h"
#include "views/alert/DAlertXp.h"
#include "views/window/DWindow.h"

using Quillmarsh::Mox::ContainerFormat;
using Quillmarsh::Mox::VideoFormat;

namespace {

// Carries an export from its first dialog to a queued session, either as a plain movie or as a
// store package. Both routes build a fresh details controller and fill its text; doing so may
// clear exportEnabled, which the button handlers check before going on. The package route
// validates first and asks for settings afterwards, then rejoins the movie route in
// RunExportSavePanel, where a null packager means a plain movie. The dialog and panel callbacks
// hold the document weakly, so if it is gone by then the chain simply stops.
constexpr const char* kContinueButton = "Continue_Button";
// The light red around the video summary of a movie that cannot be exported.
constexpr Zell::DColor kRefusedBorderColor{1.0, 0.5, 0.5, 1.0};

std::string QuickTimeName() {
  // The name is tested because building a std::string from a null pointer is undefined.
  const char* name = ContainerFormat::GetName(ContainerFormat::QuickTime);
  return name ? name : "";
}

// Outlines the row of what the export cannot write and keeps its button from starting it.
void Refuse(SExportDetailsController& details, const std::shared_ptr<Zell::DBaseView>& row) {
  // Cleared before the row is tested, so a null row loses only its outline and the export stays
  // blocked. OnMovieExportDialogButton and OnExportButton read this flag.
  details.exportEnabled = false;
  if (!row) return;
  row->SetInt32ForKeyPath("BackgroundBorderThickness", 1);
  row->SetColorForKeyPath("BackgroundBorderColor", kRefusedBorderColor);
}

// A null format name becomes empty text, so callers can pass on the result of GetName untested.
std::string PassThroughRefusal(const char* format) {
  return Zell::LocalizeFormat("Cannot pass %1$s through into a QuickTime movie.", format ? format : "");
}

// The result may be null; RunDetailsDialog tests it before raising the window and otherwise hands
// it on as it is.
std::shared_ptr<Zell::DWindow> MainDialogParent(SDocument& document) {
  return Zell::DCast<Zell::DWindow>(document.MainWindow());
}

// Brings the document's window to the front and runs the details dialog over it.
void RunDetailsDialog(SDocument& document, const std::string& title,
                      void (SDocument::*completion)(const std::string&)) {
  auto window = MainDialogParent(document);
  if (window) window->SetBoolForKeyPath(Zell::DWindowBase::kFrontmost, true);
  // The answer may come after the document is gone. A weak pointer neither keeps the document
  // alive nor dangles.
  std::weak_ptr<SDocument> weak = document.As<SDocument>();
  // Runs whichever controller the document holds at this moment, so callers must store and fill it
  // first.
  Zell::DAlertXp::RunDialogController(Zell::Localize(title), window, document.exportDetailsController(),
                                      [weak, completion](std::string button) {
                                        if (auto held = weak.lock()) ((*held).*completion)(button);
                                      });
}

}  // namespace

void SDocument::ExportMovie() {
  // Stored in the document before the texts are built, because the functions that build them find
  // the controller through exportDetailsController() to mark a refused row. A new one for each run
  // carries over no refusal from an earlier attempt.
  exportDetailsController = Zell::DCreate<SExportDetailsController>();
  auto details = exportDetailsController();
  details->containerDetails = QuickTimeName();
  details->videoDetails = ExportMovieVideoDetails();
  details->audioDetails = ExportAudioDetails();
  RunDetailsDialog(*this, "Export Movie", &SDocument::OnMovieExportDialogButton);
}

// A plain movie refuses transcode mode outright, before the track is looked at. In other modes the
// decision is left to ExportVideoDetails, and the advice given there appears only if it refuses.
std::string SDocument::ExportMovieVideoDetails() {
  auto current = presentation();
  auto details = exportDetailsController();
  if (current && current->videoExportMode() == SPresentation::ExportModes::Transcode) {
    if (details) Refuse(*details, details->videoRow());
    return Zell::Localize("Cannot Export with ProRes compressor.") + "\n" +
           Zell::Localize("Use Video Pass-Through or export an iTunes Store Package.");
  }
  return ExportVideoDetails(Zell::Localize("Use Video Transcode and export an iTunes Store Package."));
}

// Serves both exports, which differ only in the advice. Without a presentation or a track, or when
// the movie can hold the video, the text is the plain summary and the export stays enabled.
// Otherwise the row is refused and the text has two lines: the refusal and the advice.
std::string SDocument::ExportVideoDetails(const std::string& advice) {
  auto current = presentation();
  auto track = CurrentVideoTrack();
  // Refused here, before anything starts, rather than by the movie's writer once it has begun.
  if (!current || !track || current->MovieHoldsVideo()) return VideoExportSummary();
  if (auto details = exportDetailsController()) Refuse(*details, details->videoRow());
  return PassThroughRefusal(VideoFormat::GetName(static_cast<uint32_t>(track->format()))) + "\n" + advice;
}

// One track that the movie cannot hold blocks the whole export, yet the loop goes on so that the
// text covers the remaining tracks too. With two tracks of which the second is refused, the text
// has three lines: a summary, a refusal and the advice.
std::string SDocument::ExportAudioDetails() {
  auto current = presentation();
  const auto tracks = current ? current->audioTracks() : std::vector<std::shared_ptr<MoxAudioTrack>>();
  // A missing presentation also ends up here as an empty list. Having no sound is not a refusal,
  // so the export stays enabled.
  if (tracks.empty()) return AudioExportSummary();
  std::string text;
  bool refused = false;
  for (const auto& track : tracks) {
    if (!track) continue;
    // The break goes in front of each entry but the first, so a skipped null track leaves no blank
    // line.
    if (!text.empty()) text += "\n";
    if (current->MovieHoldsAudio(track)) {
      text += AudioTrackSummary(*track);
    } else {
      text += PassThroughRefusal(track->shortFormatName().c_str());
      refused = true;
    }
  }
  if (!refused) return text;
  if (auto details = exportDetailsController()) Refuse(*details, details->audioRow());
  return text + "\n" + Zell::Localize("Use Audio Transcode to write the sound as PCM.");
}

// Outside pass-through the compressor's own description is preferred, and the format name with the
// size is the fallback. A missing presentation counts as not passing through, which selects the
// transcode format and the display size.
std::string SDocument::VideoExportSummary() const {
  auto track = CurrentVideoTrack();
  if (!track) return Zell::Localize("None");
  auto current = presentation();
  const bool passthrough = current && current->videoExportMode() == SPresentation::ExportModes::Passthrough;
  if (!passthrough)
    if (auto compressor = track->compressor()) return compressor->FormatDescription();
  const char* format =
      VideoFormat::GetName(static_cast<uint32_t>(passthrough ? track->format() : track->transcodeFormat()));
  // Passed through, the picture is written as the file holds it: the crop and the resize are a
  // transcode's.
  const Zell::DSize size = passthrough ? track->videoSize() : track->displaySize();
  // A size of 1920 by 1080 ends the text with ", 1920 x 1080"; a format without a name leaves the
  // part before the comma empty.
  std::ostringstream text;
  text << (format ? format : "") << ", " << size.width << " x " << size.height;
  return text.str();
}

// Describes the tracks without judging whether a movie can hold them, and leaves the details
// dialog untouched.
std::string SDocument::AudioExportSummary() const {
  auto current = presentation();
  const auto tracks = current ? current->audioTracks() : std::vector<std::shared_ptr<MoxAudioTrack>>();
  if (tracks.empty()) return Zell::Localize("None");
  std::string text;
  for (const auto& track : tracks) {
    if (!track) continue;
    if (!text.empty()) text += "\n";
    text += AudioTrackSummary(*track);
  }
  return text;
}

std::string SDocument::AudioTrackSummary(const MoxAudioTrack& track) {
  const int count = track.channelCount();
  // The singular has its own string so that it can be translated separately; a count of 0 takes
  // the plural form.
  return track.shortFormatName() + ", " + track.sampleRateString() + ", " +
         (count == 1 ? Zell::LocalizeFormat("1 Channel") : Zell::LocalizeFormat("%1$d Channels", count));
}

// Returns true when the button was one of the edit buttons and has been dealt with, which tells
// the callers to stop instead of exporting.
bool SDocument::HandleExportDetailsButton(const std::string& button) {
  static const std::pair<const char*, const char*> kEditButtons[] = {
      {SExportDetailsController::kEditContainerButton, "cmd_show_inspector_container"},
      {SExportDetailsController::kEditVideoButton, "cmd_show_inspector_video"},
      {SExportDetailsController::kEditAudioButton, "cmd_show_inspector_audio"},
  };
  for (const auto& [name, command] : kEditButtons) {
    if (button != name) continue;
    if (auto application = Zell::DApp()) application->PerformCommand(As<Zell::DObject>(), command);
    // Set even when there is no application object to perform the command.
    editMode = kEditMode;
    return true;
  }
  return false;
}

void SDocument::OnMovieExportDialogButton(const std::string& button) {
  // The edit buttons are tried first because that call also acts on them. Whatever else is not the
  // export button ends the export here.
  if (HandleExportDetailsButton(button) || button != SExportDetailsController::kExportButton) return;
  // A refused movie export starts nothing, whatever the template made of its button.
  auto details = exportDetailsController();
  if (!details || !details->exportEnabled()) return;
  RunExportSavePanel(nullptr);
}

void SDocument::ExportiTunesStorePackage() {
  auto validation = Zell::DCreate<Zell::SiTunesStorePackageValidationController>();
  packageValidationController = validation;
  // Must be set before RunValidation, which needs the presentation to check.
  validation->presentation = presentation();
  validation->RunValidation();
  auto errors = validation->errors();
  // A null list counts as no errors. Errors only warn: the details dialog still follows if the
  // user chooses to continue.
  if (errors && !errors->arrangedObjects().empty()) {
    std::weak_ptr<SDocument> weak = As<SDocument>();
    Zell::DAlertXp::RunDialogController(Zell::Localize("Export Warning"), MainDialogParent(*this), validation,
                                        [weak](std::string button) {
                                          if (auto held = weak.lock()) held->OnExportWarningButton(button);
                                        });
    return;
  }
  ShowPackageExportDetails();
}

void SDocument::OnExportWarningButton(const std::string& button) {
  if (button == kContinueButton) ShowPackageExportDetails();
}

// Calls ExportVideoDetails directly, so the transcode refusal that ExportMovieVideoDetails makes
// for a plain movie does not apply to a package.
void SDocument::ShowPackageExportDetails() {
  exportDetailsController = Zell::DCreate<SExportDetailsController>();
  auto details = exportDetailsController();
  details->containerDetails = QuickTimeName();
  details->videoDetails = ExportVideoDetails(Zell::Localize("Use Video Transcode."));
  details->audioDetails = ExportAudioDetails();
  RunDetailsDialog(*this, "Export iTunes Store Package", &SDocument::OnExportButton);
}

void SDocument::OnExportButton(const std::string& button) {
  if (HandleExportDetailsButton(button) || button != SExportDetailsController::kExportButton) return;
  // A package whose movie cannot be written starts nothing either.
  if (auto details = exportDetailsController(); !details || !details->exportEnabled()) return;
  auto settingsDialog = Zell::DCreate<SiTunesStorePackageSettingsController>();
  packageSettingsController = settingsDialog;
  // A writer left from an earlier package is not this one.
  packager = std::shared_ptr<Tavrel::SiTunesStorePackager>();
  auto settings = settingsDialog->settings();
  auto asset = CurrentAsset();
  if (settings && asset) {
    // The suggested movie name comes from the source: "/Movies/Trailer.mov" gives "Trailer".
    std::string movieName = Zell::DPath::FilenameWithoutExtension(asset->path());
    Zell::DCreate<Zell::DFormatterFileName>()->IsValidStringChange(movieName, std::string(), movieName);
    settings->movieName = movieName;
  }
  std::weak_ptr<SDocument> weak = As<SDocument>();
  Zell::DAlertXp::RunDialogController(Zell::Localize("iTunes Store Package Settings"), MainDialogParent(*this),
                                      settingsDialog, [weak](std::string pressed) {
                                        auto held = weak.lock();
                                        if (!held) return;
                                        // Has to run before packager() is tested. The pointer was
                                        // reset before the dialog opened, so a non-null one here
                                        // was set during this run.
                                        held->OnPackageSettingsContinue(pressed);
                                        if (pressed == kContinueButton && held->packager())
                                          held->RunExportSavePanel(held->packager());
                                      });
}

void SDocument::RunExportSavePanel(std::shared_ptr<Tavrel::SPackager> exportPackager) {
  auto asset = CurrentAsset();
  if (!asset) return;
  std::string name = asset->filename();
  std::string extension = MoxAsset::DefaultFileExtension();
  // The movie's own type, whatever the source's container.
  std::string fileType = QuickTimeName();
  if (exportPackager) {
    // The path goes in before PackageFolderPath is read, the same order that OnExportSavePanelDone
    // keeps for the chosen path.
    exportPackager->SetPath(asset->path());
    name = Zell::DPath::Filename(exportPackager->PackageFolderPath());
    extension = exportPackager->FileExtension();
    fileType = exportPackager->FileTypeName();
  }
  auto panel = std::make_shared<Zell::DFilePanel>();
  panel->AddFilter(fileType, extension);
  std::weak_ptr<SDocument> weak = As<SDocument>();
  if (exportPackager) {
    // A package brings its own name check, if it has one; the comparison with the source file is
    // made for plain movies only.
    if (auto validator = exportPackager->NameValidator()) panel->SetValidator(std::move(validator));
  } else {
    panel->SetValidator([weak](std::string chosen) {
      auto held = weak.lock();
      return !held || held->CheckExportDestination(chosen);
    });
  }
  // The callback holds the packager strongly, which keeps it alive while the panel is open.
  panel->SaveFile(DefaultExportPath(name, extension), [weak, exportPackager](bool ok, std::string chosen) {
    if (auto held = weak.lock()) held->OnExportSavePanelDone(ok, chosen, exportPackager);
  });
}

void SDocument::OnExportSavePanelDone(bool ok, const std::string& chosen,
                                      std::shared_ptr<Tavrel::SPackager> exportPackager) {
  if (!ok) return;
  if (!exportPackager) return BeginExport(chosen, nullptr);
  exportPackager->SetPath(chosen);
  // For a package the destination is the folder derived by the packager, not the path picked in
  // the panel.
  BeginExport(exportPackager->PackageFolderPath(), exportPackager);
}

// Prefers the folder of the last export, but only if that export had the same source, then the
// source's own folder, then the user's documents. With "/a/clip.mov" last exported to
// "/b/out.mov", the name "clip.mov" gives "/b/clip.mov".
std::string SDocument::DefaultExportPath(const std::string& name, const std::string& extension) const {
  auto asset = CurrentAsset();
  const std::string source = asset ? asset->path() : std::string();
  std::string folder;
  auto preferences = Zell::DPrefs();
  if (preferences && !source.empty() && preferences->AsStringForKeyPath(kPreviousExportSourceKey) == source)
    folder = Zell::DPath::Folder(preferences->AsStringForKeyPath(kPreviousExportDestinationKey));
  // The folder test also catches a remembered folder that has since been removed.
  if (folder.empty() || !Zell::DPath::IsFolder(folder)) folder = asset ? asset->directory() : std::string();
  if (folder.empty() || !Zell::DPath::IsFolder(folder)) folder = Zell::DPath::UserDocumentsFolder();
  std::string result = name.empty() ? folder : Zell::DPath::Combine(folder, name);
  if (!extension.empty()) result = Zell::DPath::ChangeExtension(result, extension);
  return result;
}

// Returns true when the path may be used. Only a match with the source file raises the alert and
// rejects the choice.
bool SDocument::CheckExportDestination(const std::string& chosen) const {
  auto asset = CurrentAsset();
  if (!asset || asset->path().empty()) return true;
  // The same file under another spelling ("..", a link) is the source too.
  std::error_code error;
  const bool source = std::filesystem::equivalent(chosen, asset->path(), error);
  // A destination that does not exist yet cannot be the source, so an error from the comparison
  // accepts the path.
  if (error || !source) return true;
  Zell::DAlertXp::ThrowErrorAlert(Zell::Localize("Cannot Overwrite Source"),
                                  Zell::Localize("Overwriting the source file is not supported."),
                                  Zell::Localize("Choose a different name or folder."));
  return false;
}

void SDocument::BeginExport(const std::string& destination, std::shared_ptr<Tavrel::SPackager> exportPackager) {
  auto asset = CurrentAsset();
  if (auto preferences = Zell::DPrefs()) {
    // Remembered before the session is created, so the next panel starts from this folder even if
    // no session comes of it.
    preferences->SetStringForKeyPath(kPreviousExportSourceKey, asset ? asset->path() : std::string());
    preferences->SetStringForKeyPath(kPreviousExportDestinationKey, destination);
  }
  auto session = CreateExportSession();
  if (!session) return;
  // Comes before the state is read, since only a session still waiting after its setup gets a
  // placeholder. The placeholder path is recorded only if the file was created here, so a file
  // that already stood at the destination is not taken for one.
  session->Setup(destination, As<SDocument>(), std::move(exportPackager));
  // A session that is never queued leaves no empty file behind.
  if (session->currentState() == SExportSession::ExportState::Waiting && !Zell::DPath::Exists(destination) &&
      Zell::DPath::CreatePlaceholderFile(destination))
    session->SetPlaceholderPath(destination);
  if (auto queue = Tavrel::IExportQueue::Instance()) queue->QueueExportSession(session);
}
