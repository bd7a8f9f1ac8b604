#pragma once
// The virtual-key codes the key trackers count in, defined once: the key responder maps Qt's keys
// onto them and the key bindings name them. Letters and digits are their upper-case ASCII codes.

#include <cstdint>

namespace Tavrel {

struct VirtualKey {
  static constexpr std::uint8_t kBackspace = 8;
  static constexpr std::uint8_t kTab = 9;
  static constexpr std::uint8_t kReturn = 13;
  static constexpr std::uint8_t kEscape = 27;
  static constexpr std::uint8_t kSpace = 32;
  static constexpr std::uint8_t kPageUp = 33;
  static constexpr std::uint8_t kPageDown = 34;
  static constexpr std::uint8_t kEnd = 35;
  static constexpr std::uint8_t kHome = 36;
  static constexpr std::uint8_t kLeft = 37;
  static constexpr std::uint8_t kUp = 38;
  static constexpr std::uint8_t kRight = 39;
  static constexpr std::uint8_t kDown = 40;
  static constexpr std::uint8_t kInsert = 45;
  static constexpr std::uint8_t kDelete = 46;
  static constexpr std::uint8_t kF1 = 112;  // to kF24 = 135, in order
  static constexpr std::uint8_t kF11 = 122;
  static constexpr std::uint8_t kSemicolon = 186;
  static constexpr std::uint8_t kEqual = 187;
  static constexpr std::uint8_t kComma = 188;
  static constexpr std::uint8_t kMinus = 189;
  static constexpr std::uint8_t kPeriod = 190;
  static constexpr std::uint8_t kSlash = 191;
  static constexpr std::uint8_t kGrave = 192;
  static constexpr std::uint8_t kLeftBracket = 219;
  static constexpr std::uint8_t kBackslash = 220;
  static constexpr std::uint8_t kRightBracket = 221;
  static constexpr std::uint8_t kApostrophe = 222;

  // The key of 'A' to 'Z' or '0' to '9'.
  static constexpr std::uint8_t ForCharacter(char upperCaseOrDigit) {
    return static_cast<std::uint8_t>(upperCaseOrDigit);
  }
};

}  // namespace Tavrel
