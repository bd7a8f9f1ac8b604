#pragma once
// Keys of container-writer settings that only the writer understands.

namespace Quillmarsh::Mox::ContainerWriterProperty {

// 4-byte int: 0 writes no clean-aperture ('clap') atom.
inline constexpr const char* MovClapMode = "mov.clap.mode";

}  // namespace Quillmarsh::Mox::ContainerWriterProperty
