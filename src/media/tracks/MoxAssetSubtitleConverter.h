#pragma once
// The media layer's subtitle converter behind the model's converter interface: a subtitle track's or
// the captions of a video track, as the asset reader makes them. Any thread (the converter locks).

#include "media/tracks/MoxSubtitleConverter.h"
#include "mox/base/RObject.h"
#include "mox/subtitle/CAssetSubtitleConverter.h"

class MoxAssetSubtitleConverter : public MoxSubtitleConverter {
 public:
  // A converter over made (adopted), or null when made is null.
  static MoxAssetSubtitleConverter* Create(Quillmarsh::Mox::CAssetSubtitleConverter* made);

  Quillmarsh::Mox::Status SetGraphicsContext(Quillmarsh::Mox::CGraphicsContext* context) override;
  Quillmarsh::Mox::Status SetProperty(const char* key, size_t n, const void* bytes) override;
  Quillmarsh::Mox::Status Begin() override;
  Quillmarsh::Mox::Status End() override;
  long long GetTimeScale() const override;
  Quillmarsh::Mox::Status SeekToTime(int64_t time) override;
  Quillmarsh::Mox::Status ReadSample(Quillmarsh::Mox::CMediaSample*& sample) override;
  Quillmarsh::Mox::Status Render(Quillmarsh::Mox::CSubtitleGraphicsDataReference* subtitle,
                                 Quillmarsh::Mox::CMediaSampleDataReference*& rendered) override;

 private:
  explicit MoxAssetSubtitleConverter(Quillmarsh::Mox::CAssetSubtitleConverter* made) noexcept;
  ~MoxAssetSubtitleConverter() override = default;
  Quillmarsh::Mox::RObject<Quillmarsh::Mox::CAssetSubtitleConverter> converter_;
};
