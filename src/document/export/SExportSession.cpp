/*
 * Carries one export from its destination path to a finished movie or package. Setup pairs the
 * presentation's tracks with a writer and a transcoder and leaves the session Waiting; Start
 * begins both. The transcoder reports on its own threads, and each report that is passed on goes
 * to the main thread, where HandleTranscoderState updates the progress or ends the run. A
 * packager, if there is one, then works on a thread of its own. Cleanup is the common way out: it
 * ends what still runs, sets the final status and releases the document. Problems found in Setup
 * are only noted, and Start turns them into a failed export.
 */
#include "document/export/SExportSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <system_error>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/workspace/DWorkspace.h"
#include "core/util/DPath.h"
#include "core/util/Localize.h"
#include "core/util/Log.h"
#include "document/document/SDocument.h"
#include "document/export/MoxExportTranscoder.h"
#include "document/export/MoxExportWriter.h"
#include "media/asset/MoxAsset.h"
#include "media/asset/MoxMetadata.h"
#include "media/presentation/SPresentation.h"
#include "media/time/MoxTimeCode.h"
#include "mox/format/ContainerFormat.h"
#include "mox/format/VideoFormat.h"
#include "mox/props/ContainerProperty.h"
#include "mox/time/CTimeCode.h"
#include "mox/writer/ContainerWriterProperty.h"
#include "views/alert/DAlertXp.h"

using namespace Quillmarsh::Mox;

namespace {

constexpr uint32_t kRunning = CAssetTranscoder::kRunning;
constexpr uint32_t kIdle = CAssetTranscoder::kIdle;
constexpr uint32_t kDone = CAssetTranscoder::kDone;
constexpr uint32_t kFailed = CAssetTranscoder::kFailed;
// The time-code track of a movie with a first-sample time code.
constexpr int32_t kTimeCodeTrackMode = 5;
// The time scale of an export with neither video nor audio.
constexpr long long kDefaultTimeScale = 1000;

// Wall-clock time in units of 100 ns, so one second is 10,000,000.
int64_t SystemTicks() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
}

// The writer's own settings travel as container properties too: a file's metadata item must never
// set one of them.
bool IsWriterSetting(const std::string& key) {
  return key == ContainerProperty::MovTimeCodeMode || key == ContainerWriterProperty::MovClapMode;
}

// The container takes a size and raw bytes, so the value goes in as its four bytes in memory, not
// as text.
Status SetInt32(CContainerWriter* container, const char* key, int32_t value) {
  return container->SetProperty(key, sizeof value, &value);
}

void PostToMainThread(std::function<void()> function) {
  // Without an application the function is dropped and not run.
  if (auto application = Zell::DAppIfCreated()) application->AsyncInvokeFunction(std::move(function));
}

}  // namespace

SExportSession::SExportSession() = default;

SExportSession::~SExportSession() {
  // Set before the join below, so that a packager still at work is told to cancel at its next
  // progress report.
  cancelRequested_ = true;
  // Once the callback is removed, no report of the transcoder's threads still reads this session.
  if (transcoder_) transcoder_->SetProgressCallback(nullptr, nullptr);
  // The transcoder goes before the writer: its destruction stops a run that may still be feeding
  // the writer's tracks.
  transcoder_.reset();
  writer_.reset();
  if (packagingThread_.joinable()) {
    // The packager's own last reference may end the session on its thread, which cannot join itself.
    if (packagingThread_.get_id() == std::this_thread::get_id())
      packagingThread_.detach();
    else
      packagingThread_.join();
  }
  if (!exportSuccessful()) DiscardOutput();
}

