#pragma once
// One open media file: its presentations, its view and listening state (the document model), its
// chapters and the commands that act on them. This part of the document composes the list of
// subtitle entries, builds the chapters menu, computes the display geometry once per change batch,
// and answers and changes the mute and solo state of the current presentation, with the menus that
// list files, tracks and channels for it. The player is the main window controller. Frame images are
// decoded on a worker of their own and delivered on the UI thread. The readers' indexing progress
// arrives on the media layer's threads; everything else is UI thread only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/command/DMenuItemBase.h"
#include "app/document/DDocument.h"
#include "app/thread/DWorkerThread.h"
#include "core/object/DAction.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVectorT.h"
#include "core/util/DDataController.h"
#include "core/util/DModelContext.h"
#include "document/document/FrameImageProcessor.h"
#include "document/document/FrameImageQueue.h"
#include "document/export/SExportDetailsController.h"
#include "document/export/SExportSession.h"
#include "document/model/SChapter.h"
#include "document/model/SDocumentModel.h"
#include "document/package/SiTunesStorePackageSettingsController.h"
#include "document/package/SiTunesStorePackageValidationController.h"
#include "document/package/SiTunesStorePackager.h"
#include "media/base/MoxPtr.h"
#include "media/presentation/AudioChannelMatrix.h"
#include "media/presentation/SPresentation.h"
#include "mox/base/FourCC.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/reader/CAssetVideoReader.h"
#include "mox/props/CVideoProperties.h"
#include "mox/sample/CVideoSample.h"
#include "video/drawing/VideoSampleSet.h"
#include "views/images/DImage.h"
#include "playback/IPlayerDocument.h"

class PlayerControllerXp;

class SDocument : public Zell::DDocument, public Tavrel::IPlayerDocument {
 public:
  // "EditMode" in inspect mode; any other code is edit mode.
  static constexpr uint32_t kInspectMode = Quillmarsh::Mox::FourCC("insp");
  // The commands of the chapters menu's entries are this followed by the chapter's index.
  static inline const std::string kJumpToChapterCommandPrefix = "cmd_jump_to_chapter_";
  // What the mute and solo menus' entries carry for their commands: a file path, a track name and a
  // channel index.
  static inline const std::string kMuteSoloFileKey = "mutesolo_file";
  static inline const std::string kMuteSoloTrackKey = "mutesolo_track";
  static inline const std::string kMuteSoloChannelKey = "mutesolo_channel";

  SDocument();
  ~SDocument() override;

  // The model with its observers, the document's own key-path observers, the chapters controller,
  // the frame-image worker, then the command table.
  void Init() override;
  // Announces "EditModeChanging" before "EditMode" changes, while "Presentation" is still the old one.
  void WillChangeProperty(const Zell::DProperty& property) override;
  // After "EditMode" changed: the matching presentation, "EditModeChanged", new chapter images. A new
  // "Chapters" list becomes the chapters controller's arranged objects.
  void DidChangeProperty(const Zell::DProperty& property) override;

  // The document's command table, registered by Init in this order.
  void RegisterTransportCommands();
  void RegisterMarkCommands();
  void RegisterVolumeCommands();
  void RegisterMuteSoloCommands();
  void RegisterViewCommands();
  // "cmd_set_cc", "cmd_no_subtitle", "cmd_use_2nd_subtitle", "cmd_closed_caption_menu",
  // "cmd_enable_captions" and "cmd_subtitle_menu".
  void RegisterSubtitleCommands();

  // The main window controller as the player the document's commands drive; empty without one or
  // when it is of another type.
  std::shared_ptr<PlayerControllerXp> PlayerController() const;
  // The current presentation's asset, its video track, and whether the asset has audio tracks;
  // empty or false when a link is missing.
  std::shared_ptr<MoxAsset> CurrentAsset() const;
  std::shared_ptr<MoxVideoTrack> CurrentVideoTrack() const;
  bool HasAudio() const;

