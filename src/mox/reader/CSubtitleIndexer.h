#pragma once
// The indexer of one subtitle track of an asset: its properties and figures. Any thread.

#include "mox/props/CSubtitleProperties.h"
#include "mox/reader/CMediaIndexer.h"
namespace Quillmarsh::Mox {

class CSubtitleIndexer : public CMediaIndexer {
 public:
  static constexpr uint32_t kType = FourCC("tidx");

  CSubtitleIndexer(CSubtitleProperties* properties, std::shared_ptr<MediaIndex> index, int32_t streamIndex) noexcept
      : CMediaIndexer(kType, properties, std::move(index), streamIndex) {
    sparse_ = true;
  }

  // A copy of the track's properties with the current duration and bit rate (+1), or null.
  CSubtitleProperties* GetProperties() const noexcept;
  bool IsType(uint32_t type) const noexcept override { return type == kType || CMediaIndexer::IsType(type); }

 protected:
  ~CSubtitleIndexer() override = default;
  CMediaProperties* CopyProperties() const noexcept override { return GetProperties(); }
};

}  // namespace Quillmarsh::Mox
