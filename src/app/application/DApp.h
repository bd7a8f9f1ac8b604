#pragma once
// The accessor of the application object. Any thread.

#include <memory>

namespace Zell {

class DApplication;
class DAppResources;

// The application object: created, registered with the singleton manager and initialised on the
// first call; every later call (also one made during its Init) returns the same object.
std::shared_ptr<DApplication> DApp();
// The application object once DApp() has created it, else null; never creates it.
std::shared_ptr<DApplication> DAppIfCreated();
// The application's resource registry (empty once the application has ended).
std::shared_ptr<DAppResources> DAppRes();

}  // namespace Zell
