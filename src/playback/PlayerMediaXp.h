#pragma once
// The player's media (portable half): the presentation and the document it plays, loading its audio,
// video and subtitle readers, the audio path with its session, mixer and meters, the mute of inactive
// players, and the reloads after a change of edit mode, of the output device or of the tracks. A part
// of the player: it hands the video reader to the player and asks the player's transport to stop,
// seek and restart around a reload.
//
// Threads: the UI thread, except the session's pull (PullAudioSample) on the session's playback
// thread; AudioChain.h says which fields that thread touches.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "media/base/MoxPtr.h"
#include "media/presentation/SPresentation.h"
#include "media/tracks/MoxSubtitleTrack.h"
#include "mox/audio/CAssetAudioComposition.h"
#include "mox/audio/CAssetAudioMixer.h"
#include "mox/base/CValueList.h"
#include "mox/base/FourCC.h"
#include "mox/graphics/CGraphicsContext.h"
#include "mox/props/CVideoProperties.h"
#include "mox/reader/CAssetAudioReader.h"
#include "mox/reader/CAssetVideoReader.h"
#include "playback/AudioChain.h"
#include "playback/SubtitleSamplePicker.h"
#include "playback/audio/AudioPlaybackSessionXp.h"
#include "video/drawing/VideoSurfaceXp.h"

namespace Zell {
class DObject;
}
namespace Tavrel {
class IPlayerDocument;
}
class PlayerControllerXp;

class PlayerMediaXp {
 public:
  // The edit modes: the trim points that the marks and the trim handles change ("edit") bound the
  // play range in preview ("prev").
  static constexpr uint32_t kEditMode = Quillmarsh::Mox::FourCC("edit");
  static constexpr uint32_t kPreviewMode = Quillmarsh::Mox::FourCC("prev");
  static constexpr uint32_t kInspectMode = Quillmarsh::Mox::FourCC("insp");
  virtual ~PlayerMediaXp() = default;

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
  std::shared_ptr<Zell::DObject> DocumentModel() const;
  // The document as its player reads its indexing; empty without one.
  std::shared_ptr<Tavrel::IPlayerDocument> PlayerDocument() const;
  void LoadMedia();
  // Stops and unloads, takes the document's "Presentation" and "EditMode", loads, refreshes and
  // shows the frame at "PositionTicks" again.
  void PresentationChanged();
  bool IsMediaReloadPending() const { return mediaReloadPending_; }
  // The session's mute by the rules (no audio tracks, the model's "Mute", "MuteInactives" for a
  // document that is not frontmost); deferred, a change waits for the transport and restarts
  // playback when busy.
  void UpdateInactiveMute(bool deferred);
  void ApplySessionMute(bool muted);
  void MuteInputsChanged();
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
  // The threads the playback reader decodes on: one for each 1080p at 30 frames a second of the
  // track's pixel rate (a core decodes that several times over), at least one, at most the cores.
  // Each frame thread keeps pictures and tables of its own, which playback does not need.
  static int32_t DecoderThreadsFor(const Quillmarsh::Mox::CVideoProperties* properties, unsigned cores);
  // The threads of the frame cache's look-ahead reader, whatever the picture size: it must outpace the
  // steps back, but one thread per core holds each thread's decoder state the whole time the file is
  // open (at 2160p HEVC 44 MB more than two fewer threads on 8 cores), so two cores are left where
  // there are six or more.
  static int32_t LookAheadThreadsFor(unsigned cores);

  bool LoadSubtitles();
  // The session and the audio reader; the session closed when no reader could be made.
  void OpenAudioPath();
  bool HasAudioTracks() const;
  bool HasVideoTrack() const;
  bool HasSubtitleTrack() const;
  void UpdateDeinterlace();
  void CacheReaderExtents();
  void CloseAudioReaders();
  // After a change of the default output device: queued until no transient state runs.
  void ReopenAudio();
  // Shuts the session down and opens the audio path again.
  void ReloadAudioPath();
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
  // No sound is rendered: no session, a muted one, one without a device, or a speed other than 1.
  static bool IsAudioSilent(const Tavrel::AudioPlaybackSessionXp* session, double speed) {
    return Tavrel::AudioChain::IsSilent(session, speed);
  }
  // The audio reader when it is a composition.
  MoxPtr<Quillmarsh::Mox::CAssetAudioComposition> AudioComposition();

