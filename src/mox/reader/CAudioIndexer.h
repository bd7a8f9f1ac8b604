#pragma once
// The indexer of one audio track of an asset: its properties and figures. Any thread.

#include "mox/props/CAudioProperties.h"
#include "mox/reader/CMediaIndexer.h"
namespace Quillmarsh::Mox {

class CAudioIndexer : public CMediaIndexer {
 public:
  static constexpr uint32_t kType = FourCC("aidx");

  CAudioIndexer(CAudioProperties* properties, std::shared_ptr<MediaIndex> index, int32_t streamIndex) noexcept
      : CMediaIndexer(kType, properties, std::move(index), streamIndex) {}

  // A copy of the track's properties with the current duration and bit rate (+1), or null.
  CAudioProperties* GetProperties() const noexcept;
  bool IsType(uint32_t type) const noexcept override { return type == kType || CMediaIndexer::IsType(type); }

 protected:
  ~CAudioIndexer() override = default;
  CMediaProperties* CopyProperties() const noexcept override { return GetProperties(); }
};

}  // namespace Quillmarsh::Mox
