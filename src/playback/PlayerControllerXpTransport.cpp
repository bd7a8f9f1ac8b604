// The user's transport operations: shuttle, frame steps, skips and their coalescing, chapters, the
// trim marks and scrubbing with the trim handles. Each operation that moves the transport waits in
// the transport model while a seek, start or restart runs.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/document/DDocument.h"
#include "playback/PlayerControllerXp.h"

using namespace Quillmarsh::Mox;
using Tavrel::PlayState;

namespace {

constexpr int kMaxShuttleSpeed = 16;

// value limited to [low, high]; low wins when the bounds cross.
int64_t Limit(int64_t value, int64_t low, int64_t high) { return std::max(low, std::min(value, high)); }

}  // namespace

void PlayerControllerXp::InitTransportOperations() {
  std::weak_ptr<PlayerControllerXp> weak = weakSelf_;
  // Dropped skips must not be counted by the ones pressed after them.
  transportModel_->actionsCleared.AddObserver(Sharable(), [weak] {
    if (auto player = weak.lock()) {
      player->pendingSkipCount_ = 0;
      player->pendingSkipSeconds_ = 0.0;
      player->resumeAfterSkip_ = false;
    }
  });
}

int64_t PlayerControllerXp::FramesAfter(int64_t ticks, int64_t frames) const {
  if (!videoProperties_) return ticks;
  return VideoToTicks(TicksToVideo(ticks) + frames * videoProperties_->GetFrameDuration());
}

int64_t PlayerControllerXp::TrimOutOrDuration() const {
  if (presentation_ && presentation_->trimOut() != SPresentation::kNoTrimOut) return presentation_->trimOut();
  return transportModel_->durationTicks();
}

// --- Shuttle and steps ---

bool PlayerControllerXp::Shuttle(int step) {
  return transportModel_->PerformWhenReady([this, step] {
    if (step == 0) {
      Stop(kStopPlayback, PlayState::Paused);
      return;
    }
    const bool busy = STransportModel::IsBusyState(CurrentPlayState());
    const double speed = step + (busy ? transportModel_->playbackSpeed() : 0.0);
    const double limit = kMaxShuttleSpeed;
    int whole = static_cast<int>(std::clamp(speed, -limit, limit));
    // A shuttle against the direction of play lands on 0: it plays at normal speed the other way.
    if (whole == 0) whole = std::clamp(step, -kMaxShuttleSpeed, kMaxShuttleSpeed);
    if (busy) Stop(kStopPlayback, PlayState::Restarting);
    Run(double(whole));
  });
}

bool PlayerControllerXp::StepFrames(int frames) {
  return transportModel_->PerformWhenReady([this, frames] {
    Stop(kStopPlayback, PlayState::Paused);
    int64_t target = 0;
    if (videoReader_ && HasShownFrame()) {
      if (frames == 1)
        target = VideoToTicks(CurrentFrameTime() + CurrentFrameDuration());
      else if (frames == -1)
        target = VideoToTicks(CurrentFrameTime() - 1);  // inside the previous frame
      else
        target = VideoToTicks(CurrentFrameTime() + frames * CurrentFrameDuration());
    } else if (videoReader_) {
      target = AudioClockTicks() + frames * VideoFrameTicks();
    } else {
      if (!audio_.HasReader()) return;
      target = AudioClockTicks() + CTimeScale().FromSeconds(frames);
    }
    Seek(Limit(target, StartTicks(), LastSeekableTicks()));
  });
}

// --- Skips ---

bool PlayerControllerXp::SkipSeconds(double seconds) {
  ++pendingSkipCount_;
  resumeAfterSkip_ = resumeAfterSkip_ || STransportModel::IsBusyState(CurrentPlayState());
  return transportModel_->PerformWhenReady([this, seconds] { RunSkip(seconds); });
}

