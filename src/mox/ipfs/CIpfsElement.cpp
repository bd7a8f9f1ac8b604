#include "mox/ipfs/CIpfsElement.h"

#include <new>

#include "mox/base/Utf8.h"

namespace Quillmarsh::Mox {

namespace {

std::string Text(const char* s) { return s ? SanitizeUtf8(s) : std::string(); }

// Characters XML 1.0 cannot carry (controls but tab, line feed and carriage return, U+FFFE, U+FFFF
// and the other noncharacters) are left out; markup characters become references.
void AppendEscaped(std::string& out, const std::string& text, bool attribute) {
  for (char c : XmlCharacters(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += attribute ? "&quot;" : "\""; break;
      case '\t': out += attribute ? "&#9;" : "\t"; break;
      case '\n': out += attribute ? "&#10;" : "\n"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
}

std::string CommentText(const std::string& text) {
  std::string out;
  for (char c : XmlCharacters(text)) {
    if (c == '-' && !out.empty() && out.back() == '-') out += ' ';
    out += c;
  }
  if (!out.empty() && out.back() == '-') out += ' ';
  return out;
}

void Indent(std::string& out, int depth) { out.append(size_t(depth) * 4, ' '); }

void OpenTag(std::string& out, const std::string& name, const std::vector<std::pair<std::string, std::string>>& attrs) {
  out += '<';
  out += name;
  for (const auto& [key, value] : attrs) {
    out += ' ';
    out += key;
    out += "=\"";
    AppendEscaped(out, value, true);
    out += '"';
  }
}

}  // namespace

Status CIpfsNode::Write(CMemoryStream* stream) const noexcept {
  if (!stream) return kErrInvalidArg;
  try {
    std::string text;
    Render(text, 0);
    return stream->Write(text.data(), text.size());
  } catch (...) {
    return kErrOutOfMemory;
  }
}

CIpfsElement::CIpfsElement(uint32_t type, const char* name) noexcept : CIpfsNode(type) {
  try {
    name_ = name;
  } catch (...) {
  }
}

Status CIpfsElement::SetAttribute(const char* name, const char* value) noexcept {
  if (!name || !*name) return kErrInvalidArg;
  try {
    for (auto& [key, v] : attributes_)
      if (key == name) {
        v = Text(value);
        return kOK;
      }
    attributes_.emplace_back(name, Text(value));
    return kOK;
  } catch (...) {
    return kErrOutOfMemory;
  }
}

Status CIpfsElement::SetBody(const char* text) noexcept {
  try {
    body_ = Text(text);
    return kOK;
  } catch (...) {
    return kErrOutOfMemory;
  }
}

Status CIpfsElement::PutField(const char* name, const char* text, const char* attribute, const char* value,
                              bool replace) noexcept {
  if (!name || !*name) return kErrInvalidArg;
  try {
    Entry* target = nullptr;
    if (replace)
      for (Entry& e : entries_)
        if (e.kind == Entry::kField && e.name == name) target = &e;
    if (!target) {
      entries_.emplace_back();
      target = &entries_.back();
      target->kind = Entry::kField;
      target->name = name;
    }
    target->text = Text(text);
    target->attribute = attribute ? attribute : "";
    target->value = Text(value);
    return kOK;
  } catch (...) {
    return kErrOutOfMemory;
  }
}

Status CIpfsElement::SetField(const char* name, const char* text, const char* attribute, const char* value) noexcept {
  return PutField(name, text, attribute, value, true);
}

Status CIpfsElement::AddField(const char* name, const char* text) noexcept {
  return PutField(name, text, nullptr, nullptr, false);
}

Status CIpfsElement::AddComment(const char* text) noexcept {
  try {
    Entry e;
    e.kind = Entry::kComment;
    e.text = CommentText(Text(text));
    entries_.push_back(std::move(e));
    return kOK;
  } catch (...) {
    return kErrOutOfMemory;
  }
}

Status CIpfsElement::AppendChild(CIpfsElement* child) noexcept {
  try {
    Entry e;
    e.kind = Entry::kChild;
    e.child.SafeAcquire(child);
    entries_.push_back(std::move(e));
    return kOK;
  } catch (...) {
    return kErrOutOfMemory;
  }
}

void CIpfsElement::Render(std::string& out, int depth) const {
  Indent(out, depth);
  OpenTag(out, name_, attributes_);
  if (entries_.empty() && body_.empty()) {
    out += "/>\n";
    return;
  }
  out += '>';
  AppendEscaped(out, body_, false);
  if (entries_.empty()) {
    out += "</" + name_ + ">\n";
    return;
  }
  out += '\n';
  for (const Entry& e : entries_) {
    switch (e.kind) {
      case Entry::kComment:
        Indent(out, depth + 1);
        out += "<!--" + e.text + "-->\n";
        break;
      case Entry::kChild: e.child->Render(out, depth + 1); break;
      case Entry::kField: {
        Indent(out, depth + 1);
        std::vector<std::pair<std::string, std::string>> attrs;
        if (!e.attribute.empty()) attrs.emplace_back(e.attribute, e.value);
        OpenTag(out, e.name, attrs);
        if (e.text.empty()) {
          out += "/>\n";
        } else {
          out += '>';
          AppendEscaped(out, e.text, false);
          out += "</" + e.name + ">\n";
        }
        break;
      }
    }
  }
  Indent(out, depth);
  out += "</" + name_ + ">\n";
}

}  // namespace Quillmarsh::Mox
