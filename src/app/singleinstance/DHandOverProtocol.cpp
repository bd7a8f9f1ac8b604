/*
 * Packs and unpacks the header with shifts, so the bytes on the wire do not depend on the
 * machine's own byte order.
 */
#include "app/singleinstance/DHandOverProtocol.h"

#include "app/singleinstance/DRuntimeFolder.h"

namespace Zell {

DHandOverProtocol::Header DHandOverProtocol::EncodeHeader(std::uint64_t tag, std::uint32_t size) {
  Header header{};
  for (int i = 0; i < 8; ++i) header[i] = static_cast<unsigned char>(tag >> (56 - 8 * i));
  // A size of 300 becomes the bytes 0, 0, 1, 44, and decoding computes 1 * 256 + 44 again.
  for (int i = 0; i < 4; ++i) header[8 + i] = static_cast<unsigned char>(size >> (24 - 8 * i));
  return header;
}

void DHandOverProtocol::DecodeHeader(const Header& header, std::uint64_t& tag, std::uint32_t& size) {
  tag = 0;
  for (int i = 0; i < 8; ++i) tag = (tag << 8) | header[i];
  size = 0;
  for (int i = 0; i < 4; ++i) size = (size << 8) | header[8 + i];
}

std::string DHandOverProtocol::Frame(const std::string& payload) {
  // The payload size must fit 32 bits, or the cast would cut it; DHandOverSender::Send checks
  // kMaxPayloadSize before it calls this.
  const Header header = EncodeHeader(kXmlTag, static_cast<std::uint32_t>(payload.size()));
  std::string framed(header.begin(), header.end());
  framed += payload;
  return framed;
}

std::string DHandOverProtocol::LockFileName(const std::string& identifier) {
  return DRuntimeFolder::FileNameFor(identifier) + ".lock";
}

std::string DHandOverProtocol::SocketFileName(const std::string& identifier) {
  return DRuntimeFolder::FileNameFor(identifier) + ".socket";
}

}  // namespace Zell
