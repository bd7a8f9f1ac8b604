#include "mox/sample/CPacketDataReference.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace Quillmarsh::Mox {

CPacketDataReference::CPacketDataReference(std::shared_ptr<AVPacket> packet, uint8_t* data, size_t length) noexcept
    : CBufferDataReference(kType, packet, data, length), packet_(std::move(packet)) {}

CPacketDataReference* CPacketDataReference::Create(const AVPacket* packet, size_t offset, size_t length) {
  if (!packet || packet->size < 0 || offset > size_t(packet->size) || length > size_t(packet->size) - offset)
    return nullptr;
  try {
    std::shared_ptr<AVPacket> copy(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    if (!copy || av_packet_ref(copy.get(), packet) < 0) return nullptr;
    uint8_t* data = copy->data ? copy->data + offset : nullptr;
    return new CPacketDataReference(std::move(copy), data, length);
  } catch (...) {
    return nullptr;
  }
}

bool CPacketDataReference::IsType(uint32_t type) const noexcept {
  return type == kType || CBufferDataReference::IsType(type);
}

}  // namespace Quillmarsh::Mox