// Keeps the derived state in step: exportActive follows currentState, and a button newly handed
// over by the progress window gets its click observer here.
void SExportSession::DidChangeProperty(const Zell::DProperty& property) {
  Zell::DObject::DidChangeProperty(property);
  if (&property == &currentState) {
    exportActive = IsActive();
  } else if (&property == &cancelButton) {
    // The observer holds the session weakly, so a button that stays on screen does not keep an
    // ended session alive.
    std::weak_ptr<SExportSession> weak = As<SExportSession>();
    if (auto button = cancelButton())
      button->click_.AddObserver(Sharable(), [weak] {
        if (auto session = weak.lock()) session->Cancel();
      });
  } else if (&property == &revealButton) {
    std::weak_ptr<SExportSession> weak = As<SExportSession>();
    if (auto button = revealButton())
      button->click_.AddObserver(Sharable(), [weak] {
        if (auto session = weak.lock()) session->Reveal();
      });
  }
}

// Needs asset_, so Setup must have set it first. The asset returns the writer with one reference,
// which FromReturned takes over without adding another.
std::shared_ptr<Tavrel::IExportWriter> SExportSession::CreateWriter(const std::string& moviePath) {
  if (moviePath.empty() || !asset_) return nullptr;
  auto writer = MoxPtr<CAssetWriter>::FromReturned(asset_->CreateMoxAssetWriter(moviePath));
  if (!writer) return nullptr;
  return std::make_shared<Tavrel::MoxExportWriter>(std::move(writer));
}

// A wrapper without a working transcoder counts as none, so Setup needs only a null check.
std::shared_ptr<Tavrel::IExportTranscoder> SExportSession::CreateTranscoder() {
  auto transcoder = std::make_shared<Tavrel::MoxExportTranscoder>();
  return transcoder->IsValid() ? transcoder : nullptr;
}

// Works once, from NotSetUp. A document without a presentation or asset leaves the session
// NotSetUp with everything let go. A failed folder, writer or track does not stop the setup: the
// session still becomes Waiting and fails in its turn, with the reason shown. Only a missing
// transcoder gives up here, as Start cannot run without one.
void SExportSession::Setup(const std::string& chosenPath, std::shared_ptr<SDocument> document,
                           std::shared_ptr<Tavrel::SPackager> packager) {
  if (!document || currentState() != ExportState::NotSetUp) return;
  document_ = std::move(document);
  packager_ = std::move(packager);
  presentation_ = document_->presentation();
  asset_ = presentation_ ? presentation_->asset() : nullptr;
  if (!presentation_ || !asset_) {
    document_.reset();
    presentation_.reset();
    asset_.reset();
    packager_.reset();
    return;
  }

  if (packager_) {
    if (packager_->RemoveOldPackageFolder()) {
      // Remembered only after it was prepared, because DiscardOutput deletes this folder with all
      // its contents.
      packageFolder_ = packager_->PackageFolderPath();
    } else {
      Zell::Log("Unable to prepare the package folder.");
      SetUpFailed("The package folder could not be prepared.");
    }
    path = packager_->MovieFilePath();
  } else {
    path = chosenPath;
  }
  // Nothing is written into a package folder that could not be prepared.
  if (!setupFailed_) writer_ = CreateWriter(path());
  // Also reached when the package folder failed. The first reason noted is kept, so the user then
  // reads about the folder and not about the movie.
  if (!writer_) {
    Zell::Log("Unable to create the asset writer for %s", path().c_str());
    SetUpFailed("The movie could not be created at its destination.");
  }
  transcoder_ = CreateTranscoder();
  if (!transcoder_) {
    // A session the queue could never start would hold up every export after it.
    Zell::Log("Unable to create the transcoder for %s", path().c_str());
    // The state stays NotSetUp, so later calls of Start and Cancel return at once.
    writer_.reset();
    DiscardOutput();
    document_.reset();
    presentation_.reset();
    asset_.reset();
    packager_.reset();
    return;
  }

  ConfigureContainerWriter();
  ConfigureVideoWriter();
  ConfigureAudioWriters();

  // A transcoder that comes with its time scale keeps it.
  if (transcoder_->GetTimeScale() == 0) {
    // The video's scale comes first, then the first audio track's, then 1000. A video with a scale
    // of 24000 gives 24000; a scale of 0 or less falls back to 1000.
    long long scale = kDefaultTimeScale;
    auto audioTracks = asset_->audioTracks();
    if (auto video = asset_->videoTrack())
      scale = video->timeScale();
    else if (!audioTracks.empty() && audioTracks.front())
      scale = audioTracks.front()->timeScale();
    if (scale <= 0) scale = kDefaultTimeScale;
    transcoder_->SetTimeScale(scale);
  }
  // A trim that is not applied (an out point not after the in point) leaves the time code where the
  // whole movie starts.
  WriteStartTimeCode(AddTrimSegment(transcoder_->GetTimeScale()) ? presentation_->trimIn() : 0);

  name = asset_->filename();
  // Comes last, since Start accepts a session only in this state. It is set even when setupFailed_
  // is true.
  currentState = ExportState::Waiting;
}

