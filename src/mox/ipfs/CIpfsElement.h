#pragma once

#include <string>
#include <utility>
#include <vector>

#include "mox/base/RObject.h"
#include "mox/ipfs/CIpfsNode.h"

namespace Quillmarsh::Mox {

// An element of the package metadata: its attributes, an optional text body and, in the order of the
// calls that made them, its field elements, comments and child elements. Setters copy the texts (null
// counts as empty); setting a field again replaces its value in place. One thread at a time.
class CIpfsElement : public CIpfsNode {
 public:
  static constexpr uint32_t kType = FourCC("ipel");

  // A comment at this point of the element. The texts are often XML fragments left for the package's
  // author to fill in; they are kept as they are, except that "--" (which a comment cannot hold) and a
  // trailing '-' are broken up with a space.
  Status AddComment(const char* text) noexcept;
  bool IsType(uint32_t type) const noexcept override { return type == kType || CIpfsNode::IsType(type); }

 protected:
  CIpfsElement(uint32_t type, const char* name) noexcept;
  ~CIpfsElement() override = default;

  Status SetAttribute(const char* name, const char* value) noexcept;
  Status SetBody(const char* text) noexcept;
  // <name attribute="value">text</name>; without an attribute name none is written, and an empty text
  // gives an empty element.
  Status SetField(const char* name, const char* text, const char* attribute = nullptr,
                  const char* value = nullptr) noexcept;
  // As SetField, but always a new field (lists of equal elements).
  Status AddField(const char* name, const char* text) noexcept;
  // A new child element after everything added so far (+1), or null when memory runs out.
  template <class T>
  T* AddChild() noexcept {
    RObject<T> child(new T());
    if (!child || AppendChild(child.get()) != kOK) return nullptr;
    return child.Detach();
  }

  void Render(std::string& out, int depth) const override;

 private:
  struct Entry {
    enum Kind { kField, kComment, kChild } kind = kField;
    std::string name, text, attribute, value;
    RObject<CIpfsElement> child;
  };
  Status AppendChild(CIpfsElement* child) noexcept;
  Status PutField(const char* name, const char* text, const char* attribute, const char* value, bool replace) noexcept;

  std::string name_;
  std::string body_;
  std::vector<std::pair<std::string, std::string>> attributes_;
  std::vector<Entry> entries_;
};

}  // namespace Quillmarsh::Mox
