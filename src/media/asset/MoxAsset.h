#pragma once
// The observable model of one opened media file. It shares the media layer's reader of the file
// (handed over by LoadTracks; the asset never opens a file), turns what the reader offers into
// properties, creates one track object per usable medium (one video, at most 28 audio, every
// subtitle), gathers the container's metadata items and announces the end of loading through
// "AssetChanged". Tracks hold the asset weakly and reach the media layer through Reader().
// UI thread only; the reader's progress function may run on the reader's own thread.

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
#include "media/base/MoxPtr.h"
#include "media/tracks/MoxAudioTrack.h"
#include "media/tracks/MoxSubtitleTrack.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/writer/CAssetWriter.h"

class MoxAsset : public Zell::DModelObject {
 public:
  // The most audio media an asset loads; a presentation and its mix take no more either.
  static constexpr int kMaxAudioTracks = 28;
  static inline const std::string kMetadataPrefix = "com.apple.quicktime.";
  static inline const std::string kAssetChangedAction = "AssetChanged";

  MoxAsset();
  ~MoxAsset() override;

  // The error of a file or presentation with more audio tracks than that: the first 28 are kept.
  static Zell::DError AudioTrackLimitError();

  void Init() override;
  // Shares the source asset's reader before the properties are copied, so that the reactions to the
  // copied values (the metadata) already find it.
  void CopyFrom(std::shared_ptr<Zell::DObject> source) override;
  // Clears the properties while the reader is still held, then releases it.
  void Clear() override;
  void DidChangeProperty(const Zell::DProperty& property) override;
  const std::string& ModelTypeName() const override;

  // Takes a reference to an opened reader and fills the asset from it. Zell::Dok, or the error about
  // the audio-track limit (the first 28 audio media are loaded and the rest of loading goes on).
  Zell::DError LoadTracks(Quillmarsh::Mox::CAssetReader2* reader);
  MoxPtr<Quillmarsh::Mox::CAssetReader2> Reader() const { return reader_; }
  // The reader's path; "" without a reader.
  std::string ReaderPath() const;
  std::shared_ptr<MoxAudioTrack> AudioTrackAtIndex(int32_t index) const;
  // The duration update of every track: video, then audio, then subtitles.
  void UpdateDurations();
  static std::string DefaultFileExtension() { return "mov"; }
  // A new QuickTime writer at the path with one reference for the caller, or null.
  Quillmarsh::Mox::CAssetWriter* CreateMoxAssetWriter(std::string path) const;

  // Sets "Metadata" from the container's property dictionary.
  void LoadMetadata();
  // Sets "AvailableMetadata" to the standard keys "Metadata" does not use; nothing without a reader.
  void UpdateMetadata();
  // True for a key of the "com.apple.quicktime." namespace: longer than the prefix and starting with
  // it, byte for byte (the name after it may have any case).
  static bool IsConsumerKey(const std::string& key);
  // The 17 standard keys, prefix included, in their documented order.
  static std::vector<std::string> StandardMetadataKeys();

  Zell::DPropertyT<std::string> path{this, "Path"};
  Zell::DPropertyT<std::string> directory{this, "Directory"};
  Zell::DPropertyT<std::string> filename{this, "Filename"};
  Zell::DPropertyT<int64_t> filesize{this, "Filesize"};
  Zell::DPropertyT<unsigned int> containerType{this, "ContainerType"};
  Zell::DPropertyT<std::string> containerFormatName{this, "ContainerFormatName"};
  Zell::DPropertyT<std::string> creationDate{this, Zell::DProperty::kReadOnly, "CreationDate"};
  Zell::DPropertyT<std::string> modificationDate{this, Zell::DProperty::kReadOnly, "ModificationDate"};
  Zell::DPropertyT<double> estimatedDuration{this, Zell::DProperty::kReadOnly, "EstimatedDuration"};
  // The whole file's bits per second, as the reader works it out (0 when unknown).
  Zell::DPropertyT<int64_t> bitRate{this, Zell::DProperty::kReadOnly, "BitRate"};
  Zell::DPropertyObjectT<Zell::DDataController> metadataController{this, "MetadataController"};
  Zell::DPropertyVectorT<Zell::DObject> metadata{this, "Metadata"};
  Zell::DPropertyObjectT<Zell::DDataController> availableMetadataController{this, "AvailableMetadataController"};
  Zell::DPropertyVectorT<Zell::DObject> availableMetadata{this, "AvailableMetadata"};
  Zell::DPropertyObjectT<MoxVideoTrack> videoTrack{this, "VideoTrack"};
  Zell::DPropertyVectorT<MoxAudioTrack> audioTracks{this, "AudioTracks"};
  Zell::DPropertyVectorT<MoxSubtitleTrack> subtitleTracks{this, "SubtitleTracks"};

  Zell::DAction assetChanged{this, kAssetChangedAction};

 private:
  // Holding and letting go of the reader, with the count of assets that share it.
  void HoldReader(Quillmarsh::Mox::CAssetReader2* reader);
  void ReleaseReader(bool removeProgressFunction);
  template <typename T>
  void WriteReadOnly(Zell::DPropertyT<T>& property, T value);
  static std::shared_ptr<Zell::DDataController> ControllerWith(const Zell::DObjectVector& items);

  MoxPtr<Quillmarsh::Mox::CAssetReader2> reader_;
  // The source's reader during CopyFrom: taken over by Clear, before the copied values arrive.
  MoxPtr<Quillmarsh::Mox::CAssetReader2> adoptedReader_;
};
