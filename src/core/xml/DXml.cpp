#include "core/xml/DXml.h"

#include <cstring>
#include <iterator>
#include <string_view>

#include <rapidxml_print.hpp>

#include "core/util/Log.h"
#include "core/values/Convert.h"

namespace Zell {
namespace {

// The parsed text must outlive the document's nodes, which point into it.
struct ParsedDocument {
  DXml::Document document;
  std::string text;
};

bool StartsWith(std::string_view text, size_t pos, std::string_view prefix) {
  return text.substr(pos, prefix.size()) == prefix;
}

size_t SkipPast(std::string_view text, size_t pos, std::string_view end) {
  const size_t found = text.find(end, pos);
  return found == std::string_view::npos ? text.size() : found + end.size();
}

// An upper bound of the element nesting of the text, found without recursion.
int NestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    if (StartsWith(text, i, "<!--")) {
      i = SkipPast(text, i + 4, "-->");
    } else if (StartsWith(text, i, "<![CDATA[")) {
      i = SkipPast(text, i + 9, "]]>");
    } else if (StartsWith(text, i, "<?")) {
      i = SkipPast(text, i + 2, "?>");
    } else if (StartsWith(text, i, "<!")) {
      i = SkipPast(text, i + 2, ">");
    } else if (StartsWith(text, i, "</")) {
      --depth;
      i = SkipPast(text, i + 2, ">");
    } else {
      size_t j = i + 1;
      char quote = 0;
      while (j < text.size() && (quote != 0 || text[j] != '>')) {
        if (quote != 0 && text[j] == quote)
          quote = 0;
        else if (quote == 0 && (text[j] == '"' || text[j] == '\''))
          quote = text[j];
        ++j;
      }
      if (j >= text.size() || text[j - 1] != '/') deepest = std::max(deepest, ++depth);
      i = j + 1;
    }
  }
  return deepest;
}

bool NameIs(const rapidxml::xml_base<char>* item, std::string_view name) {
  return std::string_view(item->name(), item->name_size()) == name;
}

// "<name>-Win": at least five characters, "-" fourth from the end, "Win" last.
bool IsPlatformOverride(std::string_view name) {
  const std::string_view token(DXml::PlatformName);
  return name.size() >= token.size() + 2 && name.substr(name.size() - token.size()) == token &&
         name[name.size() - token.size() - 1] == '-';
}

}  // namespace

DXml::DXml(std::shared_ptr<Document> document, Node* node)
    : document_(document ? std::move(document) : std::make_shared<Document>()), node_(node) {}

DXml::~DXml() = default;

std::shared_ptr<DXml> DXml::Create(const std::string& text) {
  auto xml = std::make_shared<DXml>(nullptr, nullptr);
  xml->Init();
  if (text.empty()) return xml;
  if (!xml->Parse(text)) return nullptr;
  return xml;
}

bool DXml::Parse(const std::string& text) {
  if (NestingDepth(text) > kMaxParseDepth) {
    Log("Parse Xml Error: %s\n", "elements nested too deeply");
    return false;
  }
  auto parsed = std::make_shared<ParsedDocument>();
  parsed->text = text;
  try {
    parsed->document.parse<rapidxml::parse_full>(parsed->text.data());
  } catch (const rapidxml::parse_error& error) {
    Log("Parse Xml Error: %s\n", error.what());
    return false;
  }
  // A fresh document for every parse: handles of the previous tree keep that tree alive.
  document_ = std::shared_ptr<Document>(parsed, &parsed->document);
  node_ = document_.get();
  parentCache_.reset();
  ApplyPlatformFilter(node_);
  return true;
}

std::shared_ptr<DXml> DXml::Wrap(Node* node) const {
  auto xml = std::make_shared<DXml>(document_, node);
  xml->Init();
  return xml;
}

