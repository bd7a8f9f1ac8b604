#pragma once

#include "mox/ipfs/CIpfsElement.h"
#include "mox/ipfs/CIpfsArtworkFile.h"
#include "mox/ipfs/CIpfsTitles.h"

namespace Quillmarsh::Mox {

// <chapter>: a chapter's start time code, titles and artwork.
class CIpfsChapter : public CIpfsElement {
 public:
  static constexpr uint32_t kType = FourCC("ipch");

  CIpfsChapter() noexcept : CIpfsElement(kType, "chapter") {}
  Status SetStartTime(const char* timeCode) noexcept { return SetField("start_time", timeCode); }
  CIpfsTitles* AddTitles() noexcept { return AddChild<CIpfsTitles>(); }                 // +1
  CIpfsArtworkFile* AddArtworkFile() noexcept { return AddChild<CIpfsArtworkFile>(); }  // +1
  bool IsType(uint32_t type) const noexcept override { return type == kType || CIpfsElement::IsType(type); }

 protected:
  ~CIpfsChapter() override = default;
};

}  // namespace Quillmarsh::Mox
