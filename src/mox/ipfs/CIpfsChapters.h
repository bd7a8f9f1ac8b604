#pragma once

#include "mox/ipfs/CIpfsElement.h"
#include "mox/ipfs/CIpfsChapter.h"

namespace Quillmarsh::Mox {

// <chapters>: the time-code format of the start times and the chapters in order.
class CIpfsChapters : public CIpfsElement {
 public:
  static constexpr uint32_t kType = FourCC("ipcs");

  CIpfsChapters() noexcept : CIpfsElement(kType, "chapters") {}
  Status SetTimecodeFormat(const char* format) noexcept { return SetField("timecode_format", format); }
  CIpfsChapter* AddChapter() noexcept { return AddChild<CIpfsChapter>(); }  // +1
  bool IsType(uint32_t type) const noexcept override { return type == kType || CIpfsElement::IsType(type); }

 protected:
  ~CIpfsChapters() override = default;
};

}  // namespace Quillmarsh::Mox
