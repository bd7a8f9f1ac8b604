#pragma once
// One output channel of an audio track: its 1-based position in the track's output, the speaker
// position it carries and the sources mixed into it, in mapping order. A channel keeps no link to its
// track; the track holds its channels. UI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/object/DModelObject.h"
#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVectorT.h"
#include "media/tables/AudioChannelLabels.h"
#include "media/tracks/MoxChannelSource.h"

class MoxAudioChannel : public Zell::DModelObject {
 public:
  MoxAudioChannel();
  ~MoxAudioChannel() override;

  // "Sources" keeps "SingleSourceUniqueID" current.
  void DidChangeProperty(const Zell::DProperty& property) override;
  const std::string& ModelTypeName() const override;

  Zell::DPropertyT<int32_t> channel{this, "Channel"};
  Zell::DPropertyEnumT<MoxAudioLabel> label{this, "Label", MoxAudioLabel::Unused};
  Zell::DPropertyVectorT<MoxChannelSource> sources{this, "Sources"};
  // The identifier of the only source, or "" unless the channel has exactly one.
  Zell::DPropertyT<std::string> singleSourceUniqueID{this, "SingleSourceUniqueID"};
};
