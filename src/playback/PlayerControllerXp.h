#pragma once
// The playback engine of one document and the controller of its player window (portable half): the
// play states and how they are guarded, running and stopping, restarts, the end of the stream and of
// the play range, the bounded queue of decoded frames with its preroll and decoder task, seeking with
// its task and poll, and the per-frame tick with its clients. The Qt half adds the window, its sizing
// and full screen.
//
// Threads: everything here runs on the UI thread except the video chain's decoder and seek tasks and
// the audio chain's pull (VideoChain.h, AudioChain.h say which fields each thread touches). The
// decoder meets the UI thread through the state mutex and condition (it reads an atomic copy of
// "PlayerState", written under the mutex) and the video queue. Every Stop of mode 1 or more collects
// both tasks; their waits all end on a stop, so that is prompt.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <vector>

#include "app/controller/DWindowController.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/values/DSize.h"
#include "media/base/MoxPtr.h"
#include "media/presentation/SPresentation.h"
#include "media/tracks/MoxSubtitleTrack.h"
#include "mox/audio/CAssetAudioComposition.h"
#include "mox/audio/CAssetAudioMixer.h"
#include "mox/base/CValueList.h"
#include "mox/graphics/CGraphicsContext.h"
#include "mox/props/CVideoProperties.h"
#include "mox/reader/CAssetAudioReader.h"
#include "mox/reader/CAssetVideoReader.h"
#include "mox/time/CTimeScale.h"
#include "playback/AudioChain.h"
#include "playback/IPlayerPointerTracker.h"
#include "playback/PlayState.h"
#include "playback/PlaybackFpsWindow.h"
#include "playback/STransportModel.h"
#include "playback/SubtitleSamplePicker.h"
#include "playback/VideoReadRequest.h"
#include "playback/VideoChain.h"
#include "playback/VideoSampleQueue.h"
#include "playback/audio/AudioPlaybackSessionXp.h"
#include "video/drawing/IPlayerCurrentFrame.h"
#include "video/drawing/VideoSampleSet.h"
#include "video/drawing/VideoSurfaceXp.h"
#include "video/tracker/VSyncTrackerXp.h"
#include "playback/IPlayerFpsDisplay.h"
#include "playback/IPlayerPlayback.h"
#include "playback/IPlayerTransport.h"

namespace Zell {
class DBaseView;
class DButtonXp;
class DStaticTextXp;
}  // namespace Zell
namespace Tavrel {
class IPlayerDocument;
class KeyTracker;
class MouseTrackerXp;
class PlayerScrubber;
class PlayerVolumeSlider;
class VideoViewXp;
}  // namespace Tavrel

