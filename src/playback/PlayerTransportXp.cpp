// The user's transport operations: shuttle, frame steps, skips and their coalescing, chapters, the
// trim marks and scrubbing with the trim handles. Each operation that moves the transport waits in
// the transport model while a seek, start or restart runs.
#include "playback/PlayerTransportXp.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/document/DDocument.h"
#include "playback/PlayerControllerXp.h"
#include "playback/window/PlayerScrubber.h"
#include "views/trackers/MouseTrackerXp.h"

using namespace Quillmarsh::Mox;
using Tavrel::PlayState;

namespace {

constexpr int kMaxShuttleSpeed = 16;

// value limited to [low, high]; low wins when the bounds cross.
int64_t Limit(int64_t value, int64_t low, int64_t high) { return std::max(low, std::min(value, high)); }

}  // namespace

PlayerControllerXp& PlayerTransportXp::Player() { return static_cast<PlayerControllerXp&>(*this); }

const PlayerControllerXp& PlayerTransportXp::Player() const { return static_cast<const PlayerControllerXp&>(*this); }

void PlayerTransportXp::InitTransportOperations() {
  // Dropped skips must not be counted by the ones pressed after them.
  Player().TransportModel()->actionsCleared.AddObserver(Player().Sharable(),
                                                        Player().Weakly([](PlayerControllerXp& player) {
                                                          player.pendingSkipCount_ = 0;
                                                          player.pendingSkipSeconds_ = 0.0;
                                                          player.resumeAfterSkip_ = false;
                                                        }));
}

int64_t PlayerTransportXp::TrimOutOrDuration() const {
  const std::shared_ptr<SPresentation> presentation = Player().Presentation();
  if (presentation && presentation->trimOut() != SPresentation::kNoTrimOut) return presentation->trimOut();
  return Player().TransportModel()->durationTicks();
}

// --- Shuttle and steps ---

bool PlayerTransportXp::Shuttle(int step) {
  return Player().TransportModel()->PerformWhenReady([this, step] {
    if (step == 0) {
      Player().Stop(PlayerControllerXp::kStopPlayback, PlayState::Paused);
      return;
    }
    const bool busy = STransportModel::IsBusyState(Player().CurrentPlayState());
    const double speed = step + (busy ? Player().TransportModel()->playbackSpeed() : 0.0);
    const double limit = kMaxShuttleSpeed;
    int whole = static_cast<int>(std::clamp(speed, -limit, limit));
    // A shuttle against the direction of play lands on 0: it plays at normal speed the other way.
    if (whole == 0) whole = std::clamp(step, -kMaxShuttleSpeed, kMaxShuttleSpeed);
    if (busy) Player().Stop(PlayerControllerXp::kStopPlayback, PlayState::Restarting);
    Player().Run(double(whole));
  });
}

bool PlayerTransportXp::StepFrames(int frames) {
  return Player().TransportModel()->PerformWhenReady([this, frames] {
    PlayerControllerXp& player = Player();
    player.Stop(PlayerControllerXp::kStopPlayback, PlayState::Paused);
    const int64_t shown = player.CurrentFrameTime();
    int64_t target = 0;
    if (player.HasVideoReader() && player.HasShownFrame()) {
      if (frames == 1)
        target = player.VideoToTicks(shown + player.CurrentFrameDuration());
      else if (frames == -1)
        // The last tick before the shown frame: inside the previous one at any time scale. (The tick of
        // the unit before it, rounded up, is the shown frame's own where a unit is finer than a tick,
        // as in a WebM counted in nanoseconds.)
        target = player.VideoToTicks(shown) - 1;
      else
        target = player.VideoToTicks(shown + frames * player.CurrentFrameDuration());
    } else if (player.HasVideoReader()) {
      target = player.AudioClockTicks() + frames * player.VideoFrameTicks();
    } else {
      if (!player.HasAudioReader()) return;
      target = player.AudioClockTicks() + CTimeScale().FromSeconds(frames);
    }
    player.Seek(Limit(target, player.StartTicks(), player.LastSeekableTicks()));
  });
}

// --- Skips ---

bool PlayerTransportXp::SkipSeconds(double seconds) {
  ++pendingSkipCount_;
  resumeAfterSkip_ = resumeAfterSkip_ || STransportModel::IsBusyState(Player().CurrentPlayState());
  return Player().TransportModel()->PerformWhenReady([this, seconds] { RunSkip(seconds); });
}

