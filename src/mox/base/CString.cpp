/*
 * Keeps a private, zero-terminated copy of the caller's bytes, which the destructor frees.
 */
#include "mox/base/CString.h"

#include <cstdlib>
#include <cstring>

namespace Quillmarsh::Mox {

CString::CString(const char* utf8) noexcept : CString(utf8, utf8 ? std::strlen(utf8) : 0) {}

CString::CString(const char* bytes, std::size_t length) noexcept : CObject(kType) {
  chars_ = static_cast<char*>(std::malloc(length + 1));
  // Leaves length_ at 0, so GetChars and GetLength agree on an empty string after a failed
  // allocation.
  if (!chars_) return;
  if (length) std::memcpy(chars_, bytes, length);
  chars_[length] = '\0';
  length_ = length;
}

CString::~CString() { std::free(chars_); }

bool CString::Equals(const char* utf8) const noexcept { return utf8 && std::strcmp(GetChars(), utf8) == 0; }

}  // namespace Quillmarsh::Mox
