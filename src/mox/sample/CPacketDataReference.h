#pragma once

#include <memory>

#include "mox/sample/CMediaSampleDataReference.h"

struct AVPacket;

namespace Quillmarsh::Mox {

// The bytes of one compressed sample: a span of a demuxed packet (the whole packet, or one coded frame
// of several it holds), kept alive by a reference to the packet's buffer, so no copy is made. The
// packet itself travels with it for writers that pass the data through. Immutable after creation.
class CPacketDataReference : public CMediaSampleDataReference {
public:
  static constexpr uint32_t kType = FourCC("pkdr");

  // Takes a new reference to packet; the span must lie inside its data. Null when out of memory.
  static CPacketDataReference* Create(const AVPacket* packet, size_t offset, size_t length);

  Status Lock(uint8_t*& data, size_t& length, int32_t& stride) override;
  bool IsType(uint32_t type) const noexcept override;
  const uint8_t* Data() const noexcept { return data_; }
  size_t Length() const noexcept { return length_; }
  // The whole packet the span comes from (its side data and flags).
  const AVPacket* Packet() const noexcept { return packet_.get(); }

private:
  CPacketDataReference(std::shared_ptr<AVPacket> packet, uint8_t* data, size_t length) noexcept;
  std::shared_ptr<AVPacket> packet_;
  uint8_t* data_;
  size_t length_;
};

}  // namespace Quillmarsh::Mox
