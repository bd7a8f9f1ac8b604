#pragma once
// The model of one subtitle track of an opened file, bound to its asset and media index. Its format,
// timing and language are not modelled yet: the asset creates and binds one per subtitle medium.
// UI thread only.

#include <string>

#include "media/tracks/MoxTrack.h"
#include "mox/reader/CSubtitleIndexer.h"

class MoxSubtitleTrack : public MoxTrack {
 public:
  MoxSubtitleTrack() = default;
  ~MoxSubtitleTrack() override = default;

  const std::string& ModelTypeName() const override;
  void UpdateDuration() override {}
  void LoadProperties() override {}

  // The reader's indexer of this track's medium; empty without an asset or a reader.
  MoxPtr<Quillmarsh::Mox::CSubtitleIndexer> SubtitleIndexer() const;
};