void PlayerControllerXp::RunSkip(double seconds) {
  --pendingSkipCount_;
  if (!audio_.HasReader() && !videoReader_) return;
  if (pendingSkipCount_ >= 1) {
    // Not the last skip asked for: add it up and go straight on to the next one.
    pendingSkipSeconds_ += seconds;
    transportModel_->RunPendingAction();
    return;
  }
  const int64_t target = AudioClockTicks() + CTimeScale().FromSeconds(pendingSkipSeconds_ + seconds);
  pendingSkipSeconds_ = 0.0;
  Seek(target);
  if (resumeAfterSkip_) transportModel_->PerformWhenReady([this] { ResumeAfterSkip(); });
}

void PlayerControllerXp::ResumeAfterSkip() {
  if (pendingSkipCount_ >= 1) {
    // A skip pressed during the seek comes first; it queues the resume again.
    transportModel_->RunPendingAction();
    return;
  }
  resumeAfterSkip_ = false;
  Run(0.0);
}

// --- Chapters ---

bool PlayerControllerXp::GoToAdjacentChapter(int direction) {
  if (direction == 0) return false;
  const int64_t position = transportModel_->positionTicks();
  const int64_t last = LastSeekableTicks();
  if (direction > 0 ? position >= last : position < 1) return false;
  const std::vector<int64_t> times = ChapterTimes();
  int64_t target = direction > 0 ? last : 0;
  if (direction > 0) {
    const auto next = std::find_if(times.begin(), times.end(), [&](int64_t time) { return time > position; });
    if (next != times.end()) target = *next;
  } else {
    const auto previous = std::find_if(times.rbegin(), times.rend(), [&](int64_t time) { return time < position; });
    if (previous != times.rend()) target = *previous;
  }
  SeekToTicks(target);
  return true;
}

