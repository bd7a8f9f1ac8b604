#pragma once
// The base of the media-model objects: a DObject with a type name per model class.

#include <string>

#include "core/object/DObject.h"

namespace Zell {

class DModelObject : public DObject {
 public:
  DModelObject() = default;
  // The model's type name, built once per class and kept for the life of the process.
  virtual const std::string& ModelTypeName() const = 0;
};

}  // namespace Zell
