#pragma once
// The playback engine of one document and the controller of its player window (portable half), as
// a façade over its parts: the play states and how they are guarded, running and stopping, restarts,
// the end of the stream and of the play range, the video chain's preroll, decoder task and seeks, and
// the per-frame tick with its clients are here. The parts it is made of each hold their own state:
// the media and the audio path (PlayerMediaXp.h), the transport operations (PlayerTransportXp.h), the
// displays (PlayerDisplaysXp.h), the ties to the document and the wash (PlayerLifecycleXp.h) and the
// window's sizing (PlayerWindowSizingXp.h). The Qt half adds the window, the screen and full screen.
//
// Threads: everything here runs on the UI thread except the video chain's decoder and seek tasks and
// the audio chain's pull (VideoChain.h, AudioChain.h say which fields each thread touches). The
// decoder meets the UI thread through the state mutex and condition (it reads an atomic copy of
// "PlayerState", written under the mutex) and the video queue. Every Stop of mode 1 or more collects
// both tasks; their waits all end on a stop, so that is prompt.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/controller/DWindowController.h"
#include "core/properties/DPropertyObjectT.h"
#include "media/base/MoxPtr.h"
#include "mox/props/CVideoProperties.h"
#include "mox/reader/CAssetVideoReader.h"
#include "mox/time/CTimeScale.h"
#include "playback/IPlayerPlayback.h"
#include "playback/PlayState.h"
#include "playback/PlaybackFpsWindow.h"
#include "playback/PlayerDisplaysXp.h"
#include "playback/PlayerLifecycleXp.h"
#include "playback/PlayerMediaXp.h"
#include "playback/PlayerTransportXp.h"
#include "playback/PlayerWindowSizingXp.h"
#include "playback/STransportModel.h"
#include "playback/VideoChain.h"
#include "playback/VideoReadRequest.h"
#include "video/drawing/IPlayerCurrentFrame.h"
#include "video/drawing/VideoSampleSet.h"
#include "video/tracker/VSyncTrackerXp.h"