// Copies the asset's metadata items into the movie. An item the container refuses is logged and
// left out; it does not fail the export.
void SExportSession::ConfigureContainerWriter() {
  if (!writer_ || !presentation_) return;
  auto container = MoxPtr<CContainerWriter>::FromReturned(writer_->GetContainerWriter());
  auto controller = asset_->metadataController();
  if (!container || !controller) return;
  for (const auto& object : controller->arrangedObjects()) {
    auto item = Zell::DCast<MoxMetadata>(object);
    if (!item) continue;
    const std::string key = item->key();
    // The movie's own time code is written from the video track, moved to the trim in point.
    if (key == ContainerProperty::TimeCode) continue;
    if (IsWriterSetting(key)) {
      Zell::Log("The metadata item (%s) names a setting of the container writer and is not copied.", key.c_str());
      continue;
    }
    const std::string value = item->value();
    // The value goes in by its length, without a terminating zero, so it may hold zero bytes.
    const Status result = container->SetProperty(key.c_str(), value.size(), value.data());
    if (result != kOK)
      Zell::Log("Unable to set the property (%s) on container writer due to error: %d.", key.c_str(), result);
  }
}

// An asset without video is fine and adds nothing. Otherwise the reader, the writer and their
// sizes must fit, the movie must be able to hold the format, and the transcoder must accept the
// pair; anything else marks the setup as failed.
void SExportSession::ConfigureVideoWriter() {
  auto video = asset_->videoTrack();
  if (!video) return;
  MoxPtr<CAssetVideoReader> reader = presentation_->CreateExportVideoReader();
  MoxPtr<CAssetVideoWriter> videoWriter = presentation_->CreateVideoWriter();
  bool usable = writer_ && reader && videoWriter;
  if (usable) {
    auto output = MoxPtr<CVideoProperties>::FromReturned(reader->GetProperties());
    auto input = MoxPtr<CVideoProperties>::FromReturned(videoWriter->GetProperties());
    // The frames read must have the size the writer expects: 1920x1080 against 1920x1088 is
    // refused.
    usable = output && input && output->GetWidth() == input->GetWidth() && output->GetHeight() == input->GetHeight();
  }
  if (usable) usable = writer_->AddVideoWriter(videoWriter.get()) == kOK;
  // A movie without the presentation's video is no export of it.
  if (!usable) {
    Zell::Log("Unable to set up the video of the export.");
    SetUpFailed("The video could not be set up for the movie.");
    return;
  }
  // What the export details refuse, the session does not start either.
  if (!presentation_->MovieHoldsVideo()) {
    Zell::Log("The movie cannot hold the video passed through.");
    SetUpFailed(Zell::LocalizeFormat("Cannot pass %1$s through into a QuickTime movie.",
                                     Quillmarsh::Mox::VideoFormat::GetName(static_cast<uint32_t>(video->format()))));
    return;
  }

  if (auto container = MoxPtr<CContainerWriter>::FromReturned(writer_->GetContainerWriter())) {
    // Only store packages set this mode; for other exports it stays as the writer has it.
    if (packager_ && packager_->FileExtension() == kStorePackageExtension) {
      if (const Status result = SetInt32(container.get(), ContainerWriterProperty::MovClapMode, 0); result != kOK)
        Zell::Log("Unable to set 'clap' atom enabled state. (Error: %d)", result);
    }
    // The same test decides in WriteStartTimeCode whether a time code is written, so the track
    // mode and the time code agree.
    const bool hasTimeCode = video->HasFirstSampleTimeCode();
    if (const Status result =
            SetInt32(container.get(), ContainerProperty::MovTimeCodeMode, hasTimeCode ? kTimeCodeTrackMode : 0);
        result != kOK)
      Zell::Log("Unable to set time code track enabled state. (Error: %d)", result);
  }
  if (transcoder_->AddVideo(reader.get(), videoWriter.get()) != kOK) {
    Zell::Log("Unable to set up the video of the export.");
    SetUpFailed("The video could not be set up for the movie.");
  }
}