void PlayerTransportXp::RunSkip(double seconds) {
  --pendingSkipCount_;
  if (!Player().HasAudioReader() && !Player().HasVideoReader()) return;
  if (pendingSkipCount_ >= 1) {
    // Not the last skip asked for: add it up and go straight on to the next one.
    pendingSkipSeconds_ += seconds;
    Player().TransportModel()->RunPendingAction();
    return;
  }
  const int64_t target = Player().AudioClockTicks() + CTimeScale().FromSeconds(pendingSkipSeconds_ + seconds);
  pendingSkipSeconds_ = 0.0;
  Player().Seek(target);
  if (resumeAfterSkip_) Player().TransportModel()->PerformWhenReady([this] { ResumeAfterSkip(); });
}

void PlayerTransportXp::ResumeAfterSkip() {
  if (pendingSkipCount_ >= 1) {
    // A skip pressed during the seek comes first; it queues the resume again.
    Player().TransportModel()->RunPendingAction();
    return;
  }
  resumeAfterSkip_ = false;
  Player().Run(0.0);
}

// --- Chapters ---

bool PlayerTransportXp::GoToAdjacentChapter(int direction) {
  if (direction == 0) return false;
  const int64_t position = Player().TransportModel()->positionTicks();
  const int64_t last = Player().LastSeekableTicks();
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
  Player().SeekToTicks(target);
  return true;
}

