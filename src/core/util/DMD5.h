#pragma once
// Incremental MD5 (RFC 1321) for the checksums of delivery packages. A plain value on the stack,
// owned by one thread at a time; the block boundaries of Add do not change the digest.

#include <memory>
#include <string>
#include <vector>

class QCryptographicHash;

namespace Zell {

class DMD5 {
 public:
  DMD5();
  ~DMD5();
  DMD5(DMD5&&) noexcept;
  DMD5& operator=(DMD5&&) noexcept;
  DMD5(const DMD5&) = delete;
  DMD5& operator=(const DMD5&) = delete;

  // Feeds length bytes; a null pointer or a length below 1 feeds nothing.
  void Add(const void* data, int length);
  // The 16-byte digest of everything added since construction or the previous Finalize, then starts
  // over. With nothing added it is the digest of no data (an empty file has a true checksum).
  std::vector<unsigned char> Finalize();

  // Two lowercase hexadecimal digits per byte, no separators.
  static std::string AsHexString(const std::vector<unsigned char>& bytes);
  static std::vector<unsigned char> Create(const std::string& data);
  static std::string CreateAsHexString(const std::string& data);

 private:
  std::unique_ptr<QCryptographicHash> state_;  // null while nothing has been added
};

}  // namespace Zell
