#pragma once
// The wire form of a hand-over from a later instance to the first one over the local socket:
// a 12-byte header (the 64-bit tag, then the 32-bit payload size, both big-endian) followed by the
// payload, the UTF-8 XML task list without a terminating zero. The receiver answers with one byte:
// kAccepted once the tasks were handed on, kRefused otherwise. Stateless; any thread.

#include <array>
#include <cstdint>
#include <string>

namespace Zell {

class DHandOverProtocol {
 public:
  static constexpr std::uint64_t kXmlTag = 0x584D4C7A;  // 'XMLz'
  static constexpr std::uint32_t kMaxPayloadSize = 524288;
  static constexpr std::size_t kHeaderSize = 12;
  static constexpr int kSendTimeoutMs = 5000;
  static constexpr unsigned char kAccepted = 1;
  static constexpr unsigned char kRefused = 0;

  using Header = std::array<unsigned char, kHeaderSize>;

  static Header EncodeHeader(std::uint64_t tag, std::uint32_t size);
  static void DecodeHeader(const Header& header, std::uint64_t& tag, std::uint32_t& size);
  // The header and payload as one buffer, tagged kXmlTag.
  static std::string Frame(const std::string& payload);

  // File names inside the runtime folder, from an identifier made safe for a file name.
  static std::string LockFileName(const std::string& identifier);
  static std::string SocketFileName(const std::string& identifier);
};

}  // namespace Zell
