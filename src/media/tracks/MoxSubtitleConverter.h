#pragma once
// What the model needs of a subtitle or caption converter: a media-layer object that turns a track's
// samples into pictures. It is positioned at a time, hands out the sample covering its position, and
// draws a sample's subtitle graphics onto a surface at the size and with the graphics context the
// player set it up with (drawing is the converter's, not the data reference's, because only the
// converter knows that set-up). Used by one thread at a time.

#include <cstdint>

#include "mox/base/CObject.h"
#include "mox/graphics/CGraphicsContext.h"
#include "mox/sample/CMediaSample.h"
#include "mox/sample/CMediaSampleDataReference.h"
#include "mox/sample/CSubtitleGraphicsDataReference.h"

class MoxSubtitleConverter : public Quillmarsh::Mox::CObject {
 public:
  static constexpr uint32_t kType = Quillmarsh::Mox::FourCC("sbcv");

  // Set-up before Begin: the context surfaces come from, and the CodeBookProperty settings.
  virtual Quillmarsh::Mox::Status SetGraphicsContext(Quillmarsh::Mox::CGraphicsContext* context) = 0;
  virtual Quillmarsh::Mox::Status SetProperty(const char* key, size_t n, const void* bytes) = 0;
  // Starts reading the track; End stops it (also done when the converter goes).
  virtual Quillmarsh::Mox::Status Begin() = 0;
  virtual Quillmarsh::Mox::Status End() = 0;
  // Units per second of the converter's times.
  virtual long long GetTimeScale() const = 0;

  // 0 when the converter now stands at time (in its own units).
  virtual Quillmarsh::Mox::Status SeekToTime(int64_t time) = 0;
  // 0 and the sample at the position (+1 for the caller).
  virtual Quillmarsh::Mox::Status ReadSample(Quillmarsh::Mox::CMediaSample*& sample) = 0;
  // 0 and the drawn surface's data reference (+1 for the caller; may stay null for nothing to draw).
  virtual Quillmarsh::Mox::Status Render(Quillmarsh::Mox::CSubtitleGraphicsDataReference* subtitle,
                                         Quillmarsh::Mox::CMediaSampleDataReference*& rendered) = 0;

  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }

 protected:
  MoxSubtitleConverter() noexcept : CObject(kType) {}
  ~MoxSubtitleConverter() override = default;
};