class PlayerControllerXp : public Zell::DWindowController,
                           public Tavrel::IPlayerCurrentFrame,
                           public Tavrel::IPlayerFpsDisplay,
                           public Tavrel::IPlayerTransport,
                           public Tavrel::IPlayerPlayback {
 public:
  using PlayState = Tavrel::PlayState;
  // A monotonic clock in 100-nanosecond units.
  using SystemClock = std::function<int64_t()>;
  using SeekResult = Tavrel::VideoChain::SeekResult;

  // Tick clients, one bit each, run in this order.
  static constexpr uint32_t kTickDisplayRefresh = 1;
  static constexpr uint32_t kTickPlayback = 2;
  static constexpr uint32_t kTickSeek = 4;
  static constexpr uint32_t kTickFullScreenIdle = 8;
  // The frame at rest whose subtitle was not known when it was read: asked again until it is.
  static constexpr uint32_t kTickSubtitle = 16;
  // EndOfStream's streams.
  static constexpr int kVideoStream = 1;
  static constexpr int kAudioStream = 2;
  // Stop modes: nothing; stop playback (pause, restart, seek); stop and unload (window closing,
  // media reload); the same after the window closed.
  static constexpr int kStopNone = 0;
  static constexpr int kStopPlayback = 1;
  static constexpr int kStopClosing = 2;
  static constexpr int kStopClosed = 3;
  // The edit mode whose trim points bound the play range.
  static constexpr uint32_t kPreviewMode = Quillmarsh::Mox::FourCC("prev");
  // The queue's bounds: preference keys and their defaults.
  static inline const std::string kTargetVideoQueueCapacity = "TargetVideoQueueCapacity";
  static inline const std::string kMaxVideoQueueMB = "MaxVideoQueueMB";
  static constexpr int kDefaultTargetVideoQueueCapacity = 16;
  static constexpr int kDefaultMaxVideoQueueMB = 128;
  static constexpr double kFullScreenIdleSeconds = 3.0;

  PlayerControllerXp();
  // Stops without waiting on anything but the player's own tasks, which are joined first.
  ~PlayerControllerXp() override;

  // --- Lifecycle: the document's model and the recent item (destroyed last) ---
  // The document's model ("Volume", "Mute", "TimeFormat", "DisplaySize", ...) and the recent-items
  // controller; observed by key path from the player.
  Zell::DPropertyObjectT<Zell::DObject> documentModel{this, "DocumentModel"};
  Zell::DPropertyObjectT<Zell::DObject> recentItemController{this, "RecentItemController"};

  // Observes the application and the preferences, then the transport model, the document model and
  // the presentation; sizes the frame-rate window and makes the end marker.
  void Init() override;
  // Builds the window from the "Player" template and binds its views; no window without the template.
  void LoadWindow() override;

  // What media loading hands over (the readers begun); an empty pointer removes it.
  void SetAudioSession(std::shared_ptr<Tavrel::AudioPlaybackSessionXp> session);
  void SetAudioReader(MoxPtr<Quillmarsh::Mox::CAssetAudioReader> reader, long long timeScale);
  // Takes the reader's properties and time scale and sizes the queue.
  void SetVideoReader(MoxPtr<Quillmarsh::Mox::CAssetVideoReader> reader);
  void SetVideoSurface(std::shared_ptr<Tavrel::VideoSurfaceXp> surface) { videoSurface_ = std::move(surface); }
  void SetSubtitlePicker(std::shared_ptr<Tavrel::SubtitleSamplePicker> picker) { subtitlePicker_ = std::move(picker); }
  void SetPresentation(std::shared_ptr<SPresentation> presentation, uint32_t editMode);
  // The window's video view and full-screen controls; either may be missing (then skipped).
  void SetViews(std::shared_ptr<Zell::DObject> videoView, std::shared_ptr<Zell::DObject> controlsView);
  void SetSystemClock(SystemClock clock) { systemClock_ = std::move(clock); }

  // The play range, in ticks.
  int64_t StartTicks() const;
  int64_t EndTicks() const;
  int64_t VideoFrameTicks() const;
  bool AudioOutlastsVideo() const;
  int64_t LastSeekableTicks() const;

  // Writes "PlayerState" under the state mutex, then runs one deferred action.
  void SetPlayState(PlayState state);
  PlayState CurrentPlayState() const;
  // The workers' copy of the state: safe on any thread.
  PlayState GetPlayStateLocked() const;
  // Starts playback; 0.0 means the model's "PlaybackSpeed" (1.0 when that is 0.0).
  void Run(double speed);
  virtual void Stop(int mode, PlayState next);
  // The video (1) or audio (2) stream ended; PostEndOfStream is for any thread.
  void EndOfStream(int which);
  void PostEndOfStream(int which);
  void HandlePlaybackEnd();
  // The outcome of a seek: the position from the drawn frame, else from the clock.
  void FinishSeek(bool drawn);
  // Applies a change that needs the decoding path rebuilt; true when it was deferred.
  bool PerformWithRestart(std::function<void()> change);
  bool Pause() override;
  bool PlayAtSpeed(double speed) override;
  bool TogglePlay() override;
  // Drops the deferred actions, then seeks once the transport is ready; true when it was deferred.
  // Virtual so that a document's tests can stand in a player that records its seeks.
  virtual bool SeekToTicks(int64_t ticks);

  // --- Transport operations (PlayerControllerXpTransport.cpp) ---
  // The edit mode whose trim points the marks and the trim handles change.
  static constexpr uint32_t kEditMode = Quillmarsh::Mox::FourCC("edit");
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
  int64_t CurrentPositionTicks() const { return transportModel_->positionTicks(); }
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

  // Sizes the queue from the video properties and the preferences.
  void VideoQueueCapacity();
  // The queue's capacity in sample sets; see the rule in the implementation.
  static int64_t CapacityFor(const Quillmarsh::Mox::CVideoProperties* properties, int target, int megabytes);
  // --- Decoder threads ---
  // The threads the playback reader decodes on: one for each 1080p at 30 frames a second of the
  // track's pixel rate (a core decodes that several times over), at least one, at most the cores.
  // Each frame thread keeps pictures and tables of its own, which playback does not need.
  static int32_t DecoderThreadsFor(const Quillmarsh::Mox::CVideoProperties* properties, unsigned cores);
  // The threads of the frame cache's look-ahead reader, whatever the picture size: it must outpace the
  // steps back, but one thread per core holds each thread's decoder state the whole time the file is
  // open (at 2160p HEVC 44 MB more than two fewer threads on 8 cores), so two cores are left where
  // there are six or more.
  static int32_t LookAheadThreadsFor(unsigned cores);

  void SetFrameStep(double speed);
  // The video time between frames read: 0 reads every frame; refreshRate in whole Hz.
  static int64_t FrameStepFor(double speed, int64_t frameDuration, double fps, int refreshRate);
  // The distance between two frames read for a frame step.
  static int64_t ReadSpacing(int64_t step, int64_t frameDuration);
  bool PrerollVideo(int64_t startTicks, double speed);
  void StartDecoder();
  int GetNextVideoSample(const Tavrel::VideoReadRequest& request, Tavrel::VideoSampleSet& out);
  int PositionVideoReader(const Tavrel::VideoReadRequest& request);
  bool PickSubtitleSample(const Tavrel::VideoReadRequest& request, Tavrel::VideoSampleSet& set);
  void Seek(int64_t ticks);
  bool SeekTick();
  // The subtitle of the frame shown at rest, once the scan of its track has reached it; true when
  // it was drawn.
  bool SubtitleTick();
  bool ConsumeFrame();
  bool DrawSample(const Tavrel::VideoSampleSet& set);
  void FlushVideoQueue();
  bool PopVideoSampleSet(Tavrel::VideoSampleSet& out);
  void PushEndMarker();

  bool AddTickClient(uint32_t bit);
  bool RemoveTickClient(uint32_t bit);
  // One rendering event: every client whose bit is set, in bit order, inside one change batch.
  void DispatchTickClients();
  bool PlaybackTick();
  bool IsFrameDue(int64_t clockTicks);
  void ResetFpsWindow();
  void UpdatePlaybackFps();
  void FullScreenIdleTick();
  void ShowFullScreenControls();

  std::shared_ptr<STransportModel> TransportModel() const { return transportModel_; }
  uint32_t TickClients() const { return tickClients_; }
  std::shared_ptr<Tavrel::VSyncTrackerXp> RefreshTracker() const { return refreshTracker_; }
  size_t QueuedSampleSets() const { return video_.Queued(); }
  int64_t VideoQueueCapacityValue() const { return video_.Capacity(); }
  int64_t FrameStep() const { return video_.FrameStep(); }
  int64_t CurrentFrameTime() const { return video_.OnScreen().time; }
  int64_t CurrentFrameDuration() const { return video_.OnScreen().duration; }
  int64_t CurrentFrameNumber() const { return video_.OnScreen().number; }
  bool VideoEnded() const { return videoEnded_; }
  bool AudioEnded() const { return audio_.Ended(); }
  bool HasDecoderTask() const { return video_.HasDecoderTask(); }
  bool HasSeekTask() const { return video_.HasSeekTask(); }
  const Tavrel::VideoSampleSet& CurrentSampleSet() const override { return video_.OnScreen().set; }
  MoxPtr<Quillmarsh::Mox::CVideoProperties> CurrentVideoProperties() const override { return videoProperties_; }
  bool IsEndMarker(const Tavrel::VideoSampleSet& set) const;

 protected:
  // Called by the playback tick when no frame is due.
  virtual void NoFrameDue() {}
  virtual void KeepSystemAwake() {}
  virtual bool IsFullScreen() const { return false; }
  // While the document indexes, the end of the play range is the estimate (no frame is held back).
  virtual bool IsDocumentIndexing() const;
  // The display refresh tracker and the full-screen pointer tracker, made on first use; the Qt half
  // makes the real ones. Without a tracker the tick clients are kept but nothing drives them.
  virtual std::shared_ptr<Tavrel::VSyncTrackerXp> CreateRefreshTracker() { return nullptr; }
  virtual std::shared_ptr<Tavrel::IPlayerPointerTracker> CreatePointerTracker() { return nullptr; }
  // Tick client 1: the window's display refresh.
  virtual void DisplayRefreshTick() {}
  // The meters after each playback tick.
  virtual void RefreshMeters();
  // The preferences the queue is sized with; the defaults without preferences.
  virtual int PreferenceInt(const std::string& key, int fallback) const;
  // Whether the scrubber press lies on the trim handle; on a hit, the grab offset (scrubber pixels
  // added to the pointer's x) that keeps the handle from jumping. The scrubber does the hit test
  // (PlayerControllerXpDisplays.cpp); none without a scrubber.
  virtual std::optional<double> HitTrimHandle(TrimHandle handle);

 private:
  void WritePlayState(PlayState state);
  void InitTransportOperations();
  void RunSkip(double seconds);
  void ResumeAfterSkip();
  void ScrubToPointer();
  void EndScrub();
  bool HasShownFrame() const { return CurrentFrameTime() >= 0 && CurrentFrameDuration() >= 0; }
  int64_t AudioClockTicks() const { return audio_.ClockTicks(); }
  // Ticks moved by whole frames on the video's grid (unchanged without video). Subtracting
  // VideoFrameTicks instead can land a tick before a frame's start: frame times in ticks round up.
  int64_t FramesAfter(int64_t ticks, int64_t frames) const;
  void UnloadMedia();
  void EnsureRefreshTracker();
  void PublishPosition(int64_t position, int64_t frameDuration);
  Tavrel::VideoReadRequest MakeReadRequest(int64_t target) const;
  int64_t VideoToTicks(int64_t time) const { return videoTimeScale_.ToTicks(time); }
  int64_t TicksToVideo(int64_t ticks) const { return videoTimeScale_.FromTicks(ticks); }
  double SystemSeconds() const;

  std::shared_ptr<SPresentation> presentation_;
  uint32_t editMode_ = 0;
  // The skip accumulator: skips queued and not yet run, and the seconds the run ones left to add.
  int32_t pendingSkipCount_ = 0;
  double pendingSkipSeconds_ = 0.0;
  bool resumeAfterSkip_ = false;
  // In the audio and the video time scale; 0 without media.
  int64_t videoLength_ = 0;
  std::shared_ptr<STransportModel> transportModel_;
  std::shared_ptr<Tavrel::SubtitleSamplePicker> subtitlePicker_;
  // The scrub, from its press to the end queued at its release.
  std::shared_ptr<Tavrel::IPlayerPointerTracker> scrubberTracker_;
  bool busyAtPress_ = false;
  bool draggingTrimIn_ = false;
  bool draggingTrimOut_ = false;
  bool trimHandleMoved_ = false;
  double grabOffset_ = 0.0;
  int64_t lastScrubTarget_ = -1;

  // Held while "PlayerState" is written; recursive because the state's observers run inside the write
  // and may ask the player again. Never held while waiting for a worker or taking the queue's mutex.
  std::recursive_mutex stateMutex_;
  std::condition_variable_any stateCondition_;
  // The workers' copy of "PlayerState", written under stateMutex_ with the property.
  std::atomic<int32_t> playStateCopy_{0};

  std::shared_ptr<Zell::DObject> videoView_;
  std::shared_ptr<Zell::DObject> controlsView_;
  // The last clock reading of the UI thread, for the decoder (the session's clock is the UI thread's).
  std::atomic<int64_t> clockTicks_{0};

  // The session, the reader and mixer, the pull and the meters; its own locks (AudioChain.h).
  Tavrel::AudioChain audio_;

  MoxPtr<Quillmarsh::Mox::CAssetVideoReader> videoReader_;
  MoxPtr<Quillmarsh::Mox::CVideoProperties> videoProperties_;
  Quillmarsh::Mox::CTimeScale videoTimeScale_;
  std::shared_ptr<Tavrel::VideoSurfaceXp> videoSurface_;

  // The queue, the decoder and seek tasks, the reads and the frame on screen; its own threads and
  // locks (VideoChain.h).
  Tavrel::VideoChain video_;

  bool frameShown_ = false;
  bool reposition_ = true;
  int32_t readerDirection_ = 1;
  bool videoEnded_ = false;

  std::shared_ptr<Tavrel::VSyncTrackerXp> refreshTracker_;
  uint32_t tickClients_ = 0;
  Tavrel::PlaybackFpsWindow fpsWindow_;

  double lastPointerTime_ = 0.0;
  std::shared_ptr<Tavrel::IPlayerPointerTracker> pointerTracker_;
  SystemClock systemClock_;
  std::weak_ptr<PlayerControllerXp> weakSelf_;  // set once by Init, read by any thread

  // --- Media loading and the audio path (PlayerControllerXpLoad.cpp, PlayerControllerXpAudio.cpp) ---
 public:
  // One mapping of a source channel onto an output channel; gain linear, phase in degrees.
  struct AudioMixerMapping {
    int32_t inChannel;
    int32_t outChannel;
    float gain;
    float phase;
    bool operator==(const AudioMixerMapping&) const = default;
  };
  static constexpr double kMeterFloor = Tavrel::AudioChain::kMeterFloor;  // dB: silence, or no level yet
  // The preference that mutes the players of documents that are not frontmost.
  static inline const std::string kMuteInactives = "MuteInactives";

  // The document (held weakly; compared with the application's "FrontmostDocument") and its model
  // ("DocumentModel"), for a document object that is not set through "Document".
  void SetDocument(std::shared_ptr<Zell::DObject> document, std::shared_ptr<Zell::DObject> model);
  void LoadMedia();
  bool CreateAudioSession();
  bool OpenAudioSession();
  bool LoadAudio();
  static bool NeedsAudioMixer(const Quillmarsh::Mox::CAudioProperties* input,
                              const Quillmarsh::Mox::CAudioProperties* output);
  // The down-mix table: for the labels of the input and of the output channels, the mappings in
  // the order they are set.
  static std::vector<AudioMixerMapping> AudioMixerMappings(std::vector<int32_t> inputLabels,
                                                           const std::vector<int32_t>& outputLabels);
  // The mappings with the gains onto each output channel scaled down, where they add up to more
  // than one, until they add up to one: the mix then never clips where its sources do not.
  static std::vector<AudioMixerMapping> ScaledToFullScale(std::vector<AudioMixerMapping> mappings);
  static MoxPtr<Quillmarsh::Mox::CAssetAudioMixer> CreateAudioMixer(const Quillmarsh::Mox::CAudioProperties* input,
                                                                    const Quillmarsh::Mox::CAudioProperties* output);
  void LoadVideo();
  bool LoadSubtitles();
  bool HasAudioTracks() const;
  bool HasVideoTrack() const;
  bool HasSubtitleTrack() const;
  void UpdateDeinterlace();
  void CacheReaderExtents();
  void CloseAudioReaders();
  // After a change of the default output device: queued until no transient state runs.
  void ReopenAudio();
  // Rebuilds the audio path and/or the subtitle reader, queued like a restart.
  void ReloadParts(bool audio, bool subtitles);

  // The session's pull, on its playback thread (once on the UI thread while it prefills).
  bool PullAudioSample(Quillmarsh::Mox::CAudioSample*& out);
  void ResetMeterLevels();
  bool SetMetering(bool on);
  bool GetMeterLevels(std::vector<double>& out);
  void UpdateMeterLevels();
  // The model's "Volume" on the composition, then the volume bars.
  void ApplyMasterGain();
  void ApplyChannelMutes();
  // The audio reader when it is a composition.
  MoxPtr<Quillmarsh::Mox::CAssetAudioComposition> AudioComposition();

  std::shared_ptr<Tavrel::AudioPlaybackSessionXp> AudioSession() const { return audio_.Session(); }
  MoxPtr<Quillmarsh::Mox::CAssetAudioReader> CurrentAudioReader();
  MoxPtr<Quillmarsh::Mox::CAssetAudioMixer> CurrentAudioMixer();
  MoxPtr<Quillmarsh::Mox::CAssetVideoReader> CurrentVideoReader() const { return videoReader_; }
  std::shared_ptr<Tavrel::SubtitleSamplePicker> SubtitlePicker() const { return subtitlePicker_; }
  std::shared_ptr<Tavrel::VideoSurfaceXp> VideoSurface() const { return videoSurface_; }
  int64_t AudioExtent() const { return audioExtent_; }
  int64_t VideoExtent() const { return videoExtent_; }
  // The subtitle bitmap size of the last subtitle load.
  int32_t SubtitleBitmapWidth() const { return subtitleBitmapWidth_; }
  int32_t SubtitleBitmapHeight() const { return subtitleBitmapHeight_; }

 protected:
  // The session made on first use: the PulseAudio session here.
  virtual std::shared_ptr<Tavrel::AudioPlaybackSessionXp> NewAudioSession();
  // The video surface made on first video load; none here (the Qt half makes one).
  virtual std::shared_ptr<Tavrel::VideoSurfaceXp> CreateVideoSurface() { return nullptr; }
  // The decoded reader of the presentation's video, decoding on at most that many threads (0: the
  // decoder's default count).
  virtual MoxPtr<Quillmarsh::Mox::CAssetVideoReader> CreateDecompressedVideoReader(int32_t threads);
  // The format negotiation and the contexts; these answer through the shared hooks because no
  // platform type is needed for them here.
  virtual uint32_t ChooseVideoFormat(const Quillmarsh::Mox::CVideoProperties* native);
  virtual uint32_t PickVideoFormat(Quillmarsh::Mox::CValueList<unsigned int>* formats);
  virtual bool GetVideoGraphicsContext(Quillmarsh::Mox::CGraphicsContext*& out);
  virtual bool CreateGraphicsContext(Quillmarsh::Mox::CGraphicsContext*& out);
  // Alerts on the player's window; logged without one.
  virtual void ShowErrorAlert(const std::string& message, const std::string& informative);
  virtual void ShowWarningAlert(const std::string& message, const std::string& informative);
  virtual void ShowErrorMessage(const std::string& message);
  // The window's height that is not video (controls, read-outs); 0 here.
  virtual double NonVideoHeight() const { return 0.0; }
  virtual bool IsFrontmostDocument() const;
  virtual bool PreferenceBool(const std::string& key) const;

 private:
  std::shared_ptr<Zell::DObject> DocumentModel() const;
  std::shared_ptr<MoxSubtitleTrack> ShownSubtitleTrack() const;
  bool SessionShouldMute() const;
  void ReloadAudioPath();
  void CommitAudio(MoxPtr<Quillmarsh::Mox::CAssetAudioReader> reader, MoxPtr<Quillmarsh::Mox::CAssetAudioMixer> mixer,
                   long long timeScale);

  // The document as the loader was given it (the window controller's own document_ is a DDocument).
  std::weak_ptr<Zell::DObject> documentObject_;
  int64_t audioExtent_ = 0;
  int64_t videoExtent_ = 0;
  int32_t subtitleBitmapWidth_ = 0;
  int32_t subtitleBitmapHeight_ = 0;

  // --- The window and its displays (PlayerControllerXpDisplays.cpp) ---
 public:
  // Each display update does nothing without its view; they are virtual so that the Qt half and the
  // tests can follow them.
  virtual void UpdateTimeDisplay();
  virtual void UpdateSpeedDisplay(bool show);
  virtual void UpdateFpsDisplay();
  virtual void UpdateMuteButton();
  virtual void UpdatePlayButton();
  virtual void UpdateWindowTitle();
  virtual void UpdateVideoViewContent();
  virtual void UpdateFlairMetrics();
  virtual bool UpdateDuration();
  virtual void UpdateScrubber();
  virtual void UpdateTrimMarks();
  virtual void LayoutScrubber();
  virtual bool UpdateVolumeBars();
  virtual void OnFullScreenChanged();
  // The commands of the displays.
  void ToggleFpsDisplay() override;
  bool IsFpsDisplayVisible() const override;
  void CycleTimeFormat();
  void ToggleRemainingTime();
  // The minimum height of "TransportControlRow" and of "TransportView", read at load (0 without).
  double ControlRowHeight() const { return controlRowHeight_; }
  double TransportViewHeight() const { return transportViewHeight_; }
  // The time formats ("TimeFormat" of the document model; empty reads as the clock).
  static inline const std::string kTimeFormatHmsf = "hmsf";
  static inline const std::string kTimeFormatFrames = "frames";
  static inline const std::string kTimeFormatTimeCode = "timecode";
  static inline const std::string kDefaultTimeFormat = "DefaultTimeFormat";
  static inline const std::string kDefaultShowRemainingTime = "DefaultShowRemainingTime";
  // The volume slider's pointer: a press (ignored while muted or without media) captures the pointer
  // and sets the volume, a drag and the release follow it.
  void VolumeMouseDown();
  void VolumeMouseDragged();
  void VolumeMouseUp();
  // The views the displays drive; empty when the window lacks them.
  std::shared_ptr<Zell::DBaseView> FindWindowView(const std::string& name) const;
  std::shared_ptr<Tavrel::PlayerScrubber> Scrubber() const { return scrubber_; }
  std::shared_ptr<Tavrel::PlayerVolumeSlider> VolumeSlider() const { return volumeSlider_; }
  double ShownIndexingProgress() const { return shownIndexingProgress_; }

 protected:
  // The trackers of the scrubber and the volume slider: the Qt tracker here; tests hand in their own.
  virtual std::shared_ptr<Tavrel::MouseTrackerXp> CreateMouseTracker();
  // Registers "cmd_close": closes the window through the closing protocol while the player lives.
  void InstallCloseCommand();
  bool BuildScrubber();
  bool BuildVolumeSlider();

  double controlRowHeight_ = 0.0;
  double transportViewHeight_ = 0.0;

 private:
  // The document as its player reads its indexing; empty without one.
  std::shared_ptr<Tavrel::IPlayerDocument> PlayerDocument() const;
  bool WindowIsFullScreen() const;
  void SetRowVisible(const std::shared_ptr<Zell::DBaseView>& row, bool visible);

  std::shared_ptr<Zell::DBaseView> fpsDisplayRow_;
  std::shared_ptr<Zell::DStaticTextXp> fpsDisplay_;
  std::shared_ptr<Zell::DBaseView> speedDisplayRow_;
  std::shared_ptr<Zell::DBaseView> speedDisplayIcon_;
  std::shared_ptr<Zell::DStaticTextXp> speedDisplayText_;
  std::shared_ptr<Zell::DBaseView> transportControlRow_;
  std::shared_ptr<Zell::DBaseView> transportView_;
  std::shared_ptr<Tavrel::VideoViewXp> videoViewXp_;
  std::shared_ptr<Zell::DButtonXp> timecode1_;
  std::shared_ptr<Zell::DButtonXp> timecode2_;
  std::shared_ptr<Tavrel::PlayerScrubber> scrubber_;
  std::shared_ptr<Tavrel::PlayerVolumeSlider> volumeSlider_;
  // The unindexed bar shows while this is below 1.
  double shownIndexingProgress_ = 1.0;

  // --- Lifecycle: observers, the wash, the inactive mute, keys and closing (PlayerControllerXpLifecycle.cpp) ---
 public:
  // Wash request bits: read-outs and scrubber, trim marks, audio reopen, display metrics, subtitles.
  static constexpr uint32_t kWashTime = 0x01;
  static constexpr uint32_t kWashTrimMarks = 0x02;
  static constexpr uint32_t kWashAudio = 0x08;
  static constexpr uint32_t kWashDisplayMetrics = 0x10;
  static constexpr uint32_t kWashSubtitles = 0x20;
  static constexpr uint32_t kInspectMode = Quillmarsh::Mox::FourCC("insp");
  // ORs the bits in; the first request of a change batch queues one wash for the batch's end (a
  // request outside any batch washes at once).
  void RequestWash(uint32_t bits);
  // The refresh of the bits requested, once per batch; then no bit is left.
  void Wash();
  // The reloads of the audio path (kWashAudio) and of the subtitles (kWashSubtitles).
  void ApplyWashReloads(uint32_t bits);
  uint32_t WashRequestBits() const { return washBits_; }
  // Creates the key tracker on the window and has the application bind its keys.
  virtual void InstallKeyHandlers();
  // The window's first load sizes it to the video at scale 1; the load after the size centres it.
  virtual void AttachWindowCallbacks();
  // Creates the transport model and observes it.
  virtual void AddModelObservers();
  // "Document": observes the new document's edit-mode actions.
  void DidChangeProperty(const Zell::DProperty& property) override;
  void WindowClosing() override;
  void WindowClosed() override;
  // Stops and unloads, takes the document's "Presentation" and "EditMode", loads, refreshes and
  // shows the frame at "PositionTicks" again.
  void PresentationChanged();
  bool IsMediaReloadPending() const { return mediaReloadPending_; }
  // The session's mute by the rules (no audio tracks, the model's "Mute", "MuteInactives" for a
  // document that is not frontmost); deferred, a change waits for the transport and restarts
  // playback when busy.
  void UpdateInactiveMute(bool deferred);
  void ApplySessionMute(bool muted);
  std::shared_ptr<Tavrel::KeyTracker> KeyTracker() const { return keyTracker_; }

  // The state queries.
  bool IsEditMode() const { return presentation_ && editMode_ == kEditMode; }
  bool IsPreviewMode() const { return presentation_ && editMode_ == kPreviewMode; }
  bool IsInspectMode() const { return presentation_ && editMode_ == kInspectMode; }
  bool HasMedia() const { return audio_.HasReader() || videoReader_; }
  bool HasVideoReader() const { return bool(videoReader_); }
  bool IsBusy() const override { return STransportModel::IsBusyState(CurrentPlayState()); }
  bool HasMediaLoaded() const override { return HasMedia(); }
  bool IsStartingOrPlaying() const { return STransportModel::IsStartingOrPlaying(CurrentPlayState()); }
  bool IsRestarting() const { return CurrentPlayState() == PlayState::Restarting; }
  bool IsSeeking() const { return CurrentPlayState() == PlayState::Seeking; }
  static bool IsEndOfData(int status) { return Quillmarsh::Mox::IsDataState(status); }
  static bool IsReadFinished(int status, bool hasSample) { return (status >= 0 && !hasSample) || IsEndOfData(status); }
  // No sound is rendered: no session, a muted one, or a speed other than 1.
  static bool IsAudioSilent(const Tavrel::AudioPlaybackSessionXp* session, double speed) {
    return Tavrel::AudioChain::IsSilent(session, speed);
  }

 private:
  // The reaction wrapped so that the observer entry holds the player weakly.
  std::function<void()> Weakly(std::function<void(PlayerControllerXp&)> reaction) const;
  // The observers of the document model and of the document's presentation.
  void AddDocumentObservers();
  // The reactions to a change of the mute inputs and to the edit-mode actions.
  void MuteInputsChanged();
  void ObserveDocumentActions();
  bool InactiveMuteWanted() const;

  bool mediaReloadPending_ = true;
  uint32_t washBits_ = 0;
  std::shared_ptr<Tavrel::KeyTracker> keyTracker_;
  std::weak_ptr<Zell::DObject> observedDocument_;

  // --- Window sizing and full screen (PlayerControllerXpSizing.cpp; the platform parts in the Qt half) ---
 public:
  void ToggleFullScreen() override {}
  virtual bool IsWindowResizable() const;
  // The largest content that fits on the window's screen; empty when unknown.
  virtual Zell::DSize ScreenUsableFrame() const { return {}; }
  // Sets the window's minimum size from a width (the window's minimum width when 0 or less).
  virtual void ResizeWindowToWidth(double width);
  // Copies the document model's display metrics into the video view and keeps the zoom.
  virtual void RefitToDisplayMetrics();
  void SetWindowScale(double scale, bool contentSizeOnly);
  void StepWindowScale(int direction);
  bool CanStepWindowScale(int direction) const;
  bool IsWindowAtScale(double scale) const;
  double CurrentWindowScale() const;
  Zell::DSize NaturalVideoSize() const;

 protected:
  // Gives the window's content that size, keeping the window on its screen; "ContentSize" here.
  virtual void ResizeWindowContent(const Zell::DSize& content);
  // The window's video view, for the Qt half's sizer; empty before the window's views are set.
  std::shared_ptr<Zell::DObject> VideoViewObject() const { return videoView_; }

 private:
  // The document model's display metrics into the video view (all zero without a model).
  void ApplyDisplayMetrics();
};
