#pragma once

#include "mox/reader/CAssetVideoReader.h"
#include "mox/video/CAssetVideoProcessor.h"

namespace Quillmarsh::Mox {

// A video reader whose frames are a processor's output over a source reader: frames stream through
// the processor (temporal deinterlacing sees its neighbours) and the end flushes it. Times are in the
// output's time scale (doubled for field-rate deinterlacing). One thread at a time.
class CAssetVideoComposition : public CAssetVideoReader {
 public:
  static constexpr uint32_t kType = FourCC("avcm");

  CAssetVideoComposition() noexcept;
  Status SetSource(CAssetVideoReader* source);                            // keeps its own reference
  Status SetProcessor(CAssetVideoProcessor* processor);                   // keeps its own reference
  CAssetVideoReader* GetSource() const { return AddRef(source_.get()); }  // +1, or null

  int64_t GetNextPosition() const override;
  int64_t GetEndTime() const override;
  int64_t GetIndexedLength() const override;
  CVideoProperties* GetProperties() const override;
  bool IsType(uint32_t type) const noexcept override;

 protected:
  Status OnBegin() override;
  Status OnEnd() override;
  Status OnSeek(int64_t time, bool exact) override;
  Status OnReadSample(CVideoSample*& out) override;

 private:
  int64_t ToOutput(int64_t sourceTime) const { return sourceTime * rateFactor_; }
  RObject<CAssetVideoReader> source_;
  RObject<CAssetVideoProcessor> processor_;
  RObject<CVideoProperties> props_;
  int64_t rateFactor_ = 1;
  int64_t next_ = 0;
  bool flushed_ = false;
};

}  // namespace Quillmarsh::Mox
