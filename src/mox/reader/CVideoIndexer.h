#pragma once
// The indexer of one video track of an asset: its properties and figures. Any thread.

#include "mox/props/CVideoProperties.h"
#include "mox/reader/CMediaIndexer.h"
#include "mox/time/CTimeCode.h"
namespace Quillmarsh::Mox {

class CVideoIndexer : public CMediaIndexer {
 public:
  static constexpr uint32_t kType = FourCC("vidx");

  CVideoIndexer(CVideoProperties* properties, std::shared_ptr<MediaIndex> index, int32_t streamIndex) noexcept
      : CMediaIndexer(kType, properties, std::move(index), streamIndex) {}

  // A copy of the track's properties with the current duration and bit rate (+1), or null.
  CVideoProperties* GetProperties() const noexcept;
  // The time code of the track's first sample (from the time-code track or the stream's own time code);
  // kErrUnsupported when the file has none.
  Status GetFirstSampleTimeCode(CTimeCode& out) const noexcept;
  // Set once by the asset reader before the indexer is handed out.
  void SetFirstSampleTimeCode(const CTimeCode& timeCode) noexcept {
    firstTimeCode_ = timeCode;
    hasTimeCode_ = true;
  }
  bool IsType(uint32_t type) const noexcept override { return type == kType || CMediaIndexer::IsType(type); }

 protected:
  ~CVideoIndexer() override = default;
  CMediaProperties* CopyProperties() const noexcept override { return GetProperties(); }

 private:
  CTimeCode firstTimeCode_;
  bool hasTimeCode_ = false;
};

}  // namespace Quillmarsh::Mox
