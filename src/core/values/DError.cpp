/*
 * Holds an error's code, texts and object, and chooses the texts when they are read. Fallbacks are
 * looked up at each read and never stored, so a text set later replaces them and clearing it
 * brings them back.
 */
#include "core/values/DError.h"

#include <utility>

#include "core/util/Localize.h"

namespace Zell {

DError::DError(std::uint32_t code) : code_(code) {}

// The nonzero code marks a failure even when the message is empty.
DError::DError(const std::string& message) : code_(kUnspecified), message_(message) {}

DError::DError(const std::string& message, const std::string& recoverySuggestion)
    : code_(kUnspecified), message_(message), recoverySuggestion_(recoverySuggestion) {}

DError::DError(std::uint32_t code, const std::string& message) : code_(code), message_(message) {}

DError::DError(std::uint32_t code, const std::string& message, const std::string& recoverySuggestion)
    : code_(code), message_(message), recoverySuggestion_(recoverySuggestion) {}

// The pointer is moved into the member, so the error and its copies share ownership and keep the
// object alive.
DError::DError(std::uint32_t code, const std::string& message, std::shared_ptr<DObject> object)
    : code_(code), message_(message), object_(std::move(object)) {}

DError::DError(std::uint32_t code, std::shared_ptr<DObject> object) : code_(code), object_(std::move(object)) {}

std::string DError::Message() const {
  if (!message_.empty()) return message_;
  switch (code_) {
    case kUnspecified: return Localize("An unspecified error occurred.");
    case kUnexpected: return Localize("An unexpected error occurred.");
    default: return {};
  }
}

std::string DError::RecoverySuggestion() const {
  if (!recoverySuggestion_.empty()) return recoverySuggestion_;
  return Localize("Try again.");
}

}  // namespace Zell
