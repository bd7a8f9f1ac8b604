#pragma once
// Where a document hands an export it has set up: the application controller, which runs the
// exports one at a time in queue order. It sits above the document, so it registers itself here.
// UI thread only.

#include <memory>

namespace Zell {
class DObject;
}

namespace Tavrel {

class IExportQueue {
 public:
  virtual ~IExportQueue() = default;

  // The session is an IExportSession; one whose set-up failed is ignored.
  virtual void QueueExportSession(std::shared_ptr<Zell::DObject> session) = 0;

  // The registered queue, held weakly; empty when none is registered or it has gone.
  static std::shared_ptr<IExportQueue> Instance();
  // Replaces the registration; an empty pointer removes it.
  static void SetInstance(std::weak_ptr<IExportQueue> instance);
};

}  // namespace Tavrel