  // Subtitles. The entries: the caption track when a caption channel is chosen, then fresh copies
  // of the subtitle tracks of the current asset and of each added subtitle file, lettered in order.
  void RebuildSubtitleTracks();
  // Rebuilds the entries and keeps the shown one valid: shows the first entry when none is shown,
  // and shows none when the shown entry is no longer listed.
  void UpdateSecondarySubtitles();
  // "A" to "Z" for 0 to 25, "a" to "z" for 26 to 51, "α" and "β" for 52 and 53, "*" otherwise.
  static std::string SubtitleTrackLabel(int index);

  // Refills the submenu with one entry per chapter (or "No Chapters"); each entry's command seeks
  // the player to the chapter's start as it is now.
  void BuildChaptersMenu(std::shared_ptr<Zell::DMenuItemBase> menu);
  // The file's own chapters become the document's "Chapters" (start, title, time code) when it opens,
  // so that the menu, the keys, the inspector and the store package read one list.
  void LoadFileChapters(const Quillmarsh::Mox::CAssetReader2& reader);

  // Stores the display geometry of the current video track (or of the audio-only picture) in the
  // model and announces "DisplayMetricsChanged" when any value changed since the last announcement.
  void UpdateDisplayMetrics();
  // One UpdateDisplayMetrics when the current change batch ends, however often it is asked for.
  void ScheduleDisplayMetricsUpdate();
  // The step, once when the current change batch ends, however often it is asked for under the key.
  void PerformOnceAfterChanges(const char* key, void (SDocument::*step)());

  // Mute and solo of the current presentation's channel matrix; false without one.
  bool IsFileMuted(const std::string& path) const;
  bool IsFileSoloed(const std::string& path) const;
  bool IsTrackMuted(const std::string& name) const;
  bool IsTrackSoloed(const std::string& name) const;
  bool IsChannelMuted(const std::string& name, int32_t index) const;
  bool IsChannelSoloed(const std::string& name, int32_t index) const;
  // Each replaces the matrix by one in which the records of the file, of every track of the name, or
  // of that channel of every track of the name have the flag set to the value.
  void SetFileMuted(const std::string& path, bool muted);
  void SetFileSoloed(const std::string& path, bool soloed);
  void SetTrackMuted(const std::string& name, bool muted);
  void SetTrackSoloed(const std::string& name, bool soloed);
  void SetChannelMuted(const std::string& name, int32_t index, bool muted);
  void SetChannelSoloed(const std::string& name, int32_t index, bool soloed);
  // Refill the menu with one entry per file with audio, per audio track or per channel, each
  // running the command and carrying its key values; "No Audio ..." when there is nothing to list.
  void FillFileMuteSoloMenu(std::shared_ptr<Zell::DMenuItemBase> menu, const std::string& command);
  void FillTrackMuteSoloMenu(std::shared_ptr<Zell::DMenuItemBase> menu, const std::string& command);
  void FillChannelMuteSoloMenu(std::shared_ptr<Zell::DMenuItemBase> menu, const std::string& command);

  // The store package export, when the settings dialog ends: any button but "Continue_Button" ends
  // the export; "Continue_Button" fills the dialog's settings from this document (chapters, crop,
  // additional data files, time-code type) and makes "Packager" with them, to be given its path.
  void OnPackageSettingsContinue(const std::string& button);

