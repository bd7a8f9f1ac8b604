#pragma once
// Keys of container properties that the layer itself defines.

namespace Quillmarsh::Mox::ContainerProperty {

// The start time code of the movie, as text ("01:00:00:00", ';' before the frames for drop-frame).
inline constexpr const char* TimeCode = "timecode";
// Writer setting: 4-byte int, 0 = no time-code track.
inline constexpr const char* MovTimeCodeMode = "mov.timecode.mode";

// The namespace of the standard QuickTime metadata keys (20 characters).
inline constexpr const char* QuickTimePrefix = "com.apple.quicktime.";

}  // namespace Quillmarsh::Mox::ContainerProperty
