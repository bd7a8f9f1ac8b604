#pragma once
// The product's application controller, to which the framework hands control: it loads the
// user-interface resources, runs the launch sequence, opens media from every place a path comes
// from, adds secondary audio and subtitle files to the frontmost document, and keeps the welcome
// window's controller. It owns the player's keyboard map: the windows that show a player install it
// on their key trackers, and the keys act on the frontmost document's player whichever window has
// the focus. UI thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/controller/DAppController.h"
#include "app/http/SendHttpRequest.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/util/DFormatter.h"
#include "core/util/DDataController.h"
#include "core/values/DError.h"
#include "document/document/IExportQueue.h"
#include "playback/IPlaceholderImages.h"
#include "playback/IPlayerKeyBindings.h"
#include "mox/base/FourCC.h"

class MoxAsset;
class MoxVideoTrack;
class SPresentation;
class SDocument;
class SInspectorController;
class SplashController;
class SSupportDocumentsController;

namespace Tavrel {
class IPlayerTransport;
class KeyTracker;
}  // namespace Tavrel

class SAppController : public Zell::DAppController,
                       public Tavrel::IPlaceholderImages,
                       public Tavrel::IExportQueue,
                       public Tavrel::IPlayerKeyBindings {
 public:
  static constexpr const char* kProductName = "Tavrel";
  static constexpr const char* kIdentifier = "com.quillmarsh.tavrel";
  static constexpr const char* kMarkInCommand = "cmd_mark_in";
  static constexpr const char* kMarkOutCommand = "cmd_mark_out";
  static constexpr const char* kOpenCommand = "cmd_open";
  static constexpr const char* kAddSecondaryAudioCommand = "cmd_add_secondary_audio";
  static constexpr const char* kAddSecondarySubtitleCommand = "cmd_add_secondary_subtitle";
  static constexpr const char* kToggleShowFpsCommand = "cmd_toggle_show_fps";
  static constexpr const char* kQuitCommand = "cmd_quit";
  static constexpr const char* kAboutCommand = "cmd_about";
  static constexpr const char* kOpenUrlCommand = "cmd_open_url";
  static constexpr const char* kPlayAllCommand = "cmd_play_all";
  static constexpr const char* kShowInspectorCommand = "cmd_show_inspector";
  static constexpr const char* kShowMetersCommand = "cmd_show_meters";
  static constexpr const char* kShowProgressWindowCommand = "cmd_show_progress_window";
  static constexpr const char* kExportImageCommand = "cmd_export_image";
  static constexpr const char* kExportMovieCommand = "cmd_export_movie";
  static constexpr const char* kExportStorePackageCommand = "cmd_export_itunes_pkg";
  static constexpr const char* kReportProblemFileCommand = "cmd_report_problem_file";
  static constexpr const char* kGatherSupportDocumentsCommand = "cmd_gather_support_documents";
  // The Window menu's list of players, and the command of its entries.
  static constexpr const char* kWindowPlayersCommand = "cmd_window_players";
  static constexpr const char* kRaisePlayerCommand = "cmd_raise_player";
  static constexpr const char* kPlayerIndex = "PlayerIndex";
  // What "cmd_open_url" reads from its sender, and "cmd_zell_open_recent" from its item.
  static constexpr const char* kUrl = "Url";
  static constexpr const char* kPath = "Path";
  static constexpr const char* kExportSessions = "ExportSessions";
  static constexpr const char* kInspector = "Inspector";
  // The task a later instance sends for each file it was given.
  static constexpr const char* kOpenTag = "Open";
  // The resource files, in load order: image sets, window templates, fonts.
  static constexpr const char* kImagesFile = "images.xml";
  static constexpr const char* kFontsFile = "fonts.xml";
  static const std::vector<std::string>& TemplateFiles();
  // The product's value formatters by name, in registration order: the inspector's, then the shell's own.
  static const std::vector<std::pair<std::string, Zell::DFormatterFactory::Creator>>& ProductFormatters();
  static constexpr const char* kAudioOnlyImageSet = "AudioOnly";
  static constexpr const char* kUnsupportedVideoImageSet = "UnsupportedVideo";
  // The open errors: no audio or video, subtitles only, no usable secondary audio or subtitles.
  static constexpr std::uint32_t kNoMediaError = Quillmarsh::Mox::FourCC("noAV");
  static constexpr std::uint32_t kSubtitlesOnlyError = Quillmarsh::Mox::FourCC("noSP");
  static constexpr std::uint32_t kNoSecondaryAudioError = Quillmarsh::Mox::FourCC("noAU");
  static constexpr std::uint32_t kNoSecondarySubtitlesError = Quillmarsh::Mox::FourCC("noSU");
  static constexpr const char* kReportProblemButton = "Report Problem...";
  // The button of the alert for a recent item whose file is gone.
  static constexpr const char* kRemoveFromListButton = "Remove from List";

  SAppController();
  ~SAppController() override;

  // The application's controller as this class; empty before there is one.
  static std::shared_ptr<SAppController> Instance();

  // The base, then an empty export queue.
  void Init() override;
  // Image sets, window templates, fonts, then the product's view types.
  void ApplicationInitialized() override;
  // The product's view types for the templates: "VideoView", "AnimView", "TimeCodeField", in this
  // order; each replaces an earlier registration of its name.
  static void RegisterViewTypes();
  // The launch sequence: the framework's commands, the recent list cleared while Shift is held, the
  // version, the welcome window's controller, the product's commands, and the welcome window built
  // and shown once the queued opens have run and made no document; last, the update check when it
  // is due. A launch that opens a document builds no welcome window until that window is needed.
  void ApplicationLaunched() override;
  // A later instance: an "Open" task per argument, made absolute, then "Activate". A path that
  // does not exist is sent too, so that the running program tells the user.
  bool InterpretCommandLine(const std::vector<std::string>& arguments,
                            const std::shared_ptr<Zell::DXml>& tasks) override;
  // "Open" tasks queue an open of their text; others go to the framework.
  void PerformTask(const std::shared_ptr<Zell::DXml>& task) override;
  // The first instance: queues an open of every argument, in order, unchecked.
  bool ProcessCommandLine(const std::vector<std::string>& arguments) override;
  // Queues an open of the path; it runs in a later loop turn.
  bool OpenFile(const std::string& path) override;
  std::shared_ptr<Zell::DPreferences> CreatePreferences() override;
  // The product's preferences window controller, made anew for each showing.
  std::shared_ptr<Zell::DWindowController> CreatePreferencesController() override;
  // The support documents: the first use collects them and shows their window, held until it
  // closes; while it exists, only brings it to the front.
  void ShowSupportDocuments();
  std::shared_ptr<SSupportDocumentsController> SupportDocumentsController() const { return supportDocuments_; }
  // The framework's items, then "Show FPS".
  void CreateInternalMenu(Zell::DXml& menu) override;

  // Opens the path as a new document now: a file with neither audio nor video is refused with the
  // open-error alert; otherwise the document is added, its window shown and the welcome window
  // hidden. Every call makes a new document. The document opened; empty when refused.
  std::shared_ptr<SDocument> OpenDocument(const std::string& path);
  // The same for an item of the recent list: when its file is gone the alert offers to remove it.
  std::shared_ptr<SDocument> OpenRecentItem(const std::string& path);
  // Whether a path can be read: a refused open names the file and this reason.
  enum class FileAccess { kReadable, kMissing, kUnreadable };
  // The path's access; `error` is the system's error number behind a missing or unreadable file.
  static FileAccess AccessOfFile(const std::string& path, int& error);
  // The informative text of a refused open: the path on a line of its own, then why (for a file
  // that could be read, `mediaText`: what the media check found).
  static std::string OpenFailureText(const std::string& path, FileAccess access, int error,
                                     const std::string& mediaText);
  // The alert for a file that cannot be used, naming its path when given; "Report Problem..."
  // reports the document's file with the error's own text.
  void ShowOpenError(std::shared_ptr<SDocument> document, const Zell::DError& error,
                     const std::string& path = std::string());
  static void CloseUnshownWindows(SDocument& document);
  // The alert's completion: the button titled reportTitle sends the document's report with the
  // error's description (without the path the alert shows); any other button does nothing.
  static void ReportProblemFromOpenError(const std::shared_ptr<SDocument>& document, const std::string& reportTitle,
                                         const std::string& description, const std::string& pressed);
  // The informative text of an open error: its message, else the text of its code.
  static std::string OpenErrorText(const Zell::DError& error);
  // Append a file's asset to the frontmost document's secondary audio or subtitles, as one change.
  void AddSecondaryAudio(const std::string& path);
  void AddSecondarySubtitles(const std::string& path);
  // The file's asset with the tracks that could be loaded; empty when the file cannot be opened.
  std::shared_ptr<MoxAsset> OpenSecondaryAsset(const std::string& path);
  // The panels behind "cmd_open" and the two secondary-file commands. The chosen file's document
  // (empty when refused) goes to `opened`; a cancelled panel calls nothing.
  using OpenedDocument = std::function<void(const std::shared_ptr<SDocument>&)>;
  void ChooseFileToOpen(OpenedDocument opened = {});
  void ChooseSecondaryAudioFile();
  void ChooseSecondarySubtitleFile();

  // The application's frontmost document as the product's document; empty without one.
  static std::shared_ptr<SDocument> FrontmostDocument();
  // The frontmost document's presentation, its asset and the asset's video track; each empty when a
  // link is missing.
  static std::shared_ptr<SPresentation> FrontmostPresentation();
  static std::shared_ptr<MoxAsset> FrontmostAsset();
  static std::shared_ptr<MoxVideoTrack> FrontmostVideoTrack();

  // --- The application's command table ---
  // Registers every row in the table's order; the launch calls it once.
  void RegisterCommands();
  // The command names in the order they were registered.
  const std::vector<std::string>& RegisteredCommands() const { return registeredCommands_; }
  // "cmd_quit": asks first while an export waits or runs, then closes every window (a refusal ends
  // the quit silently) and ends the program.
  void ConfirmQuit();
  // How the quit ends the program (tests count instead of ending the loop).
  using Quitter = std::function<void()>;
  void SetQuitter(Quitter quitter) { quitter_ = std::move(quitter); }
  // The inspector: made, shown in front and followed until it closes; later shown or hidden.
  void ToggleInspector();
  // The meter window: made on first use; hidden when shown, else shown without taking the focus.
  void ToggleMeterWindow();
  // Shows the inspector and brings it to the front; the tab commands then choose their tab.
  void ShowInspectorTab();
  // "cmd_export_image": the frontmost document's current frame, or the error alert without video.
  void ExportCurrentFrame();
  // "cmd_report_problem_file": asks first about the frontmost document; without one the open panel
  // runs and the chosen file's document is reported without asking.
  void ReportProblemFile();
  // The confirmation's completion: "Report" sends the document's report without additional text.
  static void ReportProblemAfterConfirmation(const std::shared_ptr<SDocument>& document, const std::string& pressed);
  // The Window menu's "Players": an entry for each document's player window, titled as the window,
  // the frontmost one checked; choosing one brings that window to the front.
  static void RebuildPlayersMenu(const std::shared_ptr<Zell::DMenuItemBase>& item);
  static void RaisePlayer(int index, const std::string& path);
  // "cmd_about": one more About window each time.
  void ShowAboutBox();
  std::shared_ptr<SInspectorController> Inspector() const;

  // The placeholder pictures of the image sets, loaded on first success.
  std::shared_ptr<Zell::DImageXp> AudioOnlyImage() override;
  std::shared_ptr<Zell::DImageXp> UnsupportedVideoImage() override;

  // How OpenDocument makes its document (tests put a stand-in document behind it).
  using DocumentMaker = std::function<std::shared_ptr<SDocument>()>;
  void SetDocumentMaker(DocumentMaker maker) { documentMaker_ = std::move(maker); }
  std::shared_ptr<SplashController> WelcomeController() const { return welcome_; }
  // How the launch makes the welcome window's controller (tests put a stand-in behind it).
  using WelcomeMaker = std::function<std::shared_ptr<SplashController>()>;
  void SetWelcomeMaker(WelcomeMaker maker) { welcomeMaker_ = std::move(maker); }
  // The window controllers the welcome window's closing closes and the last document's closing
  // hides; empty until their windows exist.
  std::shared_ptr<Zell::DWindowController> InspectorController() const { return inspector_(); }
  std::shared_ptr<Zell::DWindowController> MetersController() const { return meters_; }
  void SetInspectorController(std::shared_ptr<Zell::DWindowController> c) { inspector_ = std::move(c); }
  void SetMetersController(std::shared_ptr<Zell::DWindowController> c) { meters_ = std::move(c); }

  // The player of the frontmost document (its main window controller); empty without one.
  static std::shared_ptr<Tavrel::IPlayerTransport> FrontmostPlayerController();

  // Binds Space, J, K, L, the arrows, comma, period, I, O and the brackets on the tracker; every
  // binding is an observer owned by the window controller and ends with it.
  void InstallTransportKeys(std::shared_ptr<Tavrel::KeyTracker> tracker,
                            std::shared_ptr<Zell::DWindowController> owner) override;
  // Binds F11 to the player's full screen in the same way.
  void InstallFullScreenKey(std::shared_ptr<Tavrel::KeyTracker> tracker,
                            std::shared_ptr<Zell::DWindowController> owner) override;

  // Appends a set-up export to "ExportSessions" as "Waiting..." and starts the next one whose turn
  // it is; each change of its state starts the next again. A failed set-up is ignored.
  void QueueExportSession(std::shared_ptr<Zell::DObject> session) override;
  // Starts the first waiting session unless one is exporting or packaging.
  void StartNextExport();
  // The export-progress window: made and shown on first use, then shown or hidden; and shown and
  // brought to the front whatever its state.
  void ToggleProgressWindow();
  void ShowProgressWindow();
  std::shared_ptr<Zell::DWindowController> ProgressController() const { return progress_; }

  // "Play All": the players with media; all of them play at normal speed, or pause when all are
  // busy already.
  bool CanPlayAll() const;
  bool AllPlayersPlaying() const;
  void PlayAll();
  // "cmd_toggle_show_fps": the frontmost player's frames-per-second row, and its menu title.
  void RegisterShowFpsCommand();

  // --- Update check ---
  // The feed's path on the maker's server, and the product code the request names.
  static constexpr const char* kUpdateFeedPath = "/updater/tavrel/update-win.xml";
  static constexpr const char* kUpdateProductCode = "XKTAVRL";
  static constexpr double kUpdateTimeoutSeconds = 5;
  // The most of the feed's texts an alert shows, in bytes: its message and informative text, its
  // button titles and the version it names.
  static constexpr int kMaxUpdateTextLength = 1000;
  static constexpr int kMaxUpdateButtonTitleLength = 40;
  static constexpr int kMaxUpdateVersionLength = 40;
  // The launch's check: asks the feed when the interval chosen in the preferences has passed since
  // the last answered check. Does nothing without the preferences.
  void CheckForUpdates();
  // "N" never; "D" after more than a day, "M" after more than 30 days, anything else after more
  // than 7 days. A clock set back (negative elapsed seconds) is never due.
  static bool IsUpdateCheckDue(const std::string& frequency, std::int64_t elapsedSeconds);
  // Asks the feed and returns at once; the reply reaches HandleUpdateResponse on the UI thread.
  void RequestUpdateInfo(bool automatic);
  // The feed's address with the running version, the system's version and the product code, each
  // value percent-escaped.
  std::string UpdateRequestAddress() const;
  // A manual check reports failures and being up to date; a newer version is offered either way.
  // A 200 answer stores the time of the check first, whatever the body.
  void HandleUpdateResponse(const std::string& body, int status, const std::string& error, bool automatic);
  // The children of the first "Update" element, tag to text (a later duplicate wins); false when
  // the body is not XML or holds no such element with children.
  static bool ParseUpdateReply(const std::string& body, std::map<std::string, std::string>& values);
  // Where the check asks: the feed's address without the query (https on the build's update host
  // by default).
  struct UpdateFeedSettings {
    std::string address;
  };
  static UpdateFeedSettings UpdateFeed();
  // Returns the settings in force before; tests point the feed at a local server.
  static UpdateFeedSettings SetUpdateFeed(UpdateFeedSettings settings);

  // The export sessions of this run in queue order.
  Zell::DPropertyObjectT<Zell::DDataController> exportSessions_{this, kExportSessions};
  // The inspector window's controller while that window exists; the inspector's formats find the
  // presentation it shows here.
  Zell::DPropertyObjectT<Zell::DWindowController> inspector_{this, kInspector};
  // The product's name, which the About window shows.
  Zell::DPropertyT<std::string> productName_{this, "Name", std::string(kProductName)};

 private:
  // The first document with a main window comes to the front; without one the welcome window
  // returns and the meters and the inspector are hidden.
  void DocumentRemoved();
  // The welcome window, built (with its list and its thumbnails' reading) at its first show.
  void ShowWelcome();
  // Hands the welcome window's count to the built window, or lets it go with the controller.
  void ReleaseWelcomeCount();
  // The meters and the inspector close; the welcome window's controller is let go.
  void WelcomeClosed();
  // The export-progress window's controller is let go.
  void ProgressWindowClosed();
  // The rows of the command table after the open panels, in its order.
  void RegisterWindowCommands();
  void RegisterExportCommands();
  void RegisterInspectorTabCommands();
  void RegisterMuteSoloMenuFallbacks();
  // One row: the enable test (none: enabled while it acts), the action, the menu-item updater.
  void Row(const std::string& name, Zell::DCommand::CanExecuteTest test, Zell::DCommand::Action action,
           Zell::DCommand::MenuItemUpdater updater = {});
  void RowWithSender(const std::string& name, Zell::DCommand::ObjectAction action);
  // Closes every window, then ends the program; a window that refuses ends the quit silently.
  void Quit();
  void ShowInspectorOnTab(std::uint32_t tab);
  // Goes on to the export only with a frontmost document that has a presentation with an asset;
  // otherwise the error alert with the message.
  std::shared_ptr<SDocument> ExportableDocument(const char* message) const;
  void InspectorClosed();
  void MetersClosed();
  // Adds the product's formatters to the application's formatter registry.
  static void RegisterFormatters();
  // The first image of the set's normal state, kept once found.
  std::shared_ptr<Zell::DImageXp> PlaceholderImage(const char* setName, std::shared_ptr<Zell::DImageXp>& cache);
  // Appends the file's asset to the frontmost document's secondary audio or subtitles.
  void AddSecondaryFile(const std::string& path, bool audio);
  // The secondary file's asset when it has a track of the kind, else the open-error alert.
  std::shared_ptr<MoxAsset> UsableSecondaryAsset(const std::shared_ptr<SDocument>& document, const std::string& path,
                                                 bool audio);

  std::shared_ptr<SDocument> OpenDocumentFrom(const std::string& path, bool recentItem);
  // The alert for a file that is missing or cannot be read; nothing to report, so only "OK" (and
  // "Remove from List" for a recent item that is gone).
  static void ShowUnreachableFile(const std::string& path, FileAccess access, int error, bool recentItem);

  DocumentMaker documentMaker_;
  Quitter quitter_;
  std::vector<std::string> registeredCommands_;
  WelcomeMaker welcomeMaker_;
  std::shared_ptr<SplashController> welcome_;
  // The welcome window counts as open from the launch, built or not, as hidden windows do: closing
  // the last player then shows it rather than ending the program.
  bool welcomeCounted_ = false;
  std::shared_ptr<Zell::DWindowController> meters_;
  std::shared_ptr<Zell::DWindowController> progress_;
  std::shared_ptr<SSupportDocumentsController> supportDocuments_;
  std::shared_ptr<Zell::DImageXp> audioOnlyImage_;
  std::shared_ptr<Zell::DImageXp> unsupportedVideoImage_;
};