  // Frame images. Queues a request for the worker (any thread): a pending request of the same key
  // takes the new time; otherwise the request joins the back and the worker is woken once.
  void QueueFrameImageRequest(FrameImageRequest request);
  // The worker's body, once per wake-up: takes the oldest request and decodes its frame.
  void ProcessFrameImageRequests();
  // One request per chapter, keyed by its "UUID", at its start in the current video track's time
  // scale; nothing without a current video track.
  void RequestChapterImages();
  // One RequestChapterImages when the current change batch ends: the chapter images show the picture
  // as the player does, so they follow every edit of it and the switch between the export modes.
  void ScheduleChapterImages();
  // Decodes the frame at time (video time scale) into packed BGRA, on the worker. While the reader
  // answers "not yet available" it asks again every 100 ms, but only while the worker runs, so that
  // closing the document never waits on a file still being indexed.
  bool GetImageForFrame(int64_t time, MoxPtr<Quillmarsh::Mox::CVideoSample>& sample,
                        MoxPtr<Quillmarsh::Mox::CVideoProperties>& properties);
  // The reader the frame images decode from; set on the UI thread before any request refers to it.
  void SetAssetReader(MoxPtr<Quillmarsh::Mox::CAssetReader2> reader);
  // Shapes the decoded frame into the image of the requester of the key: the edit presentation's
  // "TrimImage" for its key (also in inspect mode), the inspect presentation's for its own, else the
  // chapter of that "UUID"; a frame nobody asked for any more is dropped. UI thread.
  void DeliverFrameImage(MoxPtr<Quillmarsh::Mox::CVideoProperties> properties,
                         MoxPtr<Quillmarsh::Mox::CVideoSample> sample, const std::string& key);
  // The frame as the presentation's video edits show it (deinterlace, crop, resize, clean aperture),
  // with the set's subtitle burnt in; empty on failure. forceDeinterlace deinterlaces an interlaced
  // track that is not deinterlaced by its settings. UI thread.
  std::shared_ptr<Zell::DImage> ImageFromFrame(const Tavrel::VideoSampleSet& frame,
                                               MoxPtr<Quillmarsh::Mox::CVideoProperties> properties,
                                               std::shared_ptr<SPresentation> presentation, bool forceDeinterlace);
  size_t PendingFrameImageRequests() const { return frameImageQueue_.Count(); }

  // --- Lifecycle: open, presentations, edit mode and indexing (SDocumentOpen.cpp, SDocumentIndexing.cpp) ---
  // The export container of the edit presentation.
  static constexpr uint32_t kExportContainerType = Quillmarsh::Mox::FourCC("mov ");
  // The code of the error Open returns when the file cannot be read.
  static constexpr uint32_t kNoMediaError = Quillmarsh::Mox::FourCC("noAV");

  // The base open (an empty path gives its error unchanged), a new reader of the file ('noAV' when it
  // cannot be read: no window, no presentations), the player, the two presentations between
  // "EditModeChanging" and "EditModeChanged", the added files, and the indexing state.
  Zell::DError Open(const std::string& path) override;
  // Once: the player with this document's model, as the main window controller, with its window.
  void MakeWindowControllers() override;

  // "DocumentModel.IsIndexing": true while any reader that reports its indexing has not yet
  // reported its end; false without a model.
  bool IsIndexing() const override;
  // The least progress of the readers still registered (1.0 when none is indexing).
  double IndexingProgress() const override;
  // Refreshes the durations of the inspect and then the edit presentation.
  void UpdatePresentationDurations(bool indexing) override;
  // Observer of "DocumentModel.SecondaryAudio": the added files' readers that still index report
  // their progress too, both presentations take the files' tracks ("Audio Error" on failure), and
  // "IsIndexing" follows.
  void UpdateSecondaryAudio();
  // The readers' progress function, on their indexing threads; context is a registration of this
  // document, or null.
  static void IndexerProgressCallback(double progress, int32_t state, void* context);

