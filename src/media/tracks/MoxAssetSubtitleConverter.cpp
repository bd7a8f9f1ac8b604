/*
 * Passes each call of the converter interface on to one media-layer subtitle converter and returns
 * its status unchanged. Create refuses a null converter and the constructor is private, so the
 * forwarding methods use converter_ without a check.
 */
#include "media/tracks/MoxAssetSubtitleConverter.h"

using namespace Quillmarsh::Mox;

MoxAssetSubtitleConverter::MoxAssetSubtitleConverter(CAssetSubtitleConverter* made) noexcept : converter_(made) {}

MoxAssetSubtitleConverter* MoxAssetSubtitleConverter::Create(CAssetSubtitleConverter* made) {
  // Held before the allocation, so that the reference is released if new throws.
  RObject<CAssetSubtitleConverter> held(made);
  if (!held) return nullptr;
  auto* converter = new MoxAssetSubtitleConverter(held.get());
  // Both holders now stand for the same single reference; held must give it up or it would be
  // released twice.
  if (converter) held.Detach();
  return converter;
}

Status MoxAssetSubtitleConverter::SetGraphicsContext(CGraphicsContext* context) {
  return converter_->SetGraphicsContext(context);
}

Status MoxAssetSubtitleConverter::SetProperty(const char* key, size_t n, const void* bytes) {
  return converter_->SetProperty(key, n, bytes);
}

Status MoxAssetSubtitleConverter::Begin() { return converter_->Begin(); }

Status MoxAssetSubtitleConverter::End() { return converter_->End(); }

long long MoxAssetSubtitleConverter::GetTimeScale() const { return converter_->GetTimeScale(); }

Status MoxAssetSubtitleConverter::SeekToTime(int64_t time) { return converter_->SeekToTime(time); }

Status MoxAssetSubtitleConverter::ReadSample(CMediaSample*& sample) {
  // A CMediaSample*& can't bind to the CSubtitleSample*& parameter, hence the local pointer. The
  // caller's sample is overwritten on failure too, with null unless the call set something.
  CSubtitleSample* read = nullptr;
  const Status st = converter_->ReadSample(read);
  sample = read;
  return st;
}

Status MoxAssetSubtitleConverter::Render(CSubtitleGraphicsDataReference* subtitle,
                                         CMediaSampleDataReference*& rendered) {
  return converter_->Render(subtitle, rendered);
}