// A trimIn of 0 writes the source's own first time code; a larger one moves it forward by that
// much. Failures are logged only, and the export goes on.
void SExportSession::WriteStartTimeCode(int64_t trimIn) {
  auto video = asset_->videoTrack();
  if (!writer_ || !video || !video->HasFirstSampleTimeCode()) return;
  auto container = MoxPtr<CContainerWriter>::FromReturned(writer_->GetContainerWriter());
  if (!container) return;
  auto first = video->FirstSampleTimeCode();
  if (!first) {
    Zell::Log("Unable to get starting time code.");
    return;
  }
  CTimeCode code = first->GetTimeCode();
  // A frame duration of 0 would mean dividing by zero below, so the time code then stays unmoved.
  if (trimIn > 0 && code.GetDuration() > 0) {
    // Both times are in the time code's scale, and dividing by the length of one frame gives a
    // frame count. With a scale of 25000 and frames of 1000, a start at 10 s (250000) and an in
    // point at 2 s (50000) give 300000 / 1000 = 300 frames, which is 12 s. Rounding takes an in
    // point between two frames to the nearer one.
    const double frames =
        std::round((static_cast<double>(code.FromTicks(trimIn)) + static_cast<double>(code.GetTime())) /
                   static_cast<double>(code.GetDuration()));
    code.FromFrames(static_cast<int64_t>(frames));
  }
  // The buffer starts zeroed, and the property gets only the characters before the first zero.
  char text[CTimeCode::kStringSize] = {};
  code.ToString(text, ';');
  if (const Status result = container->SetProperty(ContainerProperty::TimeCode, std::strlen(text), text); result != kOK)
    Zell::Log("Unable to set starting time code. (Error: %d)", result);
}

// A track the movie cannot hold marks the setup as failed, but the loop goes on with the others.
// With several such tracks the first one's reason is shown.
void SExportSession::ConfigureAudioWriters() {
  if (!writer_) return;
  for (const auto& track : presentation_->audioTracks()) {
    if (track && !presentation_->MovieHoldsAudio(track)) {
      Zell::Log("The movie cannot hold an audio track passed through.");
      SetUpFailed(
          Zell::LocalizeFormat("Cannot pass %1$s through into a QuickTime movie.", track->shortFormatName().c_str()));
      continue;
    }
    MoxPtr<CAssetAudioReader> reader = presentation_->CreateExportAudioReader(track);
    MoxPtr<CAssetAudioWriter> audioWriter = presentation_->CreateExportAudioWriter(track);
    if (!reader || !audioWriter) continue;
    // The same track writer goes to both sides: the transcoder fills it and the movie writer
    // stores what it receives.
    writer_->AddAudioWriter(audioWriter.get());
    transcoder_->AddAudio(reader.get(), audioWriter.get());
  }
}

