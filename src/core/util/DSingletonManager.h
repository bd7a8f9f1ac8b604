#pragma once
// Keeps the framework's process-wide objects alive until the run loop has ended, then releases them
// first registered first. User-interface thread only (the list is not guarded).

#include <memory>

namespace Zell {

class DSharable;

class DSingletonManager {
 public:
  // Appends a strong reference; registering an object twice keeps two references.
  static void Register(std::shared_ptr<DSharable> object);
  // Releases every reference in registration order and leaves the list empty (its storage is kept).
  // An object registered by a destructor during the release is released in the same run.
  static void ReleaseAll();
  static size_t Count();
};

}  // namespace Zell
