#pragma once
// The model of one audio track (one audio medium) of an opened file, bound to its asset and media
// index, with its output channels. Its loading, formats and derived texts are not modelled yet: the
// asset creates and binds one per audio medium. UI thread only.

#include <string>

#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVectorT.h"
#include "media/tracks/MoxAudioChannel.h"
#include "media/tracks/MoxTrack.h"
#include "mox/reader/CAudioIndexer.h"

class MoxAudioTrack : public MoxTrack {
 public:
  MoxAudioTrack() = default;
  ~MoxAudioTrack() override = default;

  const std::string& ModelTypeName() const override;
  void UpdateDuration() override {}
  void LoadProperties() override {}

  // The reader's indexer of this track's medium; empty without an asset or a reader.
  MoxPtr<Quillmarsh::Mox::CAudioIndexer> AudioIndexer() const;

  Zell::DPropertyT<int32_t> channelCount{this, "ChannelCount"};
  Zell::DPropertyVectorT<MoxAudioChannel> channels{this, "Channels"};
};