void DXml::ApplyPlatformFilter(Node* node) {
  if (!document_ || node == nullptr) return;
  // Removing a child never changes what its siblings keep, so the walk simply goes on with the next
  // sibling; it stays linear in the number of nodes.
  Node* child = node->first_node();
  while (child != nullptr) {
    Node* next = child->next_sibling();
    bool dropped = false;
    for (auto* attribute = child->first_attribute(); attribute; attribute = attribute->next_attribute()) {
      if (NameIs(attribute, "Platform") &&
          std::string_view(attribute->value(), attribute->value_size()).find(PlatformName) == std::string_view::npos) {
        dropped = true;
        break;
      }
    }
    if (dropped) {
      node->remove_node(child);
    } else {
      ApplyPlatformOverrides(child);
      ApplyPlatformFilter(child);
    }
    child = next;
  }
}

// Renames every "<name>-Win" attribute to "<name>", removing the plain attributes of that name, so
// that the platform's value is the only one left for both Attribute and deserialisation.
void DXml::ApplyPlatformOverrides(Node* element) {
  const size_t tokenLength = std::strlen(PlatformName) + 1;
  for (auto* attribute = element->first_attribute(); attribute; attribute = attribute->next_attribute()) {
    const std::string_view name(attribute->name(), attribute->name_size());
    if (!IsPlatformOverride(name)) continue;
    const std::string plain(name.substr(0, name.size() - tokenLength));
    for (auto* other = element->first_attribute(); other;) {
      auto* following = other->next_attribute();
      if (other != attribute && NameIs(other, plain)) element->remove_attribute(other);
      other = following;
    }
    attribute->name(CopyToPool(plain), plain.size());
  }
}

char* DXml::CopyToPool(const std::string& text) { return document_->allocate_string(text.c_str(), text.size() + 1); }

std::string DXml::Tag() const {
  if (node_ == nullptr) return std::string();
  return std::string(node_->name(), node_->name_size());
}

std::string DXml::Value() const {
  if (node_ == nullptr || node_->type() != rapidxml::node_element) return std::string();
  return std::string(node_->value(), node_->value_size());
}

bool DXml::IsElement() const { return node_ != nullptr && node_->type() == rapidxml::node_element; }

bool DXml::HasChildren() const { return node_ != nullptr && node_->first_node() != nullptr; }

bool DXml::HasParent() const { return node_ != nullptr && node_->parent() != nullptr; }

std::string DXml::Attribute(const std::string& name, const std::string& defaultValue) const {
  if (node_ == nullptr) return defaultValue;
  for (auto* attribute = node_->first_attribute(); attribute; attribute = attribute->next_attribute()) {
    if (NameIs(attribute, name)) return std::string(attribute->value(), attribute->value_size());
  }
  return defaultValue;
}

int DXml::AttributeAsInt(const std::string& name, int defaultValue) const {
  if (name.empty()) return defaultValue;
  const std::string text = Attribute(name);
  int value = 0;
  if (text.empty() || !types::detail::ReadInt32(text, value)) return defaultValue;
  return value;
}

bool DXml::HasAttribute(const std::string& name) const {
  if (node_ == nullptr) return false;
  for (auto* attribute = node_->first_attribute(); attribute; attribute = attribute->next_attribute()) {
    if (NameIs(attribute, name)) return true;
  }
  return false;
}

bool DXml::AttributeByIndex(int index, std::string& name, std::string& value) const {
  if (node_ == nullptr) return false;
  auto* attribute = node_->first_attribute();
  for (int i = 0; attribute && i < index; ++i) attribute = attribute->next_attribute();
  if (attribute == nullptr) return false;
  name.assign(attribute->name(), attribute->name_size());
  value.assign(attribute->value(), attribute->value_size());
  return true;
}

int DXml::AttributeCount() const {
  int count = 0;
  if (node_ == nullptr) return count;
  for (auto* attribute = node_->first_attribute(); attribute; attribute = attribute->next_attribute()) ++count;
  return count;
}

std::shared_ptr<DXml> DXml::ChildByIndex(int index) const { return ChildByTag(std::string(), index); }