 protected:
  // One registration of a reader's progress function. It lives until the function is removed from the
  // reader (the removal waits for a running call), so a call never finds it gone.
  struct IndexingContext {
    std::weak_ptr<SDocument> document;  // a report for a document that has gone is ignored
    SDocument* owner = nullptr;         // valid while document has not expired
    MoxPtr<Quillmarsh::Mox::CAssetReader2> reader;
    std::shared_ptr<MoxAsset> asset;  // an added file, kept alive with its registration
    uint64_t id = 0;
    std::atomic<double> progress{0.0};
    bool finished = false;  // UI thread: its end has been delivered
  };
  // The player made by MakeWindowControllers.
  virtual std::shared_ptr<Zell::DWindowController> CreatePlayer();
  // The reader's indexing state and the installation of the progress function (tests stand in for the
  // media layer's indexing thread through these).
  virtual bool IndexerFinished(Quillmarsh::Mox::CAssetReader2& reader) { return reader.GetIndexerFinished(); }
  virtual void InstallProgressFunction(Quillmarsh::Mox::CAssetReader2& reader, IndexingContext* context);

 private:
  void ScheduleAudioLayoutChanged();
  // Registers the reader's progress (with the added file it belongs to), or removes one registration.
  void RegisterIndexing(MoxPtr<Quillmarsh::Mox::CAssetReader2> reader, std::shared_ptr<MoxAsset> asset);
  void RemoveIndexing(IndexingContext* context);
  void RemoveAllIndexing();
  bool HasIndexingFor(const Quillmarsh::Mox::CAssetReader2* reader) const;
  // A registered reader whose end has not been delivered yet.
  bool AnyReaderIndexing() const;
  // Indexing thread: stores the reader's progress and the least of all; the end goes to the UI thread.
  void IndexingProgressChanged(IndexingContext& context, double progress, int32_t state);
  // UI thread: the reader's end; the last one freezes the durations and clears "IsIndexing".
  void IndexingFinished(uint64_t id);
  void StoreLeastProgress();

  std::atomic<double> indexingProgress_{0.0};
  // Changed on the UI thread under the mutex; the indexing threads read it under the mutex.
  mutable std::mutex indexingMutex_;
  std::vector<std::unique_ptr<IndexingContext>> indexingContexts_;
  uint64_t nextIndexingId_ = 1;

 public:
  // --- Frame export and problem report ---
  // Where the problem report goes, which hosts its reply may send the user to (https only), and the
  // private folder (mode 0700, ours) that keeps an HTML error reply. The build's support hosts and
  // the user's temporary folder unless replaced (tests reach a loopback server this way).
  struct ProblemReportSettings {
    std::string reportAddress;
    std::vector<std::string> redirectHosts;
    std::string errorPageFolder;
  };
  // Fixed: servers match the body's delimiter lines against it.
  static constexpr const char* kProblemReportBoundary = "------TavrelFormBoundaryihYiBhLVzi4BJHcE";
  static constexpr const char* kProblemReportErrorPage = "ProblemFileReportError.html";

  // Asks where to save the frame the player shows (as the presentation's video edits show it, with
  // its subtitle) and writes it there. Failures before the panel are logged only.
  void ExportFrameImage();
  // The panel's completion: JPEG at quality 100 for a "jpg" or "jpeg" path, PNG data for any other;
  // a failed write is shown. Both export preferences are set whether or not the write succeeded;
  // nothing happens when the panel was cancelled.
  void SaveFrameImage(bool ok, const std::string& path, const std::shared_ptr<Zell::DImage>& image,
                      const std::string& source);

  // Sends the file's extension and format codes (and the text, when not empty) to the support
  // service as a multipart form; the reply reaches HandleReportProblemResponse on the UI thread.
  // Nothing of the file's path or name goes: an extension that is no plain type of file is sent
  // empty, and the text loses whatever it quotes of the path.
  virtual void ReportProblemFile(const std::string& additionalInfo);
  // The form: one part per field, CR and LF in values sent as spaces so that no value can end its
  // part.
  std::string ProblemReportBody(const std::string& additionalInfo) const;
  // A success reply opens its redirect address when it is https on a support host; an HTML reply
  // is saved to the private folder and opened; anything else is only logged. Needs no document: the
  // one reported may be gone when the reply comes. UI thread.
  static void HandleReportProblemResponse(const std::string& body, int status, const std::string& error);
  static ProblemReportSettings ProblemReportService();
  // Returns the settings in force before.
  static ProblemReportSettings SetProblemReportService(ProblemReportSettings settings);