// True only when the transcoder took the segment; Setup moves the start time code on that answer
// alone. On false the whole movie is exported.
bool SExportSession::AddTrimSegment(long long scale) {
  if (!presentation_->HasTrim()) return false;
  const int64_t trimIn = presentation_->trimIn();
  const int64_t trimOut = presentation_->trimOut();
  // Without an out point the segment runs to the end, not past it.
  const int64_t duration =
      trimOut == SPresentation::kNoTrimOut ? presentation_->durationTicks() - trimIn : trimOut - trimIn;
  // The second test catches an in point past the end when there is no out point: 12 s into a 10 s
  // movie gives a duration of -2 s.
  if (trimOut <= trimIn || duration <= 0) {
    Zell::Log("Trimming canceled as the outpoint is not after the in point.");
    return false;
  }
  const CTimeScale timeScale(scale);
  // The segment is a start and a length, not two end points. An in point of 2 s and an out point
  // of 5 s at a scale of 1000 become 2000 and 3000.
  if (const Status result = transcoder_->AddSegment(timeScale.FromTicks(trimIn), timeScale.FromTicks(duration));
      result != kOK) {
    Zell::Log("Unable to trim. Error: %d", result);
    return false;
  }
  return true;
}

void SExportSession::Start() {
  if (!transcoder_ || currentState() != ExportState::Waiting) return;
  // Counts as the first report, so "Starting" stays until a running report arrives at least
  // kProgressInterval later. It is set before the callback, which reads it on another thread.
  lastProgressTime_ = Now();
  transcoder_->SetProgressCallback(&SExportSession::TranscoderProgressCallback, this);
  exportProgressMessage = Zell::Localize("Starting");
  // Set before the checks below, because Cleanup moves only an active session to Ended, and each
  // failure here goes through it.
  currentState = ExportState::Exporting;
  // Must come before writer_ is used: the writer can be null after a failed setup, and
  // setupFailed_ is then set.
  if (setupFailed_) return Fail();
  // The writer begins first, so that it is ready for the samples the transcoder's threads deliver.
  // Only negative results count as failures.
  if (const Status result = writer_->Begin(); result < 0) {
    Zell::Log("Asset writer failed to begin with result %d%s.", result,
              NoteFailureReason(writer_->GetFailureReason()).c_str());
    // A fallback: it takes effect only if the writer gave no reason in the call above.
    NoteFailureReason(Zell::Localize("The movie could not be started."));
    return Fail();
  }
  if (const Status result = transcoder_->Begin(); result < 0) {
    Zell::Log("Transcoder failed to begin with result %d%s.", result,
              NoteFailureReason(transcoder_->GetFailureReason()).c_str());
    NoteFailureReason(Zell::Localize("The export could not be started."));
    return Fail();
  }
}

// Runs on the transcoder's threads. Running and idle reports are thinned out to spare the main
// thread, while done and failed pass at once, since a dropped one would leave the export without
// an end.
int SExportSession::TranscoderProgressCallback(void* context, uint32_t state, int64_t value) {
  auto* session = static_cast<SExportSession*>(context);
  if (!session) return kErrFailed;
  if (state == kRunning || state == kIdle) {
    const int64_t now = session->Now();
    if (now - session->lastProgressTime_.load() < kProgressInterval) return 0;
    session->lastProgressTime_.exchange(now);
  }
  // A session already going (its destructor removes this callback first) is not reported to.
  auto self = std::dynamic_pointer_cast<SExportSession>(session->weak_from_this().lock());
  if (!self) return 0;
  // The posted function owns the session, which therefore lives until the report has been handled.
  PostToMainThread([self, state, value] { self->HandleTranscoderState(state, value); });
  return 0;
}

