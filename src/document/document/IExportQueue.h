#pragma once
// Where a document hands an export it has set up: the application controller, which runs the
// exports one at a time in queue order. It sits above the document, so it registers itself here.
// UI thread only.

#include <memory>

#include "core/util/DWeakRegistration.h"

namespace Zell {
class DObject;
}

namespace Tavrel {

class IExportQueue : public Zell::DWeakRegistration<IExportQueue> {
 public:
  virtual ~IExportQueue() = default;

  // The session is an IExportSession; one whose set-up failed is ignored.
  virtual void QueueExportSession(std::shared_ptr<Zell::DObject> session) = 0;
};

}  // namespace Tavrel