  Zell::DPropertyObjectT<Zell::DModelContext> modelContext{this, "ModelContext"};
  Zell::DPropertyObjectT<SDocumentModel> documentModel{this, "DocumentModel"};
  Zell::DPropertyT<unsigned int> editMode{this, "EditMode", kInspectMode};
  // The inspect presentation in inspect mode, else the edit presentation.
  Zell::DPropertyObjectT<SPresentation> presentation{this, "Presentation"};
  Zell::DPropertyObjectT<SPresentation> inspectPresentation{this, "InspectPresentation"};
  Zell::DPropertyObjectT<SPresentation> editPresentation{this, "EditPresentation"};
  Zell::DAction editModeChanging{this, "EditModeChanging"};
  Zell::DAction editModeChanged{this, "EditModeChanged"};
  Zell::DAction audioLayoutChanged{this, "AudioLayoutChanged"};
  Zell::DPropertyObjectT<Zell::DDataController> chaptersController{this, "ChaptersController"};
  // In playback order.
  Zell::DPropertyVectorT<SChapter> chapters{this, "Chapters"};
  // The store package export in progress: its check, its settings dialog and its writer.
  Zell::DPropertyObjectT<Zell::SiTunesStorePackageValidationController> packageValidationController{
      this, "PackageValidationController"};
  Zell::DPropertyObjectT<SiTunesStorePackageSettingsController> packageSettingsController{this,
                                                                                          "PackageSettingsController"};
  Zell::DPropertyObjectT<Tavrel::SiTunesStorePackager> packager{this, "Packager"};

  // --- Export ---
  // The movie export and the store package export: the details dialog, the package's validation
  // and settings, the save panel, and the session handed to the export queue.
  static constexpr uint32_t kEditMode = Quillmarsh::Mox::FourCC("edit");
  static constexpr const char* kPreviousExportSourceKey = "PreviousExportSource";
  static constexpr const char* kPreviousExportDestinationKey = "PreviousExportDestination";
  void ExportMovie();
  void ExportiTunesStorePackage();
  // The video summary, or for a 'trns' presentation the refusal (which disables "Export_Button" and
  // outlines the video row).
  std::string ExportMovieVideoDetails();
  // The summary, or, where the movie cannot hold the video passed through, why, with the advice
  // given; the refusal outlines the dialog's video row.
  std::string ExportVideoDetails(const std::string& advice);
  // The audio summary, each track the movie cannot hold passed through named with why; a refusal
  // outlines the audio row.
  std::string ExportAudioDetails();
  std::string VideoExportSummary() const;
  std::string AudioExportSummary() const;
  // "AAC, 48 kHz, 2 Channels".
  static std::string AudioTrackSummary(const MoxAudioTrack& track);
  // The three edit buttons: the inspector's tab and edit mode; true when the button was one of them.
  bool HandleExportDetailsButton(const std::string& button);
  void OnMovieExportDialogButton(const std::string& button);
  void OnExportWarningButton(const std::string& button);
  void ShowPackageExportDetails();
  void OnExportButton(const std::string& button);
  // The save panel of a movie (no packager) or of the packager's package.
  void RunExportSavePanel(std::shared_ptr<Tavrel::SPackager> packager);
  void OnExportSavePanelDone(bool ok, const std::string& chosen, std::shared_ptr<Tavrel::SPackager> packager);
  // The folder of the last export of this source, else the source's folder, else Documents; joined
  // with the name and given the extension when they are not empty.
  std::string DefaultExportPath(const std::string& name, const std::string& extension) const;
  // Refuses (with the alert) the source file itself, under any spelling.
  bool CheckExportDestination(const std::string& chosen) const;
  // Remembers the export in the preferences, sets up a session, makes the placeholder and queues it.
  void BeginExport(const std::string& destination, std::shared_ptr<Tavrel::SPackager> exportPackager = nullptr);