std::vector<int64_t> PlayerTransportXp::ChapterTimes() const {
  // Read through the property interface: the document's chapters lie above the player. They hold
  // the file's own from the open on, so a chapter the user removed is not visited.
  std::vector<int64_t> times;
  if (const std::shared_ptr<Zell::DDocument> document = Player().document_())
    for (const auto& chapter : document->AsVectorForKeyPath(kChapters))
      if (chapter) times.push_back(chapter->AsInt64ForKeyPath(kChapterTime));
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

bool PlayerTransportXp::CanGoToAdjacentChapter(int direction) const {
  if (direction > 0) return Player().TransportModel()->positionTicks() < Player().LastSeekableTicks();
  if (direction < 0) return Player().TransportModel()->positionTicks() > 0;
  return false;
}

// --- Trim marks ---

void PlayerTransportXp::MarkIn() {
  PlayerControllerXp& player = Player();
  if (!player.IsEditMode()) return;
  const int64_t latest = player.FramesAfter(player.TransportModel()->durationTicks(), -1);
  const int64_t position = player.HasShownFrame() && player.HasVideoReader()
                               ? player.VideoToTicks(player.CurrentFrameTime())
                               : player.AudioClockTicks();
  // Not below 0 even when the duration is shorter than one frame.
  const int64_t in = position < 0 ? 0 : std::max<int64_t>(0, std::min(latest, position));
  int64_t out = TrimOutOrDuration();
  if (in >= out) out = player.FramesAfter(in, 1);
  player.Presentation()->trimIn = in;
  player.Presentation()->trimOut = out;
}

void PlayerTransportXp::MarkOut() {
  PlayerControllerXp& player = Player();
  if (!player.IsEditMode()) return;
  const int64_t frame = player.VideoFrameTicks();
  const int64_t position = player.HasShownFrame() && player.HasVideoReader()
                               ? player.VideoToTicks(player.CurrentFrameTime() + player.CurrentFrameDuration())
                               : player.AudioClockTicks();
  const int64_t out = position < frame ? frame : std::min(player.TransportModel()->durationTicks(), position);
  int64_t in = player.Presentation()->trimIn();
  if (out <= in) in = player.FramesAfter(out, -1);
  player.Presentation()->trimIn = in;
  player.Presentation()->trimOut = out;
}

// --- Scrubbing ---

void PlayerTransportXp::SetScrubberTracker(std::shared_ptr<Tavrel::IPlayerPointerTracker> tracker) {
  scrubberTracker_ = std::move(tracker);
}

void PlayerTransportXp::BeginScrub() {
  busyAtPress_ = STransportModel::IsBusyState(Player().CurrentPlayState());
  if (scrubberTracker_) scrubberTracker_->BeginMouseCapture();
  lastScrubTarget_ = -1;
  lastScrubExact_ = false;
  scrubbing_ = true;
  lastDragSeconds_ = Player().SystemSeconds();
  draggingTrimIn_ = draggingTrimOut_ = trimHandleMoved_ = false;
  if (Player().IsEditMode()) {
    int64_t target = 0;
    if (const std::optional<double> offset = HitTrimHandle(TrimHandle::In)) {
      draggingTrimIn_ = true;
      grabOffset_ = *offset;
      target = Player().Presentation() ? Player().Presentation()->trimIn() : 0;
    } else if (const std::optional<double> offset = HitTrimHandle(TrimHandle::Out)) {
      draggingTrimOut_ = true;
      grabOffset_ = *offset;
      target = Player().FramesAfter(TrimOutOrDuration(), -1);  // the last frame inside the trim
    }
    if (draggingTrimIn_ || draggingTrimOut_) {
      Player().TransportModel()->ClearActions();
      Player().TransportModel()->PerformWhenReady([this, target] { Player().Seek(target); });
      return;
    }
  }
  grabOffset_ = 0.0;
  // A press that becomes a drag must not wait for a whole group of pictures to decode; a click gets
  // its exact frame from the release.
  ScrubToPointer(ScrubSeek::Nearby);
}

void PlayerTransportXp::DragScrub() {
  if (draggingTrimIn_ || draggingTrimOut_) trimHandleMoved_ = true;
  lastDragSeconds_ = Player().SystemSeconds();
  ScrubToPointer(ScrubSeek::Nearby);
}

void PlayerTransportXp::ReleaseScrub() {
  if (scrubberTracker_) scrubberTracker_->EndMouseCapture();
  // A handle pressed and let go without a move keeps its point.
  if (!(IsDraggingTrimHandle() && !trimHandleMoved_)) ScrubToPointer(ScrubSeek::Exact);
  Player().TransportModel()->PerformWhenReady([this] { EndScrub(); });
}

void PlayerTransportXp::ScrubToPointer(ScrubSeek kind) {
  if (!scrubberTracker_) return;
  const int64_t base = Player().StartTicks();
  const int64_t last = Player().LastSeekableTicks();
  if (last - base < 1) return;
  const double fraction = scrubberTracker_->NormalizedLocationX(grabOffset_);
  int64_t target = base + static_cast<int64_t>(double(last - base) * fraction);
  const std::shared_ptr<SPresentation> presentation = Player().Presentation();
  if (draggingTrimIn_) {
    target = Limit(target, base, Player().FramesAfter(TrimOutOrDuration(), -1));
  } else if (draggingTrimOut_) {
    target = Limit(target, presentation ? presentation->trimIn() : 0, last);
  }
  if (target == lastScrubTarget_ && (kind == ScrubSeek::Nearby || lastScrubExact_)) return;
  if (trimHandleMoved_ && presentation) {
    if (draggingTrimIn_)
      presentation->trimIn = target;
    else if (draggingTrimOut_)
      presentation->trimOut = target;
  }
  QueueScrubSeek(target, kind);
}

void PlayerTransportXp::QueueScrubSeek(int64_t target, ScrubSeek kind) {
  lastScrubTarget_ = target;
  lastScrubExact_ = kind == ScrubSeek::Exact;
  // The playhead goes to the pointer now, whatever the picture still has to decode.
  Player().RequestWash(PlayerControllerXp::kWashTime);
  if (kind == ScrubSeek::Nearby) {
    Player().AddTickClient(PlayerControllerXp::kTickScrubRest);
  } else {
    Player().RemoveTickClient(PlayerControllerXp::kTickScrubRest);
  }
  // Only the newest position waits: a fast drag never queues a trail of seeks.
  Player().TransportModel()->ClearActions();
  if (kind == ScrubSeek::Nearby) {
    Player().TransportModel()->PerformWhenReady([this, target] { Player().SeekNearby(target); });
  } else {
    Player().TransportModel()->PerformWhenReady([this, target] { Player().Seek(target); });
  }
}

void PlayerTransportXp::ScrubRestTick() {
  if (!scrubbing_ || lastScrubTarget_ < 0 || lastScrubExact_) {
    Player().RemoveTickClient(PlayerControllerXp::kTickScrubRest);
    return;
  }
  // Resting means no drag for a while and the nearby frame is up; a seek still running goes first.
  if (Player().SystemSeconds() - lastDragSeconds_ < kScrubRestSeconds) return;
  if (Player().CurrentPlayState() == Tavrel::PlayState::Seeking) return;
  QueueScrubSeek(lastScrubTarget_, ScrubSeek::Exact);
}

std::optional<int64_t> PlayerTransportXp::ScrubTarget() const {
  if (!scrubbing_ || lastScrubTarget_ < 0) return std::nullopt;
  return lastScrubTarget_;
}

void PlayerTransportXp::EndScrub() {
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
  lastScrubExact_ = false;
  scrubbing_ = false;
  Player().RemoveTickClient(PlayerControllerXp::kTickScrubRest);
  Player().RequestWash(PlayerControllerXp::kWashTime);
  if (busyAtPress_) Player().PlayAtSpeed(0.0);
}

std::optional<double> PlayerTransportXp::HitTrimHandle(TrimHandle handle) {
  const std::shared_ptr<Tavrel::PlayerScrubber> scrubber = Player().Scrubber();
  if (!scrubber || !scrubber->Tracker()) return std::nullopt;
  return scrubber->HitTrimHandle(handle == TrimHandle::In, scrubber->Tracker()->MouseLocationInView());
}
