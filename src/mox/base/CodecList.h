#pragma once
// The decoders and encoders the media layer was built with, for reports of the system (support
// documents). Any thread.

#include <string>
#include <vector>

namespace Quillmarsh::Mox {

struct CodecEntry {
  std::string name;         // the codec's short name, e.g. "h264"
  std::string description;  // its long name
  std::string kind;         // "video", "audio", "subtitle" or "other"
  bool decoder = false;     // false: an encoder
};

// Every decoder and encoder, in the library's own order.
std::vector<CodecEntry> AvailableCodecs();

}  // namespace Quillmarsh::Mox
