#pragma once
// Turns one subtitle or caption track into subtitle samples. Begin scans the track once on a thread of
// its own (with its own demuxer) into sorted intervals; a sample is read at a time from them, and its
// events are drawn on demand onto a surface of the bitmap size from the converter's graphics context.
// Settings are made before Begin. Any thread: every method is internally locked. The scan thread is
// joined by End and by the destructor.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "mox/graphics/CGraphicsContext.h"
#include "mox/sample/CSubtitleGraphicsDataReference.h"
#include "mox/sample/CSubtitleSample.h"

namespace Quillmarsh::Mox {

namespace Av {
struct SubtitleSource;
}

class CAssetSubtitleConverter : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("asbc");
  static constexpr int32_t kDefaultBitmapWidth = 640;
  static constexpr int32_t kDefaultBitmapHeight = 360;
  static constexpr int32_t kMaxBitmapSide = 16384;

  // A converter of the source (+1), or null when out of memory. The asset reader makes them.
  static CAssetSubtitleConverter* Create(const Av::SubtitleSource& source) noexcept;

  // The context surfaces are drawn in; without one, memory surfaces are used.
  Status SetGraphicsContext(CGraphicsContext* context) noexcept;
  // The CodeBookProperty settings, each of its own size; kErrInvalidArg for another size or value,
  // kErrUnsupported for an unknown key, kErrWrongState after Begin.
  Status SetProperty(const char* key, size_t n, const void* bytes) noexcept;
  Status GetProperty(const char* key, size_t n, void* bytes) const noexcept;
  // Units per second of sample times.
  long long GetTimeScale() const noexcept;

  // Starts the scan (once); kOK when it runs.
  Status Begin() noexcept;
  // Stops the scan and waits for its thread.
  Status End() noexcept;
  // Blocks until the scan has finished (timeout in milliseconds, negative = none); kErrTimedOut.
  Status WaitForScan(int64_t timeoutMs) const noexcept;
  // Bytes the scanned events hold until rendered (their text and run-length packed bitmaps).
  size_t GetScannedBytes() const noexcept;

  // Positions the converter at a time (sample units, not negative).
  Status SeekToTime(int64_t time) noexcept;
  // The sample covering the position (+1): a subtitle with an 'sgdr' data reference, or a gap without
  // one. kNotYetAvailable while the scan has not got there (ask again); kErrNotInitialized before Begin.
  Status ReadSample(CSubtitleSample*& out) noexcept;
  // Draws a sample's subtitle onto a new surface of the bitmap size; out (+1) is its 'gsdr' reference.
  Status Render(const CSubtitleGraphicsDataReference* subtitle, CMediaSampleDataReference*& out) noexcept;

  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }

  struct State;

 protected:
  CAssetSubtitleConverter() noexcept;
  ~CAssetSubtitleConverter() override;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace Quillmarsh::Mox