  Zell::DPropertyObjectT<SExportDetailsController> exportDetailsController{this, "ExportDetailsController"};
  // A new session (tests put a session with fake media objects behind it).
  virtual std::shared_ptr<SExportSession> CreateExportSession() { return Zell::DCreate<SExportSession>(); }
  // --- end of Export ---

 protected:
  // A fresh decoding reader of the first video medium with packed BGRA output; empty without an asset
  // reader. Worker thread.
  virtual MoxPtr<Quillmarsh::Mox::CAssetVideoReader> CreateFrameImageReader();
  // Stops and joins the frame-image worker; the destructor calls it before any member goes, and a
  // subclass whose reader needs its own members calls it first in its destructor.
  virtual std::unique_ptr<FrameImageProcessor> CreateFrameProcessor() { return FrameImageProcessor::Create(); }
  void StopFrameImageWorker() { frameImageWorker_.Stop(); }

 private:
  std::shared_ptr<Tavrel::AudioChannelMatrix> ChannelMatrix() const;
  // One pass of the processor over the source (with the subtitle, when given): the target frame and
  // its properties, or false with the failure logged.
  static bool ConvertFrameForImageExport(FrameImageProcessor& processor, Quillmarsh::Mox::CVideoSample* source,
                                         Quillmarsh::Mox::CSubtitleSample* subtitle,
                                         MoxPtr<Quillmarsh::Mox::CVideoSample>& target,
                                         MoxPtr<Quillmarsh::Mox::CVideoProperties>& targetProperties);
  // Stores the matrix with the flag of every record that matches set to the value.
  void ChangeMuteSolo(std::function<bool(const Tavrel::MuteSolo&)> matches, bool Tavrel::MuteSolo::*flag, bool value);

  // Set by every change of the four display values, cleared when "DisplayMetricsChanged" is
  // announced; true at first, so that the first computation always announces.
  bool displayChanged_ = true;

  std::weak_ptr<SDocument> weakSelf_;  // what the worker's posted deliveries hold
  // A second open replaces the reader while the worker may be reading through it.
  MoxPtr<Quillmarsh::Mox::CAssetReader2> AssetReader() const;
  mutable std::mutex assetReaderMutex_;
  MoxPtr<Quillmarsh::Mox::CAssetReader2> assetReader_;  // guarded by assetReaderMutex_
  FrameImageQueue frameImageQueue_;
  // Last, so that it is stopped before anything its body uses goes.
  Zell::DWorkerThread frameImageWorker_;

  // --- What the command table acts through (SDocumentCommands.cpp, SDocumentSubtitleCommands.cpp) ---
 public:
  // Adds the step to "Volume", clamped to 0.0 .. 1.0; nothing without a model.
  void AdjustVolume(double step);
  void ToggleVolumeMute();
  // The model's "TimeFormat", then the preference new documents take theirs from.
  void SetTimeFormat(const std::string& format);
  // The player's "PlaybackSpeed" while it starts, plays or restarts; 0.0 otherwise or without one.
  double DisplayedPlaybackSpeed() const;
  // Makes the caption track of the current video track when there is none (nothing at all without
  // video), shows it, and picks the first caption channel when none is picked.
  void ShowClosedCaptions();
  // Refills the subtitle menu: "None", the "Closed Caption" submenu while captions are enabled, then
  // one entry per subtitle track; empty when there is nothing to choose.
  void BuildSubtitleMenu(std::shared_ptr<Zell::DMenuItemBase> menu);
  static bool HasVideoTrack(const std::shared_ptr<MoxAsset>& asset);

 private:
  // A command's check mark on its menu item: "State" 1 or 0.
  static void SetItemState(Zell::DMenuItemBase& item, bool on);
};
