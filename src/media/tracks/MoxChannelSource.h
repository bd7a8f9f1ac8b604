#pragma once
// One source of an audio channel: a channel ("Channel", 1-based) of an audio track ("Track", its
// 0-based position in the source asset's "AudioTracks") of a source file, with the gain and phase the
// mapping applies. The source asset is linked weakly: a source never keeps a file open, and one whose
// asset is gone contributes nothing. UI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/object/DModelObject.h"
#include "core/properties/DPropertyT.h"

class MoxAsset;

class MoxChannelSource : public Zell::DModelObject {
 public:
  MoxChannelSource();
  ~MoxChannelSource() override;

  // The base copy of the values, then other's asset link (empty when other's asset is gone).
  void CopyFrom(std::shared_ptr<Zell::DObject> other) override;
  const std::string& ModelTypeName() const override;

  // The source asset; empty when none was set or it is gone.
  std::shared_ptr<MoxAsset> Asset() const { return asset_.lock(); }
  void SetAsset(std::shared_ptr<MoxAsset> asset) { asset_ = asset; }

  // "<asset path>:<track>:<channel>"; without an asset ":<track>:<channel>" and the log "BAD ASSET".
  // Equal identifiers name the same channel of the same file.
  std::string SourceUniqueID() const;

  Zell::DPropertyT<int32_t> track{this, "Track"};
  Zell::DPropertyT<int32_t> channel{this, "Channel"};
  Zell::DPropertyT<double> gain{this, "Gain", 1.0};
  Zell::DPropertyT<double> phase{this, "Phase", 0.0};

 private:
  std::weak_ptr<MoxAsset> asset_;
};