class PlayerControllerXp : public Zell::DWindowController,
                           public Tavrel::IPlayerCurrentFrame,
                           public Tavrel::IPlayerPlayback,
                           public PlayerMediaXp,
                           public PlayerTransportXp,
                           public PlayerDisplaysXp,
                           public PlayerLifecycleXp,
                           public PlayerWindowSizingXp {
 public:
  using PlayState = Tavrel::PlayState;
  // A monotonic clock in 100-nanosecond units.
  using SystemClock = std::function<int64_t()>;
  using SeekResult = Tavrel::VideoChain::SeekResult;

  // Tick clients, one bit each, run in this order; 16 is the frame at rest whose subtitle was not
  // known when it was read, asked again until it is.
  static constexpr uint32_t kTickDisplayRefresh = 1;
  static constexpr uint32_t kTickPlayback = 2;
  static constexpr uint32_t kTickSeek = 4;
  static constexpr uint32_t kTickFullScreenIdle = 8;
  static constexpr uint32_t kTickSubtitle = 16;
  // A scrub's pointer that came to rest on a frame the drag only showed nearby (the transport's).
  static constexpr uint32_t kTickScrubRest = 32;
  // EndOfStream's streams.
  static constexpr int kVideoStream = 1;
  static constexpr int kAudioStream = 2;
  // Stop modes: nothing; stop playback (pause, restart, seek); stop and unload (window closing,
  // media reload); the same after the window closed.
  static constexpr int kStopNone = 0;
  static constexpr int kStopPlayback = 1;
  static constexpr int kStopClosing = 2;
  static constexpr int kStopClosed = 3;
  // The queue's bounds: preference keys and their defaults.
  static inline const std::string kTargetVideoQueueCapacity = "TargetVideoQueueCapacity";
  static inline const std::string kMaxVideoQueueMB = "MaxVideoQueueMB";
  static constexpr int kDefaultTargetVideoQueueCapacity = 16;
  static constexpr int kDefaultMaxVideoQueueMB = 128;

  PlayerControllerXp();
  // Stops without waiting on anything but the player's own tasks, which are joined first.
  ~PlayerControllerXp() override;

  // The document's model ("Volume", "Mute", "TimeFormat", "DisplaySize", ...) and the recent-items
  // controller; observed by key path from the player, destroyed last.
  Zell::DPropertyObjectT<Zell::DObject> documentModel{this, "DocumentModel"};
  Zell::DPropertyObjectT<Zell::DObject> recentItemController{this, "RecentItemController"};

  // Observes the application and the preferences, then the transport model, the document model and
  // the presentation; sizes the frame-rate window and makes the end marker.
  void Init() override;
  // Builds the window from the "Player" template and binds its views; no window without the template.
  void LoadWindow() override;
  // Creates the transport model and observes it.
  virtual void AddModelObservers();
  // "Document": observes the new document's edit-mode actions.
  void DidChangeProperty(const Zell::DProperty& property) override;
  void WindowClosing() override;
  void WindowClosed() override;
  void ToggleFullScreen() override {}

  // The video reader media loading begun, with its properties and time scale, and the queue sized
  // for it; an empty pointer removes it.
  void SetVideoReader(MoxPtr<Quillmarsh::Mox::CAssetVideoReader> reader);
  void SetSystemClock(SystemClock clock) { systemClock_ = std::move(clock); }

  // The play range, in ticks.
  int64_t StartTicks() const;
  int64_t EndTicks() const;
  int64_t VideoFrameTicks() const;
  bool AudioOutlastsVideo() const;
  int64_t LastSeekableTicks() const;

  // --- The play states ---
  // Writes "PlayerState" under the state mutex, then runs one deferred action.
  void SetPlayState(PlayState state);
  PlayState CurrentPlayState() const;
  // Starts playback; 0.0 means the model's "PlaybackSpeed" (1.0 when that is 0.0).
  void Run(double speed);
  virtual void Stop(int mode, PlayState next);
  // The video (1) or audio (2) stream ended; PostEndOfStream is for any thread.
  void EndOfStream(int which);
  void PostEndOfStream(int which);
  // Applies a change that needs the decoding path rebuilt; true when it was deferred.
  bool PerformWithRestart(std::function<void()> change);
  bool Pause() override;
  bool PlayAtSpeed(double speed) override;
  bool TogglePlay() override;
  // Drops the deferred actions, then seeks once the transport is ready; true when it was deferred.
  // Virtual so that a document's tests can stand in a player that records its seeks.
  virtual bool SeekToTicks(int64_t ticks);

  // --- The video chain as the states drive it ---
  // Sizes the queue from the video properties and the preferences.
  void VideoQueueCapacity();
  void SetFrameStep(double speed);
  // The chain's rules for the queue's capacity and the frame step (VideoChain.h).
  static int64_t CapacityFor(const Quillmarsh::Mox::CVideoProperties* properties, int target, int megabytes) {
    return Tavrel::VideoChain::CapacityFor(properties, target, megabytes);
  }
  static int64_t FrameStepFor(double speed, int64_t frameDuration, double fps, int refreshRate) {
    return Tavrel::VideoChain::FrameStepFor(speed, frameDuration, fps, refreshRate);
  }
  static int64_t ReadSpacing(int64_t step, int64_t frameDuration) {
    return Tavrel::VideoChain::ReadSpacing(step, frameDuration);
  }
  void StartDecoder();
  int GetNextVideoSample(const Tavrel::VideoReadRequest& request, Tavrel::VideoSampleSet& out);
  int PositionVideoReader(const Tavrel::VideoReadRequest& request);
  bool PickSubtitleSample(const Tavrel::VideoReadRequest& request, Tavrel::VideoSampleSet& set);
  void Seek(int64_t ticks);
  // Seek, to a frame near the time that shows at once: a key frame before it or a frame already
  // decoded (the time itself when its frame is one of those). A scrub's drag keeps up this way.
  void SeekNearby(int64_t ticks);
  bool DrawSample(const Tavrel::VideoSampleSet& set);
  bool PopVideoSampleSet(Tavrel::VideoSampleSet& out);
  void PushEndMarker();
  bool IsEndMarker(const Tavrel::VideoSampleSet& set) const;

  // --- The tick ---
  bool AddTickClient(uint32_t bit);
  bool RemoveTickClient(uint32_t bit);

  // --- What the parts and the tests read ---
  std::shared_ptr<STransportModel> TransportModel() const { return transportModel_; }
  int64_t CurrentPositionTicks() const { return transportModel_->positionTicks(); }
  uint32_t TickClients() const { return tickClients_; }
  size_t QueuedSampleSets() const { return video_.Queued(); }
  int64_t VideoQueueCapacityValue() const { return video_.Capacity(); }
  int64_t FrameStep() const { return video_.FrameStep(); }
  const Tavrel::VideoChain::Frame& FrameOnScreen() const { return video_.OnScreen(); }
  const Tavrel::VideoSampleSet& CurrentSampleSet() const override { return video_.OnScreen().set; }
  int64_t CurrentFrameTime() const { return video_.OnScreen().time; }
  int64_t CurrentFrameDuration() const { return video_.OnScreen().duration; }
  int64_t CurrentFrameNumber() const { return video_.OnScreen().number; }
  bool HasShownFrame() const { return CurrentFrameTime() >= 0 && CurrentFrameDuration() >= 0; }
  bool VideoEnded() const { return videoEnded_; }
  bool AudioEnded() const { return audio_.Ended(); }
  bool HasDecoderTask() const { return video_.HasDecoderTask(); }
  bool HasSeekTask() const { return video_.HasSeekTask(); }
  MoxPtr<Quillmarsh::Mox::CAssetVideoReader> CurrentVideoReader() const { return videoReader_; }
  MoxPtr<Quillmarsh::Mox::CVideoProperties> CurrentVideoProperties() const override { return videoProperties_; }
  int64_t TicksToVideo(int64_t ticks) const { return videoTimeScale_.FromTicks(ticks); }
  int64_t VideoToTicks(int64_t time) const { return videoTimeScale_.ToTicks(time); }
  // Ticks moved by whole frames on the video's grid (unchanged without video). Subtracting
  // VideoFrameTicks instead can land a tick before a frame's start: frame times in ticks round up.
  int64_t FramesAfter(int64_t ticks, int64_t frames) const;
  int64_t AudioClockTicks() const { return audio_.ClockTicks(); }
  bool HasMedia() const { return audio_.HasReader() || videoReader_; }
  bool HasVideoReader() const { return bool(videoReader_); }
  bool HasAudioReader() const { return audio_.HasReader(); }
  bool IsBusy() const override { return STransportModel::IsBusyState(CurrentPlayState()); }
  bool HasMediaLoaded() const override { return HasMedia(); }
  bool IsStartingOrPlaying() const { return STransportModel::IsStartingOrPlaying(CurrentPlayState()); }
  double SystemSeconds() const;
  // The reaction wrapped so that the observer entry holds the player weakly.
  std::function<void()> Weakly(std::function<void(PlayerControllerXp&)> reaction) const;
  std::weak_ptr<PlayerControllerXp> WeakSelf() const { return weakSelf_; }

 protected:
  // Called by the playback tick when no frame is due.
  virtual void NoFrameDue() {}
  virtual void KeepSystemAwake() {}
  // While the document indexes, the end of the play range is the estimate (no frame is held back).
  virtual bool IsDocumentIndexing() const;
  // The display refresh tracker, made on first use; the Qt half makes the real one. Without a tracker
  // the tick clients are kept but nothing drives them.
  virtual std::shared_ptr<Tavrel::VSyncTrackerXp> CreateRefreshTracker() { return nullptr; }
  // Tick client 1: the window's display refresh.
  virtual void DisplayRefreshTick() {}
  // The meters after each playback tick.
  virtual void RefreshMeters() { UpdateMeterLevels(); }
  // The preferences the queue is sized with; the defaults without preferences.
  virtual int PreferenceInt(const std::string& key, int fallback) const;
  // Registers "cmd_close": closes the window through the closing protocol while the player lives.
  void InstallCloseCommand();

 private:
  bool IsRestarting() const { return CurrentPlayState() == PlayState::Restarting; }
  void WritePlayState(PlayState state);
  void HandlePlaybackEnd();
  // The outcome of a seek: the position from the drawn frame, else from the clock.
  void FinishSeek(bool drawn);
  bool PrerollVideo(int64_t startTicks);
  void FlushVideoQueue();
  bool SeekTick();
  // The subtitle of the frame shown at rest, once the scan of its track has reached it; true when
  // it was drawn.
  bool SubtitleTick();
  bool ConsumeFrame();
  // One rendering event: every client whose bit is set, in bit order, inside one change batch.
  void DispatchTickClients();
  bool PlaybackTick();
  bool IsFrameDue(int64_t clockTicks);
  void ResetFpsWindow();
  void UpdatePlaybackFps();
  void UnloadMedia();
  void EnsureRefreshTracker();
  void PublishPosition(int64_t position, int64_t frameDuration);
  Tavrel::VideoReadRequest MakeReadRequest(int64_t target) const;

  std::shared_ptr<STransportModel> transportModel_;
  // Held while "PlayerState" is written; recursive because the state's observers run inside the write
  // and may ask the player again. Never held while waiting for a worker or taking the queue's mutex.
  std::recursive_mutex stateMutex_;
  std::condition_variable_any stateCondition_;
  // The workers' copy of "PlayerState", written under stateMutex_ with the property.
  std::atomic<int32_t> playStateCopy_{0};
  bool seekNearby_ = false;  // the Seek running is a SeekNearby
  // The last clock reading of the UI thread, for the decoder (the session's clock is the UI thread's).
  std::atomic<int64_t> clockTicks_{0};

  MoxPtr<Quillmarsh::Mox::CAssetVideoReader> videoReader_;
  MoxPtr<Quillmarsh::Mox::CVideoProperties> videoProperties_;
  Quillmarsh::Mox::CTimeScale videoTimeScale_;
  // In the video time scale; 0 without media.
  int64_t videoLength_ = 0;
  // The queue, the decoder and seek tasks, the reads and the frame on screen; its own threads and
  // locks (VideoChain.h).
  Tavrel::VideoChain video_;
  bool frameShown_ = false;
  int32_t readerDirection_ = 1;
  bool videoEnded_ = false;
  // A seek past the video's data reads its last frame and ends here, Finished; -1 otherwise.
  int64_t seekEndTicks_ = -1;

  std::shared_ptr<Tavrel::VSyncTrackerXp> refreshTracker_;
  uint32_t tickClients_ = 0;
  Tavrel::PlaybackFpsWindow fpsWindow_;
  SystemClock systemClock_;
  std::weak_ptr<PlayerControllerXp> weakSelf_;  // set once by Init, read by any thread
};