std::vector<int64_t> PlayerControllerXp::ChapterTimes() const {
  // Read through the property interface: the document's chapters lie above the player.
  std::vector<int64_t> times;
  if (const std::shared_ptr<Zell::DDocument> document = document_())
    for (const auto& chapter : document->AsVectorForKeyPath(kChapters))
      if (chapter) times.push_back(chapter->AsInt64ForKeyPath(kChapterTime));
  const std::shared_ptr<MoxAsset> asset = presentation_ ? presentation_->asset() : nullptr;
  if (const MoxPtr<CAssetReader2> reader = asset ? asset->Reader() : MoxPtr<CAssetReader2>()) {
    const MoxPtr<CContainerReader> container = MoxPtr<CContainerReader>::FromReturned(reader->GetContainerReader());
    for (int32_t i = 0; container && i < container->GetChapterCount(); ++i)
      times.push_back(container->GetChapterTicks(i));
  }
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

bool PlayerControllerXp::CanGoToAdjacentChapter(int direction) const {
  if (direction > 0) return transportModel_->positionTicks() < LastSeekableTicks();
  if (direction < 0) return transportModel_->positionTicks() > 0;
  return false;
}

// --- Trim marks ---

void PlayerControllerXp::MarkIn() {
  if (!presentation_ || editMode_ != kEditMode) return;
  const int64_t latest = FramesAfter(transportModel_->durationTicks(), -1);
  const int64_t position = HasShownFrame() && videoReader_ ? VideoToTicks(CurrentFrameTime()) : AudioClockTicks();
  // Not below 0 even when the duration is shorter than one frame.
  const int64_t in = position < 0 ? 0 : std::max<int64_t>(0, std::min(latest, position));
  int64_t out = TrimOutOrDuration();
  if (in >= out) out = FramesAfter(in, 1);
  presentation_->trimIn = in;
  presentation_->trimOut = out;
}

void PlayerControllerXp::MarkOut() {
  if (!presentation_ || editMode_ != kEditMode) return;
  const int64_t frame = VideoFrameTicks();
  const int64_t position =
      HasShownFrame() && videoReader_ ? VideoToTicks(CurrentFrameTime() + CurrentFrameDuration()) : AudioClockTicks();
  const int64_t out = position < frame ? frame : std::min(transportModel_->durationTicks(), position);
  int64_t in = presentation_->trimIn();
  if (out <= in) in = FramesAfter(out, -1);
  presentation_->trimIn = in;
  presentation_->trimOut = out;
}

// --- Scrubbing ---

void PlayerControllerXp::SetScrubberTracker(std::shared_ptr<Tavrel::IPlayerPointerTracker> tracker) {
  scrubberTracker_ = std::move(tracker);
}

void PlayerControllerXp::BeginScrub() {
  busyAtPress_ = STransportModel::IsBusyState(CurrentPlayState());
  if (scrubberTracker_) scrubberTracker_->BeginMouseCapture();
  lastScrubTarget_ = -1;
  draggingTrimIn_ = draggingTrimOut_ = trimHandleMoved_ = false;
  if (editMode_ == kEditMode) {
    int64_t target = 0;
    if (const std::optional<double> offset = HitTrimHandle(TrimHandle::In)) {
      draggingTrimIn_ = true;
      grabOffset_ = *offset;
      target = presentation_ ? presentation_->trimIn() : 0;
    } else if (const std::optional<double> offset = HitTrimHandle(TrimHandle::Out)) {
      draggingTrimOut_ = true;
      grabOffset_ = *offset;
      target = FramesAfter(TrimOutOrDuration(), -1);  // the last frame inside the trim
    }
    if (draggingTrimIn_ || draggingTrimOut_) {
      transportModel_->ClearActions();
      transportModel_->PerformWhenReady([this, target] { Seek(target); });
      return;
    }
  }
  grabOffset_ = 0.0;
  ScrubToPointer();
}

void PlayerControllerXp::DragScrub() {
  if (draggingTrimIn_ || draggingTrimOut_) trimHandleMoved_ = true;
  ScrubToPointer();
}

void PlayerControllerXp::ReleaseScrub() {
  if (scrubberTracker_) scrubberTracker_->EndMouseCapture();
  // A handle pressed and let go without a move keeps its point.
  if (!(IsDraggingTrimHandle() && !trimHandleMoved_)) ScrubToPointer();
  transportModel_->PerformWhenReady([this] { EndScrub(); });
}

void PlayerControllerXp::ScrubToPointer() {
  if (!scrubberTracker_) return;
  const int64_t base = StartTicks();
  const int64_t last = LastSeekableTicks();
  if (last - base < 1) return;
  const double fraction = scrubberTracker_->NormalizedLocationX(grabOffset_);
  int64_t target = base + static_cast<int64_t>(double(last - base) * fraction);
  if (draggingTrimIn_) {
    target = Limit(target, base, FramesAfter(TrimOutOrDuration(), -1));
  } else if (draggingTrimOut_) {
    target = Limit(target, presentation_ ? presentation_->trimIn() : 0, last);
  }
  if (target == lastScrubTarget_) return;
  if (trimHandleMoved_ && presentation_) {
    if (draggingTrimIn_)
      presentation_->trimIn = target;
    else if (draggingTrimOut_)
      presentation_->trimOut = target;
  }
  lastScrubTarget_ = target;
  // Only the newest position waits: a fast drag never queues a trail of seeks.
  transportModel_->ClearActions();
  transportModel_->PerformWhenReady([this, target] { Seek(target); });
}

void PlayerControllerXp::EndScrub() {
  // The handle snaps to the frame the drag left on screen.
  if (trimHandleMoved_) {
    if (draggingTrimIn_)
      MarkIn();
    else if (draggingTrimOut_)
      MarkOut();
  }
  draggingTrimIn_ = draggingTrimOut_ = trimHandleMoved_ = false;
  grabOffset_ = 0.0;
  lastScrubTarget_ = -1;
  if (busyAtPress_) PlayAtSpeed(0.0);
}
