#pragma once

#include <memory>

#include "mox/sample/CBufferDataReference.h"

struct AVPacket;

namespace Quillmarsh::Mox {

// The bytes of one compressed sample: a span of a demuxed packet (the whole packet, or one coded frame
// of several it holds), kept alive by a reference to the packet's buffer, so no copy is made. The
// packet itself travels with it for writers that pass the data through. Immutable after creation.
class CPacketDataReference : public CBufferDataReference {
 public:
  static constexpr uint32_t kType = FourCC("pkdr");

  // Takes a new reference to packet; the span must lie inside its data. Null when out of memory.
  static CPacketDataReference* Create(const AVPacket* packet, size_t offset, size_t length);

  bool IsType(uint32_t type) const noexcept override;
  // The whole packet the span comes from (its side data and flags).
  const AVPacket* Packet() const noexcept { return packet_.get(); }

 private:
  CPacketDataReference(std::shared_ptr<AVPacket> packet, uint8_t* data, size_t length) noexcept;
  std::shared_ptr<AVPacket> packet_;
};

}  // namespace Quillmarsh::Mox
