/*
 * Wraps a rapidxml tree in light handles, each holding a shared document and a pointer to one
 * node. Parse measures the nesting first, parses a private copy of the text, then filters the tree
 * for the platform, so readers see only the elements and attributes meant for it. Wrap makes the
 * handles that the lookups return, and any one of them keeps the whole tree alive. Names and
 * values written later are copied into the document's memory pool, because rapidxml stores
 * pointers and not strings. A handle may have no node; the readers then answer with empty, false,
 * null or default results.
 */
#include "core/xml/DXml.h"

#include <algorithm>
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

using CharacterClasses = rapidxml::internal::lookup_tables<0>;

// The cast matters in these three functions: a plain char may be negative for bytes from 0x80 up
// and would index before the table.
bool IsWhitespace(char c) { return CharacterClasses::lookup_whitespace[static_cast<unsigned char>(c)] != 0; }
bool IsElementNameCharacter(char c) { return CharacterClasses::lookup_node_name[static_cast<unsigned char>(c)] != 0; }
bool IsAttributeNameCharacter(char c) {
  return CharacterClasses::lookup_attribute_name[static_cast<unsigned char>(c)] != 0;
}

struct Nesting {
  // The greatest number of elements open at once; self-closing elements do not count.
  int deepest = 0;
  bool documentType = false;
};

