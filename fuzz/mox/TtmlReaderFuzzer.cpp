// libFuzzer target for the timed-text reader over expat.
#include <cstdint>
#include <string>

#include "mox/subtitle/TtmlReader.h"

using namespace Quillmarsh::Mox;
using namespace Quillmarsh::Mox::Av;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TtmlDocument document;
  std::string error;
  const Status status = ReadTtml(reinterpret_cast<const char*>(data), size, document, error);
  // The count limit is checked only after success, but the cue checks below also cover what a
  // failed read left behind. A negative end is exempt from the order check; begin 5 with end 5
  // traps.
  if (status == kOK && document.cues.size() > kMaxTtmlCues) __builtin_trap();
  for (const TtmlCue& cue : document.cues)
    if (cue.text.size() > kMaxTtmlCueText || (cue.end >= 0 && cue.end <= cue.begin)) __builtin_trap();
  return 0;
}
