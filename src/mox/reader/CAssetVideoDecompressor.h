#pragma once

#include <memory>

#include "mox/base/CValueList.h"
#include "mox/graphics/CGraphicsSurfacePool.h"
#include "mox/reader/CAssetVideoReader.h"

namespace Quillmarsh::Mox {

namespace Av {
struct TrackSource;
}

// Decoded video of one track, in one of the pixel codes of GetOutputFormats. Seeking is exact: it lands
// on the frame that contains the time, and the next read returns that frame. Owns its demuxer and
// decoder; used by one thread at a time (a new reader per thread).
class CAssetVideoDecompressor : public CAssetVideoReader {
 public:
  static constexpr uint32_t kType = FourCC("avdc");

  // Null when the file or stream cannot be opened or has no decoder. The track's properties, when given,
  // are the base of the output properties (colour, aspect, aperture, field order, language). The decoder
  // runs on at most `threads` threads (0: the decoder's default count).
  static CAssetVideoDecompressor* Create(const Av::TrackSource& source, const CVideoProperties* track = nullptr,
                                         int32_t threads = 0);

  // Codes in preference order: the decoder's own format first when it has a code, 'BGRA' always;
  // 'BGRA' alone for pictures that come turned.
  CValueList<unsigned>* GetOutputFormats() const;  // +1
  Status SetOutputFormat(uint32_t fourcc);
  // Pictures come turned and mirrored as the track's display matrix shows them (the default; the
  // properties then give the shown size and no matrix), or as stored, with the track's matrix in the
  // properties (for a writer that keeps it). Before Begin.
  Status SetDisplayMatrixApplied(bool applied);
  // From now on samples carry the time code of their frame as metadata (CTimeCodeMetadata, read with
  // CAssetVideoIndexer::GetTimeCode) when the track has one; 0 also when the file has none.
  Status ReadMetadata(int32_t what);
  // Decoded pictures are held in surfaces of the pool (the reader keeps its own reference; null returns
  // to private buffers): with a limit, no more frames are in flight than the limit, and a read while
  // the caller holds all of them answers kNotYetAvailable after the pool's wait time.
  Status SetSurfacePool(CGraphicsSurfacePool* pool);
  // Decodes on at most this many threads (0: the decoder's default count). Each thread holds pictures
  // and tables of its own, so a reader that only has to keep up with playback needs few. The decoder
  // starts again; the next read gives the frame it would have given.
  Status SetDecoderThreads(int32_t threads);
  // The threads the decoder runs on now (1 for a decoder without threads of its own).
  int32_t GetDecoderThreads() const;
  // How often the decoder was started: once when the reader is made, once more for each
  // SetDecoderThreads. Each start opens the codec afresh, which costs tens of milliseconds.
  int32_t GetDecoderStarts() const;
  // True when the track's pictures carry an alpha channel (kept in 'BGRA' output).
  bool HasAlpha() const;

  int64_t GetNextPosition() const override;
  int64_t GetEndTime() const override;
  int64_t GetIndexedLength() const override;
  // After Begin the decoded frames; before it, the frames Begin will give (size, format, rate).
  CVideoProperties* GetProperties() const override;
  Status SetDirection(int32_t direction) override;
  bool IsType(uint32_t type) const noexcept override;

  struct Impl;

 protected:
  Status OnBegin() override;
  Status OnEnd() override;
  Status OnSeek(int64_t time, bool exact) override;
  Status OnReadSample(CVideoSample*& out) override;

 private:
  CAssetVideoDecompressor() noexcept;
  uint32_t ChosenFormat() const;  // the set format, else the first offered
  ~CAssetVideoDecompressor() override;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Quillmarsh::Mox
