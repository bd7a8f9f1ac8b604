/*
 * Keeps named byte strings in the order they were first set and hands them out as text, raw bytes
 * or a dictionary. SetProperty stores through Set, which guesses a type code when it is given 0,
 * and lookups go through Find, a linear search under mutex_. The type counts again on reading,
 * where Data values become hexadecimal text. Descriptions come from MetadataKeys and do not depend
 * on whether the key is in the set.
 */
#include "mox/props/CPropertySet.h"

#include <cstring>

#include "mox/base/RObject.h"
#include "mox/base/Utf8.h"
#include "mox/props/MetadataKeys.h"

namespace Quillmarsh::Mox {

// Only the entries are copied, under the source's lock. The new object has its own mutex and an
// empty described_, so description pointers obtained from the source stay tied to the source's
// lifetime.
CPropertySet::CPropertySet(const CPropertySet& other) {
  std::lock_guard lock(other.mutex_);
  entries_ = other.entries_;
}

namespace {

// Only text is lowered, and only its ASCII letters, so prefix must be given in small letters.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The type of a text that is a whole document: HTML (also XHTML behind an XML declaration), other XML,
// or 0 for anything else.
uint32_t DocumentType(std::string_view value) {
  const size_t start = value.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return 0;
  std::string_view text = value.substr(start);
  if (StartsWithNoCase(text, "<!doctype html") || StartsWithNoCase(text, "<html")) return PropertyType::Html;
  if (!StartsWithNoCase(text, "<?xml")) return 0;
  // Past the declaration, comments and a document type, the first element decides.
  for (size_t at = 0; (at = text.find('<', at + 1)) != std::string_view::npos;) {
    const std::string_view rest = text.substr(at);
    if (StartsWithNoCase(rest, "<!doctype html") || StartsWithNoCase(rest, "<html")) return PropertyType::Html;
    // Processing instructions and "<!" constructs are passed over: in "<?xml ...?><!DOCTYPE
    // svg><svg>" the search goes on past the document type and stops at "<svg>", which leaves Xml.
    if (!StartsWithNoCase(rest, "<?") && !StartsWithNoCase(rest, "<!")) break;
  }
  return PropertyType::Xml;
}

}  // namespace

// The order of the tests decides: a whole document under a date key is still Html or Xml, and a
// date key wins over a value made of digits.
uint32_t CPropertySet::GuessType(std::string_view key, std::string_view value) noexcept {
  if (key == "xmp") return PropertyType::Xml;
  if (const uint32_t document = DocumentType(value)) return document;
  if (key == "creation_time" || key.ends_with("creationdate")) return PropertyType::Date;
  if (value.starts_with("http://") || value.starts_with("https://")) return PropertyType::Url;
  // At most 18 characters, so that the number fits a signed 64-bit integer (18 nines are below
  // 2^63). "-12" is an Integer, while "-" alone has no digits and "+5" has a sign that is not
  // accepted, so both are Text.
  if (!value.empty() && value.size() < 19) {
    size_t i = value[0] == '-' ? 1 : 0;
    bool digits = i < value.size();
    for (; i < value.size(); ++i) digits = digits && value[i] >= '0' && value[i] <= '9';
    if (digits) return PropertyType::Integer;
  }
  return PropertyType::Text;
}

// The pointer is good only while mutex_ stays held: a later Set may move the entries or overwrite
// this one.
const CPropertySet::Entry* CPropertySet::Find(std::string_view key) const noexcept {
  for (const Entry& e : entries_)
    if (e.key == key) return &e;
  return nullptr;
}

Status CPropertySet::Set(std::string_view key, std::string_view value, uint32_t type) noexcept {
  try {
    std::lock_guard lock(mutex_);
    if (type == 0) type = GuessType(key, value);
    for (Entry& e : entries_) {
      if (e.key == key) {
        e.value.assign(value);
        // The type is replaced with the value, so a Set without a type guesses afresh and does not
        // keep the old code.
        e.type = type;
        return kOK;
      }
    }
    entries_.push_back(Entry{std::string(key), std::string(value), type});
    return kOK;
  } catch (...) {
    return kErrOutOfMemory;
  }
}

bool CPropertySet::Contains(std::string_view key) const noexcept {
  std::lock_guard lock(mutex_);
  return Find(key) != nullptr;
}

size_t CPropertySet::GetCount() const noexcept {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

CDictionary<CString, CByteArray>* CPropertySet::GetProperties() const noexcept {
  auto* d = new CDictionary<CString, CByteArray>;
  if (!d) return nullptr;
  std::lock_guard lock(mutex_);
  for (const Entry& e : entries_) {
    RObject<CString> key(new CString(e.key.data(), e.key.size()));
    RObject<CByteArray> value(new CByteArray(e.value.data(), e.value.size()));
    if (!key || !value || d->Add(key.get(), value.get()) != kOK) {
      // A failure part way gives up the whole dictionary, so callers never get a partial one.
      d->Release();
      return nullptr;
    }
  }
  return d;
}

CString* CPropertySet::GetPropertyValue(const char* key) const noexcept {
  if (!key) return nullptr;
  std::lock_guard lock(mutex_);
  const Entry* e = Find(key);
  if (!e) return nullptr;
  if (e->type == PropertyType::Data) {
    // Binary values as hexadecimal text, so that they stay valid UTF-8.
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    try {
      // The bytes must be unsigned, or those from 0x80 up would index kHex with negative numbers.
      // 0x3f gives 3 and 15, hence "3f".
      for (unsigned char c : e->value) {
        hex += kHex[c >> 4];
        hex += kHex[c & 15];
      }
    } catch (...) {
      return nullptr;
    }
    return new CString(hex.data(), hex.size());
  }
  return new CString(e->value.data(), e->value.size());
}

uint32_t CPropertySet::GetPropertyType(const char* key) const noexcept {
  if (!key) return 0;
  std::lock_guard lock(mutex_);
  const Entry* e = Find(key);
  return e ? e->type : 0;
}

const char* CPropertySet::GetPropertyDescription(const char* key) const noexcept {
  if (!key) return nullptr;
  if (const char* known = MetadataKeys::Describe(key)) return known;
  // Unknown keys describe themselves, as words where they are a tag's name; the text is kept for the
  // owner's lifetime.
  try {
    const std::string text = MetadataKeys::Readable(SanitizeUtf8(key));
    std::lock_guard lock(mutex_);
    auto it = described_.find(std::string_view(text));
    // Nodes of a std::set do not move when others are inserted, so c_str() stays valid as more
    // texts are added. Keys with the same readable text share one entry.
    if (it == described_.end()) it = described_.insert(text).first;
    return it->c_str();
  } catch (...) {
    return "";
  }
}

Status CPropertySet::GetProperty(const char* key, size_t n, void* bytes) const noexcept {
  if (!key || (!bytes && n)) return kErrInvalidArg;
  std::lock_guard lock(mutex_);
  const Entry* e = Find(key);
  if (!e) return kErrFailed;
  if (e->value.size() > n) return kErrInvalidArg;
  // An empty value may come with a null buffer and n of 0, which memcpy must not be given. Bytes
  // past the value's size are left untouched.
  if (!e->value.empty()) std::memcpy(bytes, e->value.data(), e->value.size());
  return kOK;
}

Status CPropertySet::SetProperty(const char* key, size_t n, const void* bytes) noexcept {
  if (!key || (!bytes && n)) return kErrInvalidArg;
  const std::string_view value(static_cast<const char*>(bytes), n);
  return Set(key, value, IsValidUtf8(value) ? 0 : PropertyType::Data);
}

}  // namespace Quillmarsh::Mox
