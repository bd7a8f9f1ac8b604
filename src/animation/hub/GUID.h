#pragma once
// A 128-bit interface or data identifier in the usual 8-4-4-12 layout. Interface identifiers are
// constants beside their interface (`kIid`); objects compare them, never their text.

#include <cstdint>

struct GUID {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i) {
      if (a.data4[i] != b.data4[i]) return false;
    }
    return true;
  }
};

using IID = GUID;
