#pragma once
// The framework's error value: operations that can fail in a way the user must hear about return one
// by value. Code 0 means success; callers decide on the code (Type), never on the texts. Message and
// RecoverySuggestion give the texts the error alert shows, with fallbacks for empty texts.
// A plain copyable value; never thrown. Any thread.

#include <cstdint>
#include <memory>
#include <string>

namespace Zell {

class DObject;

class DError {
 public:
  static constexpr std::uint32_t kNoError = 0;
  static constexpr std::uint32_t kUnspecified = 0x646F6821;  // 'doh!': every error built from texts alone
  static constexpr std::uint32_t kUnexpected = 0x77746621;   // 'wtf!'

  explicit DError(std::uint32_t code);
  explicit DError(const std::string& message);
  DError(const std::string& message, const std::string& recoverySuggestion);
  DError(std::uint32_t code, const std::string& message);
  DError(std::uint32_t code, const std::string& message, const std::string& recoverySuggestion);
  DError(std::uint32_t code, const std::string& message, std::shared_ptr<DObject> object);
  DError(std::uint32_t code, std::shared_ptr<DObject> object);

  std::uint32_t Type() const { return code_; }

  // The stored message; when empty, the localised fallback of 'doh!' or 'wtf!', else the empty text.
  virtual std::string Message() const;
  // The stored suggestion; when empty, the localised "Try again." (for every code).
  virtual std::string RecoverySuggestion() const;

  // The object the error concerns; null unless given. The framework itself never reads it.
  const std::shared_ptr<DObject>& Object() const { return object_; }
  void SetMessage(const std::string& message) { message_ = message; }
  void SetRecoverySuggestion(const std::string& suggestion) { recoverySuggestion_ = suggestion; }

 private:
  std::uint32_t code_;
  std::string message_;
  std::string recoverySuggestion_;
  std::shared_ptr<DObject> object_;
};

// Success, and the unspecified error, both without texts. Inline variables are initialised before
// any static defined after this header in a file that includes it.
inline const DError Dok{DError::kNoError};
inline const DError Doh{DError::kUnspecified};

}  // namespace Zell