// Main thread. A report queued before a cancel or failure can arrive after Cleanup released the
// document, and the first check drops it.
void SExportSession::HandleTranscoderState(uint32_t state, int64_t value) {
  if (!presentation_ || !document_ || !transcoder_ || !IsActive()) return;
  // Refreshed first, as the progress below divides by the presentation's duration.
  if (document_->IsIndexing()) document_->UpdatePresentationDurations(true);

  if (state == kDone) {
    exportProgress = document_->IndexingProgress();
    // Both are ended before either result is looked at, so a transcoder failure does not leave the
    // writer open. The transcoder goes first because it feeds the writer.
    const bool transcoderEnded = EndTranscoder();
    const bool writerEnded = EndWriter();
    if (!transcoderEnded || !writerEnded) {
      Cleanup();
      FinalStatusText(false);
    } else if (currentState() != ExportState::Packaging) {
      if (packager_)
        StartPackaging();
      else
        Cleanup();
    }
    return;
  }
  if (state == kFailed) {
    // A failed transcoder gives EndTranscoder nothing to end, so that returns true; this flag is
    // what keeps Cleanup from calling the export complete. The reason is read next, before Cleanup
    // releases the transcoder.
    failed_ = true;
    Zell::Log("Transcoder failed%s.", NoteFailureReason(transcoder_->GetFailureReason()).c_str());
    NoteFailureReason(Zell::Localize("The media could not be read or written."));
    Cleanup();
    exportProgress = 1.0;
    return;
  }

  // Both fractions run from 0 to 1, and the lower one is shown.
  const double indexed = document_->IsIndexing() ? document_->IndexingProgress() : 1.0;
  double exported = 1.0;
  const double seconds = presentation_->durationSeconds();
  // The value is in the transcoder's scale: 60000 at 1000 is 60 s, or 0.5 of a 120 s movie. If
  // only 0.4 is indexed by then, the row shows 0.4 and "Indexing...". A duration of 0 leaves the
  // fraction at 1.
  if (seconds > 0) exported = std::clamp(CTimeScale(transcoder_->GetTimeScale()).ToSeconds(value) / seconds, 0.0, 1.0);
  // The export never runs ahead of the indexing of its source.
  if (exported > indexed) {
    exportProgressMessage = Zell::Localize("Indexing...");
    exportProgress = indexed;
  } else {
    exportProgressMessage = Zell::Localize("Exporting...");
    exportProgress = exported;
  }
}

void SExportSession::StartPackaging() {
  currentState = ExportState::Packaging;
  exportProgressMessage = Zell::Localize("Packaging...");
  std::weak_ptr<SExportSession> weak = As<SExportSession>();
  // Stored before the thread starts, because PackagerProgress reads it on that thread.
  weakSelf_ = weak;
  // The session outlives the thread (Cleanup and the destructor join it), so the progress callback
  // reaches it directly and never owns it on the packaging thread.
  packager_->AttachSession(weak, [this](double fraction, bool& cancel) { PackagerProgress(fraction, cancel); });
  // The thread holds its own reference to the packager, independent of the packager_ member that
  // Cleanup resets.
  auto packager = packager_;
  try {
    // Reached once per export: a done report during Packaging does not start another. Assigning
    // over a thread that is still joinable would terminate the program.
    packagingThread_ = std::thread([weak, packager] {
      const bool complete = packager->WriteMetadata();
      PostToMainThread([weak, complete] {
        auto session = weak.lock();
        if (!session) return;
        if (!complete) {
          session->failed_ = true;
          session->NoteFailureReason(Zell::Localize("The package could not be written."));
        }
        // After a cancel this is a second Cleanup. It finds everything released, and
        // exportCancelled keeps the status at "Cancelled".
        session->Cleanup();
      });
    });
  } catch (const std::system_error&) {
    Zell::Log("Unable to start the packaging thread.");
    // No thread exists in this case, so Cleanup has nothing to join.
    Fail();
  }
}

