#pragma once
// The registry of background drawings by name: each kind of drawing is a class whose creator is
// registered under a name, and views ask for a new drawing of the name they show. Reached through
// DDrawings(). UI thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/object/DObject.h"
#include "views/drawings/DDrawing.h"

namespace Zell {

class DDrawingFactory : public DObject {
 public:
  using Creator = std::function<std::shared_ptr<DDrawing>()>;

  DDrawingFactory();
  ~DDrawingFactory() override;

  // Stores the creator under the name, replacing one stored before.
  void Register(const std::string& name, Creator creator);
  // A new drawing of the name; none for a name never registered (nothing is logged).
  std::shared_ptr<DDrawing> Create(const std::string& name);

 private:
  std::map<std::string, Creator> creators_;
};

// The process-wide registry: made and registered with the singleton manager on the first call;
// none once the singletons have been released at shutdown.
std::shared_ptr<DDrawingFactory> DDrawings();

}  // namespace Zell
