#pragma once
// The accessor of the application object. Any thread.

#include <functional>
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

// --- posting from worker threads ---
// Hands the function to the main thread: runs it at once when called there, else queues it for the
// loop. The one way a worker thread posts: it never creates the application (that, and which thread
// is the main one, belong to start-up), so without an application the function is dropped, and once
// the application has ended the closed queue drops it.
void DPerformOnMainThread(std::function<void()> function);

}  // namespace Zell
