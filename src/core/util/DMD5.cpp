/*
 * Computes MD5 digests through QCryptographicHash. Add creates the hash state on demand, and
 * Finalize reads the digest and drops the state, so one object can serve several digests in turn.
 */
#include "core/util/DMD5.h"

#include <algorithm>

#include <QByteArray>
#include <QCryptographicHash>

namespace Zell {

// These are defaulted here because destroying the unique_ptr needs the complete
// QCryptographicHash, which the header only declares.
DMD5::DMD5() = default;
DMD5::~DMD5() = default;
DMD5::DMD5(DMD5&&) noexcept = default;
DMD5& DMD5::operator=(DMD5&&) noexcept = default;

void DMD5::Add(const void* data, int length) {
  if (!state_) state_ = std::make_unique<QCryptographicHash>(QCryptographicHash::Md5);
  if (data == nullptr || length <= 0) return;
  state_->addData(QByteArrayView(static_cast<const char*>(data), length));
}

std::vector<unsigned char> DMD5::Finalize() {
  std::vector<unsigned char> digest(16, 0);
  const QByteArray result = state_ ? state_->result() : QCryptographicHash::hash(QByteArray(), QCryptographicHash::Md5);
  // The result has 16 bytes whatever happens; a digest of another size would leave zeros.
  if (result.size() == 16) std::copy(result.begin(), result.end(), digest.begin());
  state_.reset();
  return digest;
}

std::string DMD5::AsHexString(const std::vector<unsigned char>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) {
    // High half first: 0x3a becomes "3a".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0f];
  }
  return text;
}

std::vector<unsigned char> DMD5::Create(const std::string& data) {
  DMD5 md5;
  // Fed in blocks so that texts longer than an int can hold are digested whole.
  constexpr size_t kBlock = 1 << 30;
  size_t offset = 0;
  // Each block is at most 1073741824 bytes, which fits an int. Empty data still makes one pass,
  // with length 0.
  do {
    const size_t length = std::min(kBlock, data.size() - offset);
    md5.Add(data.data() + offset, static_cast<int>(length));
    offset += length;
  } while (offset < data.size());
  return md5.Finalize();
}

std::string DMD5::CreateAsHexString(const std::string& data) { return AsHexString(Create(data)); }

}  // namespace Zell
