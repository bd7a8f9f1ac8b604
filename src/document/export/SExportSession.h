#pragma once
// One movie export: the document's presentation written as a QuickTime movie with its trim, export
// modes, container metadata and starting time code, and for a store package the rest of the package
// written on a packaging thread of its own once the movie is done. Its state, progress and status
// text are properties, which the export progress window binds to. The application controller queues
// and starts sessions one at a time.
// UI thread, except TranscoderProgressCallback (the transcoder's threads, which only post) and
// PackagerProgress (the packaging thread, which reads the cancel request and posts).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/object/DObject.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "document/document/IExportSession.h"
#include "document/export/IExportTranscoder.h"
#include "document/export/IExportWriter.h"
#include "document/package/SPackager.h"
#include "views/controls/DButton.h"

class MoxAsset;
class SDocument;
class SPresentation;

class SExportSession : public Zell::DObject, public Tavrel::IExportSession {
 public:
  enum class ExportState : int { NotSetUp = 0, Waiting = 1, Exporting = 2, Packaging = 3, Ended = 4 };
  // The system clock in 100-nanosecond units.
  using Clock = std::function<int64_t()>;

  // 'run ' and 'idle' reports closer together than this (100 ns units) are dropped.
  static constexpr int64_t kProgressInterval = 1000 * 10000;
  // The package's extension whose movie carries no clean-aperture atom.
  static constexpr const char* kStorePackageExtension = "itmsp";

  SExportSession();
  // Ends a transcode still running and joins a packaging thread still running.
  ~SExportSession() override;

  // A new CurrentState sets ExportActive; new buttons get their "Click" observers.
  void DidChangeProperty(const Zell::DProperty& property) override;

  // Prepares the export of the document's presentation to the path (the package's movie with a
  // packager) and waits (state 1). Without a document, presentation or asset the session stays in
  // state 0, which the queue ignores. A writer, a video or a package folder that cannot be made
  // still waits, and fails when started, so that the user sees "Failed".
  void Setup(const std::string& path, std::shared_ptr<SDocument> document, std::shared_ptr<Tavrel::SPackager> packager);
  // Only a waiting session with a transcoder starts: state 2, "Starting".
  void Start() override;
  // Installed in the transcoder, with the session as context: drops 'run ' and 'idle' reports
  // closer than kProgressInterval to the last one passed on, and posts every other report.
  static int TranscoderProgressCallback(void* context, uint32_t state, int64_t value);
  // One report, on the UI thread: 'done', 'fail' or progress. Ignored unless exporting or packaging.
  void HandleTranscoderState(uint32_t state, int64_t value);
  bool EndTranscoder();
  bool EndWriter();
  // Ends the transcoder and the writer, ends the state, joins the packaging thread, sets the final
  // status and lets go of the document and the media objects; may run more than once. A session
  // that did not succeed leaves neither its placeholder, nor its movie, nor its package behind.
  bool Cleanup();
  // "Complete" and successful, or "Cancelled" or "Failed" with the reason ("Failed: No space left on
  // device"), neither of them successful; a failure is also told in an alert, once.
  void FinalStatusText(bool ok);
  bool IsActive() const;
  // The cancel and reveal buttons' actions. An ended session is not cancelled any more.
  void Cancel();
  void Reveal();
  // Called by the packager on the packaging thread.
  void PackagerProgress(double fraction, bool& cancel);

  // The empty file the export flow made at the destination before queuing; removed again when the
  // export does not succeed, as long as it is still an empty file.
  void SetPlaceholderPath(const std::string& path) { placeholderPath_ = path; }
  // Replaces the system clock for the progress throttle (before Start).
  void SetClock(Clock clock) { clock_ = std::move(clock); }
  // Why a failed export failed: in the system's words ("No space left on device"), as its failure
  // line in the log has it, or the session's own where the media layer gave none; "" while it has not
  // failed.
  const std::string& FailureReason() const { return failureReason_; }

  Zell::DPropertyT<std::string> name{this, "Name"};
  Zell::DPropertyT<std::string> path{this, "Path"};
  Zell::DPropertyEnumT<ExportState> currentState{this, kCurrentState, ExportState::NotSetUp};
  Zell::DPropertyT<bool> exportActive{this, "ExportActive"};
  Zell::DPropertyT<bool> exportSuccessful{this, "ExportSuccessful"};
  Zell::DPropertyT<bool> exportCancelled{this, "ExportCancelled"};
  Zell::DPropertyT<double> exportProgress{this, "ExportProgress"};
  Zell::DPropertyT<std::string> exportProgressMessage{this, kExportProgressMessage};
  Zell::DPropertyT<bool> exportIndeterminate{this, "ExportIndeterminate"};
  // Held weakly: the rows of the progress window own their buttons.
  Zell::DPropertyObjectT_Weak<Zell::DButton> cancelButton{this, "CancelButton"};
  Zell::DPropertyObjectT_Weak<Zell::DButton> revealButton{this, "RevealButton"};

 protected:
  // The media layer's objects; tests put fakes behind them. Empty when they cannot be made.
  virtual std::shared_ptr<Tavrel::IExportWriter> CreateWriter(const std::string& moviePath);
  virtual std::shared_ptr<Tavrel::IExportTranscoder> CreateTranscoder();

 private:
  void ConfigureContainerWriter();
  void ConfigureVideoWriter();
  void ConfigureAudioWriters();
  // The segment of the presentation's trim, in the transcoder's time scale; false when the movie is
  // exported whole.
  bool AddTrimSegment(long long scale);
  // The movie's start time code: the video track's first, moved to the in point of an applied trim.
  void WriteStartTimeCode(int64_t trimIn);
  void StartPackaging();
  // Ends an export that is exporting or packaging as failed.
  void Fail();
  // Something the export needs could not be made; Start fails it, with the reason.
  void SetUpFailed(const char* reason);
  void SetUpFailed(const std::string& reason);
  // The alert that tells why the export failed.
  void ShowFailure();
  // Keeps the first reason given, and returns the suffix of the failure's log line (": reason").
  std::string NoteFailureReason(const std::string& reason);
  // Removes what a session that did not succeed made: the placeholder and the package folder.
  void DiscardOutput();
  int64_t Now() const;

  std::atomic<int64_t> lastProgressTime_{0};
  Clock clock_;  // set before Start, then only read
  std::shared_ptr<SDocument> document_;
  std::shared_ptr<SPresentation> presentation_;
  std::shared_ptr<MoxAsset> asset_;
  std::shared_ptr<Tavrel::SPackager> packager_;
  std::shared_ptr<Tavrel::IExportTranscoder> transcoder_;
  std::shared_ptr<Tavrel::IExportWriter> writer_;
  std::thread packagingThread_;
  // Set before the packaging thread starts, then only copied there.
  std::weak_ptr<SExportSession> weakSelf_;
  // ExportCancelled as the packaging thread reads it.
  std::atomic<bool> cancelRequested_{false};
  // Something the export needs could not be made at Setup; Start fails the export.
  bool setupFailed_ = false;
  // A failure that ending the transcoder and the writer does not show: a failed start, a 'fail'
  // report, an incomplete package.
  bool failed_ = false;
  // The first reason the transcoder or the writer gave for a failure, else the session's own.
  std::string failureReason_;
  bool failureShown_ = false;
  std::string placeholderPath_;
  // The writer completed the movie at "Path".
  bool movieWritten_ = false;
  // The package folder Setup made, removed when the export does not succeed.
  std::string packageFolder_;
};
