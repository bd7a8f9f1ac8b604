#pragma once
// The standard QuickTime metadata keys, their English descriptions, and the renaming of FFmpeg's
// generic container keys into that namespace for the QuickTime family.

#include <string>
#include <string_view>

namespace Quillmarsh::Mox::MetadataKeys {

// The 17 standard names after the prefix, in their documented order.
inline constexpr const char* kStandardNames[17] = {
    "album",     "artist", "author",         "comment",     "copyright", "creationdate",     "description",
    "director",  "title",  "genre",          "information", "keywords",  "location.ISO6709", "producer",
    "publisher", "year",   "collection.user"};

// A static English description of a known key, whatever the case of its letters, or null. FFmpeg's
// generic keys ("title") have the description of the standard key they stand for.
const char* Describe(std::string_view key) noexcept;
// An unknown key as words: a tag with underscores ("RECORDING_LOCATION") or one word in capitals
// longer than an abbreviation reads as words ("Recording location"), one word in small letters from
// a capital ("Composer"); any other key is its own description.
std::string Readable(std::string_view key);

// Whether a tag tells nothing: the vendor of an MP4 track that names none, which FFmpeg writes as four
// zero bytes ("[0][0][0][0]").
bool NamesNothing(std::string_view key, std::string_view value) noexcept;

// Whether a key describes the file that holds it rather than its content: the brands and the writing
// software of an MP4 ("major_brand", "minor_version", "compatible_brands", "encoder"), in any case of
// letters. A movie written from the file is described by its own writer.
bool DescribesItsContainer(std::string_view key) noexcept;

// The prefixed key for one of FFmpeg's generic keys read from a QuickTime-family file, or the key
// itself when it has no standard counterpart.
std::string FromQuickTimeGeneric(std::string_view key);

}  // namespace Quillmarsh::Mox::MetadataKeys
