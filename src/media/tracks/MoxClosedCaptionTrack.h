#pragma once
// The closed captions carried inside a video stream, as a track of their own: bound to the asset and
// to the index of the video medium that carries them, described by that medium's properties, with
// the format 'c708' and no metadata. The caption channel the player decodes comes from the document;
// "Channel" is there for bindings. UI thread only.

#include <string>

#include "core/properties/DPropertyT.h"
#include "media/tracks/MoxSubtitleTrack.h"

class MoxClosedCaptionTrack : public MoxSubtitleTrack {
 public:
  static constexpr uint32_t kFormat = Quillmarsh::Mox::FourCC("c708");

  MoxClosedCaptionTrack() = default;
  ~MoxClosedCaptionTrack() override = default;

  void LoadProperties() override;
  MoxSubtitleConverter* CreateConverter() override;
  // The video medium's indexer.
  MoxPtr<Quillmarsh::Mox::CMediaIndexer> MediaIndexer() const override;
  // Captions carry no metadata of their own.
  void UpdateMetadata() override {}

  Zell::DPropertyT<int> channel{this, "Channel"};
};
