/*
 * Ties a track to its asset and converts its times. The asset is held weakly and locked again for
 * each reader request, and tick conversions go through a time-scale object that exists only after
 * a subclass has called ResetTimeScale.
 */
#include "media/tracks/MoxTrack.h"

#include "core/util/DLocale.h"
#include "core/util/DLocaleXp.h"
#include "media/asset/MoxAsset.h"

using namespace Quillmarsh::Mox;

MoxTrack::MoxTrack() = default;
MoxTrack::~MoxTrack() = default;

void MoxTrack::SetAsset(std::shared_ptr<MoxAsset> asset, int32_t trackIndex) {
  // Both fields must be set before LoadProperties, since the subclass finds its reader through the
  // asset and its medium through the index.
  asset_ = asset;
  trackIndex_ = trackIndex;
  LoadProperties();
}

void MoxTrack::Reload() { LoadProperties(); }

void MoxTrack::CopyFrom(std::shared_ptr<Zell::DObject> source) {
  Zell::DModelObject::CopyFrom(source);
  if (auto track = Zell::DCast<MoxTrack>(source)) {
    asset_ = track->asset_;
    trackIndex_ = track->trackIndex_;
  }
}

MoxPtr<CAssetReader2> MoxTrack::Reader() const {
  auto asset = asset_.lock();
  return asset ? asset->Reader() : MoxPtr<CAssetReader2>();
}

int64_t MoxTrack::FromTicks(int64_t ticks) const { return timeScale_ ? timeScale_->FromTicks(ticks) : 0; }

int64_t MoxTrack::ToTicks(int64_t units) const { return timeScale_ ? timeScale_->ToTicks(units) : 0; }

double MoxTrack::SecondsFromTicks(int64_t ticks) const {
  // Goes through whole track units first, so the result has the resolution of the track's scale
  // and not that of the ticks.
  return timeScale_ ? timeScale_->ToSeconds(timeScale_->FromTicks(ticks)) : 0.0;
}

void MoxTrack::ResetTimeScale(long long unitsPerSecond) { timeScale_ = std::make_unique<CTimeScale>(unitsPerSecond); }

std::string MoxTrack::LanguageIdentifier(const CMediaProperties& properties) {
  // Three letters and a terminator, so the buffer can be read as a C string.
  char code[4] = {0, 0, 0, 0};
  properties.GetLanguage(code[0], code[1], code[2]);  // a failure leaves NULs: the undefined language
  // ISO 639-2 gives some languages two codes, such as ger and deu for German; settling on one
  // keeps a language from appearing under two identifiers.
  CMediaProperties::ConvertToTerminologyCodeIfBibliographicCode(code[0], code[1], code[2]);
  auto locale = Zell::DLocaleXp::CreateFromIdentifier(std::string(code));
  return locale ? locale->Identifier() : Zell::DLocaleXp::kUndefinedLanguageIdentifier;
}
