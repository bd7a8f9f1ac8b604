#pragma once
// A document's playable and exportable view of one opened file: the asset shown, its own copies of
// the audio tracks (the primary file's, then those of added audio files; at most 28) in play and
// export order with their letters, the mute and solo matrix, durations, trim points, export modes
// and the latest meter levels. It keeps no reader of its own: every playback or export operation
// asks the asset, its tracks or the media layer anew and hands the result over. UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/object/DAction.h"
#include "core/object/DModelObject.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVectorT.h"
#include "core/util/DDataController.h"
#include "core/values/DError.h"
#include "media/asset/MoxAsset.h"
#include "media/base/MoxPtr.h"
#include "media/presentation/AudioChannelMatrix.h"
#include "media/tracks/MoxAudioTrack.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/audio/CAssetAudioComposition.h"
#include "mox/props/CAudioProperties.h"
#include "mox/props/CVideoProperties.h"
#include "mox/reader/CAssetAudioReader.h"
#include "mox/reader/CAssetVideoDecompressor.h"
#include "mox/reader/CAssetVideoReader.h"
#include "mox/writer/CAssetAudioWriter.h"
#include "mox/writer/CAssetVideoWriter.h"

class SPresentation : public Zell::DModelObject {
 public:
  // 'pass' copies the compressed data; 'trns' decodes and encodes again.
  enum class ExportModes : uint32_t {
    Passthrough = Quillmarsh::Mox::FourCC("pass"),
    Transcode = Quillmarsh::Mox::FourCC("trns"),
  };
  static constexpr int64_t kNoTrimOut = INT64_MAX;
  static inline const std::string kMeterLevelsUpdatedAction = "MeterLevelsUpdated";

  SPresentation();
  ~SPresentation() override;

  // A fresh asset with no file open and an empty matrix.
  void Init() override;
  // A new track list rebuilds the track controller and the matrix (clearing every mute and solo).
  void DidChangeProperty(const Zell::DProperty& property) override;
  const std::string& ModelTypeName() const override;

  // The asset's video track; empty without an asset or a video track.
  std::shared_ptr<MoxVideoTrack> VideoTrack() const;

  // Appends the track itself (no copy); false, and nothing changes, with 28 tracks already.
  bool AddAudioTrack(std::shared_ptr<MoxAudioTrack> track);
  // Rebuilds the track list from copies of the primary asset's tracks, then of each secondary
  // asset's, lettered "A", "B", ... in list order; in transcode mode tracks that are not linear PCM
  // are written as 'twos'. Zell::Dok, or the track-limit error when tracks were left out.
  Zell::DError SecondaryAudioChanged(std::vector<std::shared_ptr<MoxAsset>> secondaryAssets, bool useEstimatedDuration);
  // Refreshes the tracks' durations; the longest audio track longer than the video sets the
  // presentation's, else the video track does.
  void UpdateDuration(bool useEstimatedDuration);
  bool HasTrim() const;
  // Stores the levels (decibels per output channel) and announces them, unless both lists are empty.
  void SetMeterLevels(std::vector<double> levels);
  std::vector<double> MeterLevels() const { return meterLevels_; }

  // Playback audio: the tracks' channels side by side (at most 28 tracks), each through its own
  // channel mapping; empty when a track's reader cannot be made.
  MoxPtr<Quillmarsh::Mox::CAssetAudioComposition> CreateFlatCompositionAudioReader(uint32_t format, int32_t sampleRate);
  // One track playing its file's medium unchanged.
  bool IsSingleIdentityAudioTrack() const;
  // That track's file description (a new object the caller may change), or empty.
  MoxPtr<Quillmarsh::Mox::CAudioProperties> PassthroughAudioProperties() const;
  // That track's compressed reader, or empty.
  MoxPtr<Quillmarsh::Mox::CAssetAudioReader> CreateCompressedAudioReader() const;
  // Playback video: the decoded reader of the file's first video medium, decoding on at most that
  // many threads (0: the decoder's default count).
  MoxPtr<Quillmarsh::Mox::CAssetVideoDecompressor> CreateDecompressedVideoReader(int32_t threads = 0) const;
  // A copy of the first video medium's description, or empty.
  MoxPtr<Quillmarsh::Mox::CVideoProperties> VideoProperties() const;

  // Export sources and writers, by the export modes. Audio per track of "AudioTracks".
  MoxPtr<Quillmarsh::Mox::CAssetAudioReader> CreateExportAudioReader(std::shared_ptr<MoxAudioTrack> track) const;
  MoxPtr<Quillmarsh::Mox::CAssetAudioWriter> CreateExportAudioWriter(std::shared_ptr<MoxAudioTrack> track) const;
  // The first video medium: compressed, decoded, or decoded through the frame processor when the
  // video track is cropped, resized or deinterlaced.
  MoxPtr<Quillmarsh::Mox::CAssetVideoReader> CreateExportVideoReader() const;
  // A pass-through writer over the track's output description, or the track's compressor.
  MoxPtr<Quillmarsh::Mox::CAssetVideoWriter> CreateVideoWriter() const;
  // Whether the exported QuickTime movie can hold the video (the audio track) as this presentation
  // exports it: transcoded always; passed through, when a movie takes its compressed data as it is
  // (VP9 and Opus it cannot). True without a video track, or where no reader can be made to ask.
  bool MovieHoldsVideo() const;
  bool MovieHoldsAudio(const std::shared_ptr<MoxAudioTrack>& track) const;

  // "A" to "Z", then "a" to "z"; empty beyond.
  static std::string TrackLabelForIndex(int n);

  Zell::DPropertyObjectT<MoxAsset> asset{this, "Asset"};
  Zell::DPropertyFourEnumT<ExportModes> videoExportMode{this, "VideoExportMode", ExportModes::Passthrough};
  Zell::DPropertyFourEnumT<ExportModes> audioExportMode{this, "AudioExportMode", ExportModes::Passthrough};
  Zell::DPropertyObjectT<Zell::DDataController> audioTrackController{this, "AudioTrackController"};
  Zell::DPropertyVectorT<MoxAudioTrack> audioTracks{this, "AudioTracks"};
  Zell::DPropertyObjectT<Tavrel::AudioChannelMatrix> channelMatrix{this, "ChannelMatrix"};
  Zell::DPropertyT<int64_t> durationTicks{this, "DurationTicks"};
  Zell::DPropertyT<double> estimatedDuration{this, "EstimatedDuration"};
  Zell::DPropertyT<double> durationSeconds{this, "DurationSeconds"};
  Zell::DPropertyT<int64_t> trimIn{this, "TrimIn"};
  Zell::DPropertyT<int64_t> trimOut{this, "TrimOut", kNoTrimOut};
  // An image kept with the trim points (the shell stores its image object); only held and compared.
  Zell::DPropertyObjectT<Zell::DObject> trimImage{this, "TrimImage"};
  // The key of this presentation's frame-image requests; nothing assigns it, so it stays empty.
  std::string frameImageKey;

  Zell::DAction meterLevelsUpdated{this, kMeterLevelsUpdatedAction};

 private:
  void RebuildChannelMatrix();
  // Tells the video track whether its pictures are passed through, as "VideoExportMode" says.
  void UpdatePicturePassedThrough();
  // The track's copy appended unless the list is full; false when full.
  bool AppendCopy(const std::shared_ptr<MoxAudioTrack>& track, std::vector<std::shared_ptr<MoxAudioTrack>>& list);

  std::vector<double> meterLevels_;
};
