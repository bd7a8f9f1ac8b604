#include "mox/internal/NalUnits.h"

namespace Quillmarsh::Mox::Av {

void UnescapeRbsp(const uint8_t* p, size_t size, std::vector<uint8_t>& rbsp) {
  rbsp.clear();
  rbsp.reserve(size);
  int zeros = 0;
  for (size_t i = 0; i < size; ++i) {
    if (zeros >= 2 && p[i] == 0x03) {
      zeros = 0;
      continue;
    }
    zeros = p[i] == 0 ? zeros + 1 : 0;
    rbsp.push_back(p[i]);
  }
}

}  // namespace Quillmarsh::Mox::Av