  static constexpr const char* kNoSoundOutputMessage = "No sound output is available.";
  static constexpr const char* kNoSoundOutputInformative =
      "No sound server could be reached. Media play without sound until one is running.";
  // The next player without sound output says so again (the warning is given once a run).
  static void ForgetNoSoundOutputAnnounced();

  // What media loading hands over (the readers begun); an empty pointer removes it.
  void SetPresentation(std::shared_ptr<SPresentation> presentation, uint32_t editMode) {
    presentation_ = std::move(presentation);
    editMode_ = editMode;
  }
  void SetAudioSession(std::shared_ptr<Tavrel::AudioPlaybackSessionXp> session) {
    audio_.SetSession(std::move(session));
  }
  void SetAudioReader(MoxPtr<Quillmarsh::Mox::CAssetAudioReader> reader, long long timeScale) {
    audio_.SetReader(std::move(reader), timeScale);
  }
  void SetVideoSurface(std::shared_ptr<Tavrel::VideoSurfaceXp> surface) { videoSurface_ = std::move(surface); }
  void SetSubtitlePicker(std::shared_ptr<Tavrel::SubtitleSamplePicker> picker) { subtitlePicker_ = std::move(picker); }
  std::shared_ptr<SPresentation> Presentation() const { return presentation_; }
  bool IsEditMode() const { return presentation_ && editMode_ == kEditMode; }
  bool IsPreviewMode() const { return presentation_ && editMode_ == kPreviewMode; }
  std::shared_ptr<Tavrel::AudioPlaybackSessionXp> AudioSession() const { return audio_.Session(); }
  MoxPtr<Quillmarsh::Mox::CAssetAudioReader> CurrentAudioReader();
  MoxPtr<Quillmarsh::Mox::CAssetAudioMixer> CurrentAudioMixer();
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
  // The warning that no sound output is available, the first time a player of this run finds none.
  void AnnounceNoSoundOutput();
  // The warning that sound tracks have no decoder (the movie then plays without sound), naming them
  // with their formats; once a player for each track.
  void AnnounceSoundWithoutDecoder();
  // The window's height that is not video (controls, read-outs); 0 here.
  virtual double NonVideoHeight() const { return 0.0; }
  virtual bool IsFrontmostDocument() const;
  virtual bool PreferenceBool(const std::string& key) const;

  PlayerMediaXp() = default;
  // "Document": observes the new document's edit-mode actions.
  void ObserveDocumentActions();

  std::shared_ptr<SPresentation> presentation_;
  uint32_t editMode_ = 0;
  std::shared_ptr<Tavrel::SubtitleSamplePicker> subtitlePicker_;
  std::shared_ptr<Tavrel::VideoSurfaceXp> videoSurface_;
  // The session, the reader and mixer, the pull and the meters; its own locks (AudioChain.h).
  Tavrel::AudioChain audio_;
  // The next run places the sound at its start anew (after a seek, a reload or a mute change).
  bool reposition_ = true;
  // The document as the loader was given it (the window controller's own document_ is a DDocument).
  std::weak_ptr<Zell::DObject> documentObject_;

 private:
  PlayerControllerXp& Player();
  const PlayerControllerXp& Player() const;
  std::shared_ptr<MoxSubtitleTrack> ShownSubtitleTrack() const;
  bool InactiveMuteWanted() const;
  void CommitAudio(MoxPtr<Quillmarsh::Mox::CAssetAudioReader> reader, MoxPtr<Quillmarsh::Mox::CAssetAudioMixer> mixer,
                   long long timeScale);

  // Set while the document changes its edit mode, until the reload.
  bool mediaReloadPending_ = true;
  std::weak_ptr<Zell::DObject> observedDocument_;
  int64_t audioExtent_ = 0;
  int64_t videoExtent_ = 0;
  int32_t subtitleBitmapWidth_ = 0;
  int32_t subtitleBitmapHeight_ = 0;
  // The sound tracks (file and medium) the player has said it has no decoder for.
  std::set<std::pair<std::string, int32_t>> undecodableAnnounced_;
};
