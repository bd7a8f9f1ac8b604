#pragma once
// The identity of the user-interface thread. Any thread may ask.

namespace Zell {

// True when the calling thread is the main thread: the thread that made the first call of this
// function (the application's start-up). The answer for a thread never changes.
bool IsMainThread();

}  // namespace Zell
