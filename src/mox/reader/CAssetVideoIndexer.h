#pragma once

#include <memory>

#include "mox/reader/CAssetVideoReader.h"
#include "mox/time/CTimeCode.h"

struct AVCodecParameters;

namespace Quillmarsh::Mox {

namespace Av {
struct TrackSource;
}
class CVideoIndexer;

// Compressed video of one track, the pass-through source of an export: one sample per packet in file
// (decoding) order, keeping its presentation and decoding times (track units) and its key-frame flag;
// the data reference is a CPacketDataReference. Seeking lands on the key frame at or before the time.
// Owns its demuxer; used by one thread at a time.
class CAssetVideoIndexer : public CAssetVideoReader {
 public:
  static constexpr uint32_t kType = FourCC("avix");

  // Null when the file or stream cannot be opened. track: the indexer's properties (copied), indexer:
  // the asset's indexer of the track (for its time code).
  static CAssetVideoIndexer* Create(const Av::TrackSource& source, const CVideoProperties* track,
                                    CVideoIndexer* indexer);

  // The time code of the first sample; answers before Begin too. kErrUnsupported when there is none.
  Status GetFirstSampleTimeCode(CTimeCode& out);
  // The time code a decoded sample's metadata carries (a reader asked to read metadata attaches it):
  // kErrInvalidArg without metadata, kErrUnsupported when the metadata holds none. The properties are
  // not needed: the code is complete.
  static Status GetTimeCode(CTimeCode& out, const CVideoProperties* properties, CObject* metadata) noexcept;

  int64_t GetNextPosition() const override;
  int64_t GetEndTime() const override;
  int64_t GetIndexedLength() const override;
  CVideoProperties* GetProperties() const override;
  // Forward only.
  Status SetDirection(int32_t direction) override;
  bool IsType(uint32_t type) const noexcept override;

  // The stream's codec parameters, for a writer that copies the data (borrowed; the reader's lifetime).
  const AVCodecParameters* GetCodecParameters() const;
  // Whether the asset reader has indexed the whole track, so that GetEndTime is the track's end.
  bool IsIndexFinished() const;

  struct Impl;

 protected:
  Status OnBegin() override;
  Status OnEnd() override;
  Status OnSeek(int64_t time, bool exact) override;
  Status OnReadSample(CVideoSample*& out) override;

 private:
  CAssetVideoIndexer() noexcept;
  ~CAssetVideoIndexer() override;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Quillmarsh::Mox