std::shared_ptr<DXml> DXml::ChildByTag(const std::string& tag, int index) const {
  if (node_ == nullptr) return nullptr;
  for (Node* child = node_->first_node(); child; child = child->next_sibling()) {
    if (!tag.empty() && !NameIs(child, tag)) continue;
    if (index-- <= 0) return Wrap(child);
  }
  return nullptr;
}

namespace {

// Pre-order walk of the subtree of `start` (itself first) without recursion.
template <typename Match>
DXml::Node* FindInSubtree(DXml::Node* start, Match match) {
  DXml::Node* node = start;
  while (node != nullptr) {
    if (match(node)) return node;
    if (node->first_node() != nullptr) {
      node = node->first_node();
      continue;
    }
    while (node != start && node->next_sibling() == nullptr) node = node->parent();
    if (node == start) return nullptr;
    node = node->next_sibling();
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<DXml> DXml::DescendantByTag(const std::string& tag) const {
  if (node_ == nullptr) return nullptr;
  Node* found = FindInSubtree(node_, [&tag](Node* node) { return NameIs(node, tag); });
  return found ? Wrap(found) : nullptr;
}

std::shared_ptr<DXml> DXml::DescendantByAttribute(const std::string& name, const std::string& value) const {
  if (node_ == nullptr) return nullptr;
  Node* found = FindInSubtree(node_, [&](Node* node) {
    for (auto* attribute = node->first_attribute(); attribute; attribute = attribute->next_attribute()) {
      if (NameIs(attribute, name)) return std::string_view(attribute->value(), attribute->value_size()) == value;
    }
    return false;
  });
  return found ? Wrap(found) : nullptr;
}

std::shared_ptr<DXml> DXml::DescendantByName(const std::string& value) const {
  return DescendantByAttribute("Name", value);
}

std::shared_ptr<DXml> DXml::Parent() {
  if (node_ == nullptr) return nullptr;
  if (!parentCache_) parentCache_ = Wrap(node_->parent());
  return parentCache_;
}

std::shared_ptr<DXml> DXml::AncestorWithAttribute(const std::string& name) {
  for (auto ancestor = Parent(); ancestor; ancestor = ancestor->Parent()) {
    if (ancestor->HasAttribute(name)) return ancestor;
  }
  return nullptr;
}

std::map<std::string, std::string> DXml::DictionaryValues() const {
  std::map<std::string, std::string> values;
  for (int i = 0;;) {
    auto child = ChildByIndex(i);
    if (!child) return values;
    if (child->Tag() != "key") {
      ++i;
      continue;
    }
    auto next = ChildByIndex(i + 1);
    if (next && next->Tag() != "key") values[child->Value()] = next->Value();
    i += 2;
  }
}

std::shared_ptr<DXml> DXml::CreateChild(const std::string& tag) {
  Node* child = document_->allocate_node(rapidxml::node_element);
  child->name(CopyToPool(tag), tag.size());
  if (node_ != nullptr) node_->append_node(child);
  return Wrap(child);
}

void DXml::SetTag(const std::string& tag) {
  if (node_ != nullptr) node_->name(CopyToPool(tag), tag.size());
}

void DXml::SetAttribute(const std::string& name, const std::string& value) {
  if (node_ == nullptr) return;
  node_->append_attribute(
      document_->allocate_attribute(CopyToPool(name), CopyToPool(value), name.size(), value.size()));
}

bool DXml::RemoveAttribute(const std::string& name) {
  if (node_ == nullptr) return false;
  for (auto* attribute = node_->first_attribute(); attribute; attribute = attribute->next_attribute()) {
    if (NameIs(attribute, name)) {
      node_->remove_attribute(attribute);
      return true;
    }
  }
  return false;
}

void DXml::SetValue(const std::string& value) {
  if (node_ != nullptr && node_->type() == rapidxml::node_element) node_->value(CopyToPool(value), value.size());
}

std::string DXml::Print() const {
  std::string text;
  if (node_ != nullptr) rapidxml::print(std::back_inserter(text), *node_);
  return text;
}

void DXml::Print(std::ostream& stream) const { stream << Print(); }

}  // namespace Zell