// Runs on the packaging thread. A cancel reaches the packager only through this call, by way of
// the flag it passes in; without a request the flag stays as it was.
void SExportSession::PackagerProgress(double fraction, bool& cancel) {
  if (cancelRequested_) cancel = true;
  // Only a copy of the weak link: no owning reference is ever dropped on this thread.
  std::weak_ptr<SExportSession> weak = weakSelf_;
  PostToMainThread([weak, fraction] {
    if (auto session = weak.lock()) session->exportProgress = fraction;
  });
}

// True means that nothing failed here, including when there was nothing to end. Only an idle or
// running transcoder is ended.
bool SExportSession::EndTranscoder() {
  if (!IsActive() || !transcoder_) return true;
  const uint32_t state = transcoder_->GetState();
  if (state != kIdle && state != kRunning) return true;
  const Status result = transcoder_->End();
  transcoder_->SetProgressCallback(nullptr, nullptr);
  // Copied out before the reset, which takes the transcoder's own text with it.
  const std::string reason = result < 0 ? transcoder_->GetFailureReason() : std::string();
  transcoder_.reset();
  if (result < 0) {
    Zell::Log("Transcoder failed while ending with result %d%s.", result, NoteFailureReason(reason).c_str());
    NoteFailureReason(Zell::Localize("The export could not be finished."));
    return false;
  }
  return true;
}

bool SExportSession::EndWriter() {
  if (!IsActive() || !writer_) return true;
  const Status result = writer_->End();
  const std::string reason = result < 0 ? writer_->GetFailureReason() : std::string();
  // Reset on success and failure alike, so that a later Cleanup does not end the movie twice.
  writer_.reset();
  if (result < 0) {
    Zell::Log("Asset writer failed while ending with result %d%s.", result, NoteFailureReason(reason).c_str());
    NoteFailureReason(Zell::Localize("The movie could not be finished."));
    return false;
  }
  // From here on a finished file exists at the path, which DiscardOutput must remove if packaging
  // fails or the user cancels.
  movieWritten_ = true;
  return true;
}

// Can run more than once, since each step copes with what is already gone. The two End calls come
// before the change of state because they do nothing in an inactive session.
bool SExportSession::Cleanup() {
  const bool transcoderEnded = EndTranscoder();
  const bool writerEnded = EndWriter();
  const bool ok = transcoderEnded && writerEnded;
  if (IsActive()) currentState = ExportState::Ended;
  // Joined before the output is discarded and the document released, so the packager no longer
  // writes into a folder being deleted. Cancel sets cancelRequested_ beforehand to shorten this
  // wait.
  if (packagingThread_.joinable()) packagingThread_.join();
  FinalStatusText(ok && !failed_);
  // Relies on FinalStatusText just above having set exportSuccessful.
  if (!exportSuccessful()) DiscardOutput();
  if (transcoder_) transcoder_->SetProgressCallback(nullptr, nullptr);
  transcoder_.reset();
  // A writer still held here belongs to a session that was not active, such as a waiting one; it
  // is released without being ended.
  writer_.reset();
  document_.reset();
  presentation_.reset();
  asset_.reset();
  packager_.reset();
  return ok;
}

void SExportSession::FinalStatusText(bool ok) {
  // A cancelled export is no success, however cleanly it ended.
  if (exportCancelled()) {
    exportProgressMessage = Zell::Localize("Cancelled");
    exportSuccessful = false;
  } else if (ok) {
    exportProgressMessage = Zell::Localize("Complete");
    exportSuccessful = true;
  } else {
    // The row says why, and so does an alert, once.
    exportProgressMessage =
        failureReason_.empty() ? Zell::Localize("Failed") : Zell::Localize("Failed") + ": " + failureReason_;
    exportSuccessful = false;
    // A failed export can pass through here twice, hence the flag.
    if (!failureShown_) {
      failureShown_ = true;
      ShowFailure();
    }
  }
}