// Reads the text as the parser does, without recursion, to find how deep its recursion would go: its
// own character classes, the same ends of comments, CDATA, instructions and "<!" items, quoted values
// only where an attribute value starts (in the XML declaration too, which it reads anywhere), and a
// stop wherever it would stop with an error. A document type declaration ends the reading: no text
// the program reads has one, and its internal subset is where a reading of its own would hide tags.
class NestingScan {
 public:
  // The parser works on zero-terminated text, so whatever follows a zero byte is left out here
  // too.
  explicit NestingScan(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

  // Jumps from one "<" to the next and ignores the text between. For <a><b/><c></c></a> the depth
  // goes 1, stays 1 at b, 2 at c, then back to 0, and deepest is 2. An early stop returns what was
  // measured so far.
  Nesting Run() {
    Nesting nesting;
    int depth = 0;
    while ((i_ = text_.find('<', i_)) != std::string_view::npos) {
      ++i_;
      const char kind = At(i_);
      if (kind == '/') {
        // A closing tag outside every element is an error to the parser.
        if (depth == 0 || !SkipPast(">")) break;
        // The name in the closing tag is not compared here; parse_full makes the parser check it.
        --depth;
      } else if (kind == '?') {
        if (!SkipInstruction()) break;
      } else if (kind == '!') {
        // "!DOCTYPE" is eight characters long and starts at i_, so i_ + 8 is the character after
        // it.
        if (Follows("!DOCTYPE") && IsWhitespace(At(i_ + 8))) {
          nesting.documentType = true;
          break;
        }
        if (!SkipMarkup()) break;
      } else {
        const size_t name = i_;
        while (IsElementNameCharacter(At(i_))) ++i_;
        // No name after "<", as in "<>" or "< a", ends the scan.
        if (i_ == name) break;
        SkipWhitespace();
        if (!SkipAttributes()) break;
        if (At(i_) == '>') {
          ++i_;
          // Only an opening tag raises the depth; the self-closing branch below steps over its two
          // characters and leaves it alone.
          nesting.deepest = std::max(nesting.deepest, ++depth);
        } else if (At(i_) == '/' && At(i_ + 1) == '>') {
          i_ += 2;
        } else {
          break;
        }
      }
    }
    return nesting;
  }

 private:
  // Gives a zero byte past the end, which belongs to none of the character classes, so the
  // skipping loops stop there without bounds checks of their own.
  char At(size_t pos) const { return pos < text_.size() ? text_[pos] : '\0'; }
  bool Follows(std::string_view prefix) const { return text_.substr(i_, prefix.size()) == prefix; }
  void SkipWhitespace() {
    while (IsWhitespace(At(i_))) ++i_;
  }
  // Moves to just after the next occurrence of `end`; when there is none, the position stays where
  // it was.
  bool SkipPast(std::string_view end) {
    const size_t found = text_.find(end, i_);
    if (found == std::string_view::npos) return false;
    i_ = found + end.size();
    return true;
  }

  // After "<?": the XML declaration, whose attributes may quote "?>", or an instruction.
  bool SkipInstruction() {
    ++i_;
    // Accepts the letter in either case: for 'x' the second comparison is with 'X'.
    const auto is = [this](size_t pos, char lower) { return At(pos) == lower || At(pos) == lower - 'a' + 'A'; };
    if (is(i_, 'x') && is(i_ + 1, 'm') && is(i_ + 2, 'l') && IsWhitespace(At(i_ + 3))) {
      // Passes the three letters and the whitespace character that was just tested.
      i_ += 4;
      SkipWhitespace();
      if (!SkipAttributes() || !Follows("?>")) return false;
      i_ += 2;
      return true;
    }
    return SkipPast("?>");
  }

  // After "<": a comment, CDATA, or any other "<!" item, which ends at its first ">".
  bool SkipMarkup() {
    if (Follows("!--")) {
      // The opening dashes are passed first so that they cannot also serve as the closing ones:
      // "<!-->" is still an open comment.
      i_ += 3;
      return SkipPast("-->");
    }
    if (Follows("![CDATA[")) {
      // Eight characters, the length of "![CDATA[". Tags inside the section are text and must not
      // count as nesting.
      i_ += 8;
      return SkipPast("]]>");
    }
    ++i_;
    return SkipPast(">");
  }

  // Returns true when no further attribute name follows, even if there were no attributes at all;
  // the caller then checks how the tag ends.
  bool SkipAttributes() {
    while (IsAttributeNameCharacter(At(i_))) {
      while (IsAttributeNameCharacter(At(i_))) ++i_;
      SkipWhitespace();
      if (At(i_) != '=') return false;
      ++i_;
      SkipWhitespace();
      const char quote = At(i_);
      if (quote != '\'' && quote != '"') return false;
      // Searching for the same quote character carries the scan over any ">" or "<" inside the
      // value, which would otherwise look like the end of this tag or the start of another.
      const size_t end = text_.find(quote, i_ + 1);
      if (end == std::string_view::npos) return false;
      i_ = end + 1;
      SkipWhitespace();
    }
    return true;
  }

  std::string_view text_;
  size_t i_ = 0;
};

bool NameIs(const rapidxml::xml_base<char>* item, std::string_view name) {
  return std::string_view(item->name(), item->name_size()) == name;
}

// "<name>-Win": at least five characters, "-" fourth from the end, "Win" last.
bool IsPlatformOverride(std::string_view name) {
  // The name must have at least one character before the dash: "x-Win" qualifies and "-Win" does
  // not, so the renaming never produces an empty name.
  const std::string_view token(DXml::PlatformName);
  return name.size() >= token.size() + 2 && name.substr(name.size() - token.size()) == token &&
         name[name.size() - token.size() - 1] == '-';
}

}  // namespace

// Without a document the handle gets an empty one of its own, so that CreateChild has a pool to
// allocate from even when there is no node.
DXml::DXml(std::shared_ptr<Document> document, Node* node)
    : document_(document ? std::move(document) : std::make_shared<Document>()), node_(node) {}

DXml::~DXml() = default;

std::shared_ptr<DXml> DXml::Create(const std::string& text) {
  auto xml = std::make_shared<DXml>(nullptr, nullptr);
  xml->Init();
  // Empty text is not an error: the result is a handle without a node, whereas text that cannot be
  // parsed gives null.
  if (text.empty()) return xml;
  if (!xml->Parse(text)) return nullptr;
  return xml;
}

// Works on a separate ParsedDocument and assigns the members only after success, so a failed parse
// leaves this handle on its former tree.
bool DXml::Parse(const std::string& text) {
  // Has to come before the parser, which recurses for nested elements and could exhaust the stack
  // before reporting anything.
  const Nesting nesting = NestingScan(text).Run();
  if (nesting.documentType) {
    Log("Parse Xml Error: %s\n", "document type declarations are not read");
    return false;
  }
  if (nesting.deepest > kMaxParseDepth) {
    Log("Parse Xml Error: %s\n", "elements nested too deeply");
    return false;
  }
  auto parsed = std::make_shared<ParsedDocument>();
  // A copy is needed because the parser modifies its buffer in place and the nodes go on pointing
  // into it.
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
  // The cached handle belongs to the previous tree.
  parentCache_.reset();
  ApplyPlatformFilter(node_);
  return true;
}

