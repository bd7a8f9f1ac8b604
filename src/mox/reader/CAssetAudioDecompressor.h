#pragma once

#include <memory>

#include "mox/reader/CAssetAudioReader.h"

namespace Quillmarsh::Mox {

namespace Av {
struct TrackSource;
}

// Decoded audio of one track: interleaved PCM in the asked code (native byte order) at the asked rate,
// with the track's own channels. Times are audio frames at that rate; seeking is sample-exact.
// Owns its demuxer, decoder and resampler; used by one thread at a time.
class CAssetAudioDecompressor : public CAssetAudioReader {
 public:
  static constexpr uint32_t kType = FourCC("aadc");

  // format: a PCM code ('fl32', 'twos', 'in24', ...); sampleRate 0 keeps the track's rate.
  // Null when the file, stream or decoder is unusable or the code is not PCM.
  static CAssetAudioDecompressor* Create(const Av::TrackSource& source, uint32_t format, int32_t sampleRate);

  int64_t GetNextPosition() const override;
  int64_t GetEndTime() const override;
  int64_t GetIndexedLength() const override;
  CAudioProperties* GetProperties() const override;
  int64_t GetIndexedSampleCount() const override;
  bool IsType(uint32_t type) const noexcept override;

  struct Impl;

 protected:
  Status OnBegin() override;
  Status OnEnd() override;
  Status OnSeek(int64_t time, bool exact) override;
  Status OnReadSample(CAudioSample*& out) override;

 private:
  CAssetAudioDecompressor() noexcept;
  ~CAssetAudioDecompressor() override;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Quillmarsh::Mox