void SExportSession::ShowFailure() {
  std::string informative = failureReason_;
  // Reasons from the system may lack the full stop: "Disk full" becomes "Disk full.", and an empty
  // reason stays empty.
  if (!informative.empty() && informative.back() != '.') informative += ".";
  const std::string message =
      Zell::LocalizeFormat("\"%1$s\" could not be exported.", Zell::DPath::Filename(path()).c_str());
  // After the report that ended the export is handled: the alert waits for its answer.
  PostToMainThread([message, informative] {
    // The texts are captured by value, so the alert does not need the session any more.
    Zell::DAlertXp::ThrowErrorAlert(Zell::Localize("Export Failed"), message, informative);
  });
}

bool SExportSession::IsActive() const { return IsActiveState(static_cast<int>(currentState())); }

// Does nothing before setup or after the end, so a late click cannot turn a finished export into a
// cancelled one.
void SExportSession::Cancel() {
  const ExportState state = currentState();
  if (state == ExportState::NotSetUp || state == ExportState::Ended) return;
  // Both flags must be set before Cleanup: this one makes the final status "Cancelled" and the
  // output discarded, and the next one stops a packager that Cleanup would otherwise wait for to
  // its end.
  exportCancelled = true;
  cancelRequested_ = true;
  Cleanup();
  // A waiting session ends too, so that the queue goes on with the next one.
  if (currentState() == ExportState::Waiting) currentState = ExportState::Ended;
  exportProgressMessage = Zell::Localize("Cancelled");
}

// For a package the path is the movie file the packager named.
void SExportSession::Reveal() { Zell::DWorkspace::ShowInFilesystem(path()); }

// Takes a text still to be localized; the overload below takes one that is ready to show.
void SExportSession::SetUpFailed(const char* reason) { SetUpFailed(std::string(Zell::Localize(reason))); }

// Only records the failure and leaves the state alone. Start reads setupFailed_ and ends the
// session.
void SExportSession::SetUpFailed(const std::string& reason) {
  setupFailed_ = true;
  NoteFailureReason(reason);
}

// The flag comes before Cleanup, which would otherwise report success when both End calls go well.
void SExportSession::Fail() {
  failed_ = true;
  Cleanup();
  exportProgress = 1.0;
}

// Keeps the first reason and returns the given one as a suffix for the log. After "Disk full", a
// later "The movie could not be finished." still returns ": The movie could not be finished.", but
// the user sees "Disk full". An empty reason changes nothing and returns an empty suffix.
std::string SExportSession::NoteFailureReason(const std::string& reason) {
  if (reason.empty()) return {};
  if (failureReason_.empty()) failureReason_ = reason;
  return ": " + reason;
}

// Removes the finished movie, the placeholder and the package folder, as far as each was noted.
// Each mark is cleared afterwards, so the destructor's call after Cleanup does not delete
// something made there later.
void SExportSession::DiscardOutput() {
  // A movie finished just before a cancel or a failure of the rest is not kept either.
  if (movieWritten_) {
    struct stat status {};
    // lstat looks at the path itself and does not follow a link, so only a regular file is
    // removed.
    if (::lstat(path().c_str(), &status) == 0 && S_ISREG(status.st_mode)) ::unlink(path().c_str());
    movieWritten_ = false;
  }
  if (!placeholderPath_.empty()) {
    // Only the empty file made for this export: never a link, nor a file something else wrote.
    struct stat status {};
    if (::lstat(placeholderPath_.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0)
      ::unlink(placeholderPath_.c_str());
    placeholderPath_.clear();
  }
  if (!packageFolder_.empty()) {
    Zell::DPath::RemoveFolderRecursively(packageFolder_);
    packageFolder_.clear();
  }
}

// A clock_ that is set must count in the same unit as kProgressInterval, since differences between
// its values are compared with that interval.
int64_t SExportSession::Now() const { return clock_ ? clock_() : SystemTicks(); }
