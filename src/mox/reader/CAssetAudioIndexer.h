#pragma once

#include <memory>

#include "mox/reader/CAssetAudioReader.h"

struct AVCodecParameters;

namespace Quillmarsh::Mox {

namespace Av {
struct TrackSource;
}

// Compressed audio of one track, for pass-through (to an S/PDIF output or into an exported movie):
// one sample per coded frame. AC-3 and E-AC-3 packets that hold several sync frames (MPEG-TS, raw
// streams) are split so that every sample is one AC-3 sync frame (frame count 1536), or one E-AC-3
// frame with its dependent substreams. Times are audio frames at the track's rate. One packet per
// sample (GetPackets 1); the data reference is a CPacketDataReference. Seeking lands on the frame that
// contains the time. Owns its demuxer; used by one thread at a time.
class CAssetAudioIndexer : public CAssetAudioReader {
 public:
  static constexpr uint32_t kType = FourCC("aaix");

  // Null when the file or stream cannot be opened. track: the indexer's properties (copied).
  static CAssetAudioIndexer* Create(const Av::TrackSource& source, const CAudioProperties* track);

  int64_t GetNextPosition() const override;
  int64_t GetEndTime() const override;
  int64_t GetIndexedLength() const override;
  CAudioProperties* GetProperties() const override;
  int64_t GetIndexedSampleCount() const override;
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
  Status OnReadSample(CAudioSample*& out) override;

 private:
  CAssetAudioIndexer() noexcept;
  ~CAssetAudioIndexer() override;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Quillmarsh::Mox
