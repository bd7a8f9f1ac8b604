#pragma once
// A handle on one node of an XML tree (rapidxml). Every handle of a tree shares its document, which
// owns the parsed text and lives as long as any handle of it. Parsing keeps only what is meant for
// this platform (see ApplyPlatformFilter). One thread at a time; no locking.

#include <map>
#include <memory>
#include <ostream>
#include <string>

#include <rapidxml.hpp>

#include "core/object/DSharable.h"

namespace Zell {

class DXml : public DSharable {
 public:
  using Document = rapidxml::xml_document<char>;
  using Node = rapidxml::xml_node<char>;

  // The platform token of resource files: elements whose "Platform" attribute lacks it are dropped
  // and attributes named "<name>-Win" replace "<name>". Templates keep this vocabulary unchanged.
  static constexpr const char* PlatformName = "Win";
  // Deeper documents are refused rather than risking the parser's recursion on hostile input.
  static constexpr int kMaxParseDepth = 512;

  // An empty document pointer gets a new empty document.
  DXml(std::shared_ptr<Document> document, Node* node);
  ~DXml() override;

  // The empty text gives a handle on a new empty document without node (to build one with
  // CreateChild); otherwise the parsed document's handle, or null when the text is malformed.
  static std::shared_ptr<DXml> Create(const std::string& text);
  // Parses the text into a fresh document (handles taken before keep their own tree) and makes this
  // handle its document node. Malformed text logs "Parse Xml Error: ..." and returns false.
  bool Parse(const std::string& text);
  std::shared_ptr<DXml> Wrap(Node* node) const;

  std::string Tag() const;
  // An element's text (its first data node, or what SetValue stored); "" for other nodes.
  std::string Value() const;
  bool IsElement() const;
  bool HasChildren() const;
  bool HasParent() const;
  std::string Attribute(const std::string& name, const std::string& defaultValue = std::string()) const;
  int AttributeAsInt(const std::string& name, int defaultValue = 0) const;
  bool HasAttribute(const std::string& name) const;
  // A negative index gives the first; false (arguments untouched) when out of range.
  bool AttributeByIndex(int index, std::string& name, std::string& value) const;
  int AttributeCount() const;
  // Positions count every node type (data, comments, declarations...). A negative index gives the first.
  std::shared_ptr<DXml> ChildByIndex(int index) const;
  // Among the children named `tag`; an empty tag counts all children.
  std::shared_ptr<DXml> ChildByTag(const std::string& tag, int index = 0) const;
  // Pre-order search starting with this node itself.
  std::shared_ptr<DXml> DescendantByTag(const std::string& tag) const;
  std::shared_ptr<DXml> DescendantByAttribute(const std::string& name, const std::string& value) const;
  std::shared_ptr<DXml> DescendantByName(const std::string& value) const;
  // Cached after the first call; the document node's parent is a handle without node.
  std::shared_ptr<DXml> Parent();
  std::shared_ptr<DXml> AncestorWithAttribute(const std::string& name);
  // Children read as a key list: a "key" element's value names the value of the next child.
  std::map<std::string, std::string> DictionaryValues() const;

  // Appends a new element to this node, or leaves it detached when this handle has no node.
  std::shared_ptr<DXml> CreateChild(const std::string& tag);
  void SetTag(const std::string& tag);
  // Appends even when the name exists; lookups still find the first one.
  void SetAttribute(const std::string& name, const std::string& value);
  bool RemoveAttribute(const std::string& name);
  // Elements only.
  void SetValue(const std::string& value);

  // The subtree as rapidxml's printer writes it with default flags (tab indentation, entities).
  std::string Print() const;
  void Print(std::ostream& stream) const;

  Node* GetNode() const { return node_; }
  const std::shared_ptr<Document>& GetDocument() const { return document_; }

 private:
  void ApplyPlatformFilter(Node* node);
  void ApplyPlatformOverrides(Node* element);
  char* CopyToPool(const std::string& text);

  std::shared_ptr<Document> document_;
  Node* node_ = nullptr;
  std::shared_ptr<DXml> parentCache_;
};

}  // namespace Zell
