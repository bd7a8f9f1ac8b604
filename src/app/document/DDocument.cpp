/*
 * Opens a document through the base class, handing back its error unchanged.
 */
#include "app/document/DDocument.h"

namespace Zell {

DError DDocument::Open(const std::string& path) {
  DError error = DDocumentXp::Open(path);
  if (error.Type() != DError::kNoError) return error;
  return Dok;
}

}  // namespace Zell
