#pragma once
// An immutable UTF-8 string object. GetChars is borrowed: valid as long as the CString lives.
// The layer passes bytes through as given; it never converts encodings.

#include <cstddef>

#include "mox/base/CObject.h"

namespace Quillmarsh::Mox {

class CString : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("str ");

  // A null text gives an empty string. When memory runs out the string is empty as well.
  explicit CString(const char* utf8) noexcept;
  CString(const char* bytes, std::size_t length) noexcept;

  const char* GetChars() const noexcept { return chars_ ? chars_ : ""; }
  std::size_t GetLength() const noexcept { return length_; }
  bool Equals(const char* utf8) const noexcept;

  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }

 protected:
  ~CString() override;

 private:
  char* chars_ = nullptr;
  std::size_t length_ = 0;
};

}  // namespace Quillmarsh::Mox
