#pragma once
// The base of the observable track wrappers: ties a track to the asset that owns it (held weakly, so
// a track whose asset is gone finds no reader), to its media index among the reader's media of its
// kind, and keeps the track's time scale for tick conversions. UI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/object/DModelObject.h"
#include "media/base/MoxPtr.h"
#include "mox/props/CMediaProperties.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/time/CTimeScale.h"

class MoxAsset;

class MoxTrack : public Zell::DModelObject {
 public:
  MoxTrack();
  ~MoxTrack() override;

  // Stores the asset and the index, then loads the properties.
  virtual void SetAsset(std::shared_ptr<MoxAsset> asset, int32_t trackIndex);
  // Re-reads the duration (and what else changes while the file indexes) from the track's indexer.
  virtual void UpdateDuration() = 0;
  virtual void Reload();
  // Fills the properties from the media layer.
  virtual void LoadProperties() = 0;

  // The base copy, then the source track's asset and index; no reload, and the time scale stays
  // this track's own.
  void CopyFrom(std::shared_ptr<Zell::DObject> source) override;

  std::shared_ptr<MoxAsset> Asset() const { return asset_.lock(); }
  // The asset's reader with a reference of its own; empty when the asset is gone or holds none.
  MoxPtr<Quillmarsh::Mox::CAssetReader2> Reader() const;
  int32_t TrackIndex() const { return trackIndex_; }

  // Conversions between program ticks (100 ns) and track units; 0 while the track has no time scale.
  int64_t FromTicks(int64_t ticks) const;
  int64_t ToTicks(int64_t units) const;
  double SecondsFromTicks(int64_t ticks) const;
  bool HasTimeScale() const { return timeScale_ != nullptr; }

 protected:
  // The language of a media description as a locale identifier ("und" for an unknown language).
  static std::string LanguageIdentifier(const Quillmarsh::Mox::CMediaProperties& properties);
  // Replaces the time-scale object by a new one of the given units per second.
  void ResetTimeScale(long long unitsPerSecond);

 private:
  std::unique_ptr<Quillmarsh::Mox::CTimeScale> timeScale_;
  std::weak_ptr<MoxAsset> asset_;
  int32_t trackIndex_ = 0;
};
