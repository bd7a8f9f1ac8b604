#pragma once
// The model of one subtitle track of an opened file, bound to its asset and media index: its format,
// timing, language and metadata as the media layer describes them, and the converter the player
// walks with a MoxSubtitleCursor to show the track's samples. UI thread only.

#include <cstdint>
#include <string>

#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVectorT.h"
#include "core/util/DDataController.h"
#include "media/tracks/MoxSubtitleConverter.h"
#include "media/tracks/MoxTrack.h"
#include "mox/props/CMediaProperties.h"
#include "mox/reader/CMediaIndexer.h"
#include "mox/reader/CSubtitleIndexer.h"

class MoxSubtitleTrack : public MoxTrack {
 public:
  MoxSubtitleTrack();
  ~MoxSubtitleTrack() override;

  const std::string& ModelTypeName() const override;
  void DidChangeProperty(const Zell::DProperty& property) override;
  // "Duration" from the media indexer; nothing without one.
  void UpdateDuration() override;
  // Timing, format, file name, language and metadata from the media indexer's properties; nothing
  // changes without them.
  void LoadProperties() override;

  // A new converter for the track (one reference for the caller), or null. Every call makes a new one.
  virtual MoxSubtitleConverter* CreateConverter();
  // The indexer whose medium the track describes.
  virtual MoxPtr<Quillmarsh::Mox::CMediaIndexer> MediaIndexer() const;
  // Rebuilds "Metadata" from the subtitle indexer's properties; unchanged without them.
  virtual void UpdateMetadata();

  // The reader's indexer of this track's medium; empty without an asset or a reader.
  MoxPtr<Quillmarsh::Mox::CSubtitleIndexer> SubtitleIndexer() const;
  // The media indexer's properties; empty without an indexer.
  MoxPtr<Quillmarsh::Mox::CMediaProperties> MediaProperties() const;

  // Declared for bindings; no operation of the model writes it.
  Zell::DPropertyT<std::string> trackLabel{this, "TrackLabel"};
  Zell::DPropertyT<std::string> filename{this, "Filename"};
  Zell::DPropertyT<int32_t> format{this, "Format"};
  Zell::DPropertyT<int64_t> timeScale{this, "TimeScale"};
  Zell::DPropertyT<int64_t> duration{this, "Duration"};
  Zell::DPropertyT<double> durationSeconds{this, Zell::DProperty::kReadOnly, "DurationSeconds"};
  Zell::DPropertyT<std::string> language{this, "Language"};
  Zell::DPropertyObjectT<Zell::DDataController> metadataController{this, "MetadataController"};
  Zell::DPropertyVectorT<Zell::DObject> metadata{this, "Metadata"};
};
