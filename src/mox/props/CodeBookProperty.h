#pragma once
// Keys of the settings a subtitle converter takes (CAssetSubtitleConverter::SetProperty).

namespace Quillmarsh::Mox::CodeBookProperty {

// 4-byte int: width and height in pixels of the surfaces subtitles are drawn on (1-16384).
inline constexpr const char* SubtitleBitmapWidth = "SubtitleBitmapWidth";
inline constexpr const char* SubtitleBitmapHeight = "SubtitleBitmapHeight";
// 4-byte int: the caption channel, 0-3 for CC1-CC4, 10-15 for the 708 services 1-6.
inline constexpr const char* SubtitleCaptionChannel = "SubtitleCaptionChannel";
// 1-byte bool: whether extended data service packets are wanted; they are never shown.
inline constexpr const char* SubtitleCaptionXDS = "SubtitleCaptionXDS";

}  // namespace Quillmarsh::Mox::CodeBookProperty
