/*
 * Looks metadata keys up in two constant tables, one from keys to English texts and one from
 * generic names to standard names without their prefix. Describe uses both and ignores the case of
 * letters, whereas FromQuickTimeGeneric uses only the second and wants an exact match. Readable
 * makes a text from the key itself, for callers that got null from Describe. The remaining
 * functions recognise tags by fixed names.
 */
#include "mox/props/MetadataKeys.h"

#include <algorithm>
#include <cctype>

#include "mox/props/ContainerProperty.h"

namespace Quillmarsh::Mox::MetadataKeys {

namespace {

struct Description {
  const char* key;
  const char* text;
};

constexpr Description kDescriptions[] = {
    {"com.apple.quicktime.album", "Album"},
    {"com.apple.quicktime.artist", "Artist"},
    {"com.apple.quicktime.author", "Author"},
    {"com.apple.quicktime.comment", "Comment"},
    {"com.apple.quicktime.copyright", "Copyright statement"},
    {"com.apple.quicktime.creationdate", "Creation date"},
    {"com.apple.quicktime.description", "Description"},
    {"com.apple.quicktime.director", "Director"},
    {"com.apple.quicktime.title", "Title"},
    {"com.apple.quicktime.genre", "Genre"},
    {"com.apple.quicktime.information", "Information"},
    {"com.apple.quicktime.keywords", "Keywords"},
    {"com.apple.quicktime.location.ISO6709", "Location (ISO 6709)"},
    {"com.apple.quicktime.producer", "Producer"},
    {"com.apple.quicktime.publisher", "Publisher"},
    {"com.apple.quicktime.year", "Year"},
    {"com.apple.quicktime.collection.user", "User collection"},
    {"timecode", "Start time code"},
    {"encoder", "Encoding software"},
    {"major_brand", "Major brand"},
    {"minor_version", "Minor version"},
    {"compatible_brands", "Compatible brands"},
    {"creation_time", "Creation time"},
    {"language", "Language"},
    {"handler_name", "Handler name"},
    {"vendor_id", "Vendor"},
    {"xmp", "XMP metadata"},
};

// The name lacks the QuickTime prefix; Describe and FromQuickTimeGeneric supply it.
struct Rename {
  const char* generic;
  const char* name;
};

// FFmpeg's names for QuickTime user-data atoms and the standard names they correspond to.
constexpr Rename kRenames[] = {
    {"title", "title"},         {"artist", "artist"},
    {"album", "album"},         {"comment", "comment"},
    {"copyright", "copyright"}, {"date", "creationdate"},
    {"genre", "genre"},         {"description", "description"},
    {"author", "author"},       {"director", "director"},
    {"producer", "producer"},   {"publisher", "publisher"},
    {"keywords", "keywords"},   {"location", "location.ISO6709"},
    {"year", "year"},           {"information", "information"},
};

// Compares without regard to case. The casts are needed because std::tolower is undefined for
// negative char values, which bytes of non-ASCII UTF-8 can be.
bool SameLetters(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

// Tries the key as it stands first, then by way of its standard name: "DATE" is in no description,
// but its rename gives "creationdate", and the prefixed key of that name reads "Creation date".
const char* Describe(std::string_view key) noexcept {
  // Matroska files carry the same tags in capitals ("MAJOR_BRAND" of a file remuxed from MP4).
  for (const auto& d : kDescriptions)
    if (SameLetters(key, d.key)) return d.text;
  // FFmpeg's generic keys of other containers (MP3's and Matroska's "title", "ARTIST") read as the
  // QuickTime keys they stand for do.
  constexpr std::string_view prefix = ContainerProperty::QuickTimePrefix;
  for (const auto& r : kRenames) {
    if (!SameLetters(key, r.generic)) continue;
    const std::string_view name = r.name;
    for (const auto& d : kDescriptions) {
      const std::string_view standard = d.key;
      // Comparing prefix and name in place avoids building the joined key, so nothing here
      // allocates in a noexcept function.
      if (standard.size() == prefix.size() + name.size() && standard.substr(0, prefix.size()) == prefix &&
          standard.substr(prefix.size()) == name)
        return d.text;
    }
  }
  return nullptr;
}

// Keys that fit no pattern, such as "TitleSort" or an empty one, come back unchanged.
std::string Readable(std::string_view key) {
  // Keys of a namespace ("x.custom") stand as they are; a tag with underscores or one word in
  // capitals reads as words, though a short one may be an abbreviation ("ISRC", "BPS").
  const bool capitals =
      std::none_of(key.begin(), key.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); });
  const bool underscores = key.find('_') != std::string_view::npos;
  // The length limit applies only to keys without underscores: "MOOD" stays as it is, "TEMPO"
  // becomes "Tempo", and "A_B" becomes "A b".
  const bool words = key.find('.') == std::string_view::npos && (underscores || (capitals && key.size() > 4));
  // One word in small letters ("composer") reads from a capital.
  const bool word = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return std::islower(static_cast<unsigned char>(c)) != 0;
  });
  if (word) return char(std::toupper(static_cast<unsigned char>(key[0]))) + std::string(key.substr(1));
  if (!words) return std::string(key);
  std::string text;
  for (const char c : key) {
    if (c == '_') {
      // Leading underscores add nothing and a run of them gives one space; a trailing space is
      // removed after the loop. "_DISC__ID_" thus reads "Disc id".
      if (!text.empty() && text.back() != ' ') text += ' ';
    } else {
      text += text.empty() ? char(std::toupper(static_cast<unsigned char>(c)))
                           : char(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // A key made only of underscores leaves no text, so it is returned itself.
  return text.empty() ? std::string(key) : text;
}

bool DescribesItsContainer(std::string_view key) noexcept {
  for (const char* own : {"major_brand", "minor_version", "compatible_brands", "encoder"})
    if (SameLetters(key, own)) return true;
  return false;
}

bool NamesNothing(std::string_view key, std::string_view value) noexcept {
  // Both comparisons are exact, so a vendor that is named, or a key in capitals, is not matched.
  return key == "vendor_id" && value == "[0][0][0][0]";
}

std::string FromQuickTimeGeneric(std::string_view key) {
  // Case matters here, unlike in Describe: "location" becomes
  // "com.apple.quicktime.location.ISO6709", but "LOCATION" is returned unchanged. An already
  // prefixed key matches no generic name and also passes through, so a second call changes
  // nothing.
  for (const auto& r : kRenames)
    if (key == r.generic) return std::string(ContainerProperty::QuickTimePrefix) + r.name;
  return std::string(key);
}

}  // namespace Quillmarsh::Mox::MetadataKeys
