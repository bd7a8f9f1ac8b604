#pragma once
// The store-package metadata ("metadata.xml" of a film package) as a tree of library objects that
// renders itself as XML text.

#include <string>

#include "mox/base/CMemoryStream.h"

namespace Quillmarsh::Mox {

// A node of the package metadata tree.
class CIpfsNode : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("ipnd");

  // Appends the tree under this node to the stream as UTF-8 XML: no declaration (the caller adds its
  // own), no terminating zero; texts and attribute values escaped.
  Status Write(CMemoryStream* stream) const noexcept;
  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }

 protected:
  explicit CIpfsNode(uint32_t type) noexcept : CObject(type) {}
  ~CIpfsNode() override = default;
  // Appends this node's text at an indentation depth.
  virtual void Render(std::string& out, int depth) const = 0;
};

}  // namespace Quillmarsh::Mox