// Each call makes a new handle, so two handles for the same node are different objects with
// separate parent caches; compare nodes, not handles.
std::shared_ptr<DXml> DXml::Wrap(Node* node) const {
  auto xml = std::make_shared<DXml>(document_, node);
  xml->Init();
  return xml;
}

// Goes one call deeper for each element level; in a parsed tree the limit checked in Parse bounds
// that.
void DXml::ApplyPlatformFilter(Node* node) {
  if (!document_ || node == nullptr) return;
  // Removing a child never changes what its siblings keep, so the walk simply goes on with the next
  // sibling; it stays linear in the number of nodes.
  Node* child = node->first_node();
  while (child != nullptr) {
    // Fetched before a possible removal: a node taken out of the tree has no parent, and rapidxml
    // then reports no next sibling, which would end the walk early.
    Node* next = child->next_sibling();
    bool dropped = false;
    for (auto* attribute = child->first_attribute(); attribute; attribute = attribute->next_attribute()) {
      // A substring test: with the token "Win", the value "Mac,Win" keeps the element, while "Mac"
      // or an empty value drops it with its whole subtree. Elements without this attribute stay.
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
  // The token and its dash: four characters for "Win", so "Width-Win" becomes "Width".
  const size_t tokenLength = std::strlen(PlatformName) + 1;
  for (auto* attribute = element->first_attribute(); attribute; attribute = attribute->next_attribute()) {
    const std::string_view name(attribute->name(), attribute->name_size());
    if (!IsPlatformOverride(name)) continue;
    const std::string plain(name.substr(0, name.size() - tokenLength));
    // With Width="10" and Width-Win="20", the first is removed here and the second renamed below,
    // leaving Width="20". If an override occurs twice, the later one removes the renamed earlier
    // one and wins.
    for (auto* other = element->first_attribute(); other;) {
      // Read before the removal, since a detached attribute no longer leads to the next one.
      auto* following = other->next_attribute();
      if (other != attribute && NameIs(other, plain)) element->remove_attribute(other);
      other = following;
    }
    attribute->name(CopyToPool(plain), plain.size());
  }
}

// The extra byte copies the terminator too. The copy lives as long as the document's pool;
// replacing a name or value later does not give its memory back.
char* DXml::CopyToPool(const std::string& text) { return document_->allocate_string(text.c_str(), text.size() + 1); }

std::string DXml::Tag() const {
  if (node_ == nullptr) return std::string();
  return std::string(node_->name(), node_->name_size());
}

std::string DXml::Value() const {
  // A document, comment or text node gives the empty text, even where the node itself has a value.
  if (node_ == nullptr || node_->type() != rapidxml::node_element) return std::string();
  return std::string(node_->value(), node_->value_size());
}

bool DXml::IsElement() const { return node_ != nullptr && node_->type() == rapidxml::node_element; }

// Text counts: the parser makes a data node for it, so <a>x</a> has a child.
bool DXml::HasChildren() const { return node_ != nullptr && node_->first_node() != nullptr; }

bool DXml::HasParent() const { return node_ != nullptr && node_->parent() != nullptr; }

std::string DXml::Attribute(const std::string& name, const std::string& defaultValue) const {
  if (node_ == nullptr) return defaultValue;
  for (auto* attribute = node_->first_attribute(); attribute; attribute = attribute->next_attribute()) {
    // An attribute that is present but empty returns the empty text, not the default.
    if (NameIs(attribute, name)) return std::string(attribute->value(), attribute->value_size());
  }
  return defaultValue;
}

int DXml::AttributeAsInt(const std::string& name, int defaultValue) const {
  if (name.empty()) return defaultValue;
  const std::string text = Attribute(name);
  int value = 0;
  // A missing attribute, an empty one and one that does not read as an integer all end in the
  // default.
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
  // A negative index acts like 0. Each call walks from the first attribute, so a loop over all
  // indexes takes quadratic time.
  for (int i = 0; attribute && i < index; ++i) attribute = attribute->next_attribute();
  // On failure the caller's name and value are left untouched.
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

// The empty tag matches every child node, so text and comment nodes take up positions as well as
// elements.
std::shared_ptr<DXml> DXml::ChildByIndex(int index) const { return ChildByTag(std::string(), index); }

std::shared_ptr<DXml> DXml::ChildByTag(const std::string& tag, int index) const {
  if (node_ == nullptr) return nullptr;
  for (Node* child = node_->first_node(); child; child = child->next_sibling()) {
    if (!tag.empty() && !NameIs(child, tag)) continue;
    // Only matching children count down: index 1 passes over the first match and returns the
    // second. Zero or less returns the first.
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
    // Goes down first; only a node without children moves on to a sibling, climbing until some
    // ancestor has one.
    if (node->first_node() != nullptr) {
      node = node->first_node();
      continue;
    }
    while (node != start && node->next_sibling() == nullptr) node = node->parent();
    // Back at the start, the whole subtree has been seen. Going on would leave it for the siblings
    // of `start`.
    if (node == start) return nullptr;
    node = node->next_sibling();
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<DXml> DXml::DescendantByTag(const std::string& tag) const {
  if (node_ == nullptr) return nullptr;
  // The walk begins with this handle's own node, so the result may be that node itself.
  Node* found = FindInSubtree(node_, [&tag](Node* node) { return NameIs(node, tag); });
  return found ? Wrap(found) : nullptr;
}

std::shared_ptr<DXml> DXml::DescendantByAttribute(const std::string& name, const std::string& value) const {
  if (node_ == nullptr) return nullptr;
  Node* found = FindInSubtree(node_, [&](Node* node) {
    for (auto* attribute = node->first_attribute(); attribute; attribute = attribute->next_attribute()) {
      // The first attribute of that name decides for the node; a later duplicate is not consulted.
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
  // Above the topmost node this caches a handle without a node, not null. That handle's own Parent
  // returns null, which is what ends a climb.
  if (!parentCache_) parentCache_ = Wrap(node_->parent());
  return parentCache_;
}

std::shared_ptr<DXml> DXml::AncestorWithAttribute(const std::string& name) {
  // Starts at the parent, so an attribute on this element itself is not considered. The nodeless
  // handle at the top has no attributes and ends the loop.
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
    // For a "key" child with the value A followed by an element with the value 1, the map gets A =
    // 1. A key that is the last child adds nothing, and a repeated key keeps its last value.
    if (next && next->Tag() != "key") values[child->Value()] = next->Value();
    i += 2;
  }
}

std::shared_ptr<DXml> DXml::CreateChild(const std::string& tag) {
  Node* child = document_->allocate_node(rapidxml::node_element);
  child->name(CopyToPool(tag), tag.size());
  // Without a node of its own the handle attaches the child to nothing; the returned handle still
  // keeps it alive through the shared document.
  if (node_ != nullptr) node_->append_node(child);
  return Wrap(child);
}

void DXml::SetTag(const std::string& tag) {
  if (node_ != nullptr) node_->name(CopyToPool(tag), tag.size());
}

void DXml::SetAttribute(const std::string& name, const std::string& value) {
  if (node_ == nullptr) return;
  // Both texts go into the pool because the attribute stores only pointers, and the caller's
  // strings may be gone before the tree is.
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
  // Only elements take a value, matching what Value reads back.
  if (node_ != nullptr && node_->type() == rapidxml::node_element) node_->value(CopyToPool(value), value.size());
}

std::string DXml::Print() const {
  std::string text;
  // Prints this node with its subtree; on a document node that means all of its top-level nodes. A
  // handle without a node gives the empty text.
  if (node_ != nullptr) rapidxml::print(std::back_inserter(text), *node_);
  return text;
}

void DXml::Print(std::ostream& stream) const { stream << Print(); }

}  // namespace Zell
