#pragma once
// The context a document carries beside its model, in its "ModelContext" property. It declares no
// properties: keys set on it through key paths become its dynamic properties. What its references
// hold is for the owning document to settle. User-interface thread only.

#include <memory>
#include <vector>

#include "core/object/DObject.h"

namespace Zell {

class DModelContext : public DObject {
 public:
  DModelContext() = default;
  // Members are released in reverse order: the second list, the first list, then the reference.
  ~DModelContext() override = default;

  std::shared_ptr<DObject>& Reference() { return reference_; }
  std::vector<std::shared_ptr<DObject>>& References() { return references_; }
  std::vector<std::shared_ptr<DObject>>& OtherReferences() { return otherReferences_; }

 private:
  std::shared_ptr<DObject> reference_;
  std::vector<std::shared_ptr<DObject>> references_;
  std::vector<std::shared_ptr<DObject>> otherReferences_;
};

}  // namespace Zell
