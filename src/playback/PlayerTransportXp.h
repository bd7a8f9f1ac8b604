#pragma once
// The user's transport operations (portable half): shuttle, frame steps, skips and their coalescing,
// chapters, the trim marks, and scrubbing with the trim handles. A part of the player: each
// operation that moves the transport waits in the player's transport model while a seek, start or
// restart runs, then drives the player's play states. UI thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "playback/IPlayerPointerTracker.h"
#include "playback/IPlayerTransport.h"

class PlayerControllerXp;

class PlayerTransportXp : public Tavrel::IPlayerTransport {
 public:
  static inline const std::string kChapters = "Chapters";
  static inline const std::string kChapterTime = "Time";
  enum class TrimHandle { In, Out };

  // The queued operations return true when they were deferred. Shuttle: 0 pauses, +-1 plays at the
  // next whole speed in that direction (at most 16 times normal speed either way).
  bool Shuttle(int step) override;
  // Pauses and moves by frames; without video by seconds.
  bool StepFrames(int frames) override;
  // Skips pressed while a seek runs collapse into one seek by their sum.
  bool SkipSeconds(double seconds);
  // False when there is nowhere to go in that direction; otherwise seeks to the adjacent chapter
  // (or the end, or 0) of the document's "Chapters".
  bool GoToAdjacentChapter(int direction) override;
  bool CanGoToAdjacentChapter(int direction) const;
  // Where chapters start, ascending: the document's "Chapters" and the chapters the file holds.
  std::vector<int64_t> ChapterTimes() const;
  // In edit mode: the trim in or out point at the frame shown (or the clock), the other point kept
  // at least one frame away.
  void MarkIn();
  void MarkOut();
  // The presentation's "TrimOut" when set (in any edit mode), else the duration; ticks.
  int64_t TrimOutOrDuration() const;
  // The scrubber's pointer, and its press, drag and release; the window binds them.
  void SetScrubberTracker(std::shared_ptr<Tavrel::IPlayerPointerTracker> tracker);
  void BeginScrub();
  void DragScrub();
  void ReleaseScrub();
  int32_t PendingSkipCount() const { return pendingSkipCount_; }
  double PendingSkipSeconds() const { return pendingSkipSeconds_; }
  bool ResumesAfterSkip() const { return resumeAfterSkip_; }
  bool IsDraggingTrimHandle() const { return draggingTrimIn_ || draggingTrimOut_; }
  // Where the scrub's pointer is (ticks) from its press to its end, which the playhead shows while the
  // picture catches up; empty outside a scrub.
  std::optional<int64_t> ScrubTarget() const;
  // A drag shows frames near the pointer; once the pointer rests this long the exact frame follows.
  static constexpr double kScrubRestSeconds = 0.12;
  // The tick client of that rest.
  void ScrubRestTick();

 protected:
  PlayerTransportXp() = default;
  // Dropped skips stop counting once the transport model clears its actions.
  void InitTransportOperations();
  // Whether the scrubber press lies on the trim handle; on a hit, the grab offset (scrubber pixels
  // added to the pointer's x) that keeps the handle from jumping. The scrubber does the hit test;
  // none without a scrubber.
  virtual std::optional<double> HitTrimHandle(TrimHandle handle);

 private:
  PlayerControllerXp& Player();
  const PlayerControllerXp& Player() const;
  void RunSkip(double seconds);
  void ResumeAfterSkip();
  // A nearby seek keeps up with a moving pointer; an exact one shows the pointer's own frame.
  enum class ScrubSeek { Nearby, Exact };
  void ScrubToPointer(ScrubSeek kind);
  // Queues the seek to the scrub's target, replacing the one waiting.
  void QueueScrubSeek(int64_t target, ScrubSeek kind);
  void EndScrub();

  // The skip accumulator: skips queued and not yet run, and the seconds the run ones left to add.
  int32_t pendingSkipCount_ = 0;
  double pendingSkipSeconds_ = 0.0;
  bool resumeAfterSkip_ = false;
  // The scrub, from its press to the end queued at its release.
  std::shared_ptr<Tavrel::IPlayerPointerTracker> scrubberTracker_;
  bool busyAtPress_ = false;
  bool draggingTrimIn_ = false;
  bool draggingTrimOut_ = false;
  bool trimHandleMoved_ = false;
  double grabOffset_ = 0.0;
  int64_t lastScrubTarget_ = -1;
  bool lastScrubExact_ = false;  // the last scrub target's seek was an exact one
  bool scrubbing_ = false;       // from the press to the end of the scrub
  double lastDragSeconds_ = 0.0;
};
