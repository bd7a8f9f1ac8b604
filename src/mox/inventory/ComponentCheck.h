#pragma once
// Which FFmpeg (and libass) components of a list this process lacks (internal to the inventory).

#include <string>
#include <vector>

namespace Quillmarsh::Mox::Av {

// One component by kind and FFmpeg name: "demuxer", "muxer", "decoder" and "encoder" (decoders by codec
// name, e.g. "h264"; encoders by encoder name, e.g. "prores_ks"), "filter", "parser" (by codec name) and
// "library" ("libass").
struct Component {
  const char* kind;
  const char* name;
};

// "kind:name" of every component of the list that is missing, in list order. An unknown kind counts as
// missing, so a misspelt requirement shows up instead of passing unchecked.
std::vector<std::string> FindMissingComponents(const std::vector<Component>& components);

// The components the application relies on: what its readers, decoders, processors, mixers and writers
// open by name or by codec.
const std::vector<Component>& RequiredComponents();

}  // namespace Quillmarsh::Mox::Av
