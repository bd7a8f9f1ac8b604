#pragma once
// The two common forms of an HTTP request: deliver the answer on the UI thread, or wait for it.
// Method 1 is POST, anything else GET. The callback runs exactly once, with (body, status, "") for
// an answer of the server, or ("", 0, error text) and ("", 408, "Timeout") when none came in time.

#include <functional>
#include <string>

namespace Zell {

using HttpCallback = std::function<void(std::string body, int status, std::string error)>;
// Hands a function to the thread that must run the callback.
using HttpPoster = std::function<void(std::function<void()>)>;

// Returns at once; the callback runs later on the UI thread (through the application's
// AsyncInvokeFunction). Called on the UI thread.
void SendHttpRequestAsync(const std::string& address, double timeout, int method, HttpCallback callback);
// The same, with the callback handed to post instead of the application.
void SendHttpRequestAsync(const std::string& address, double timeout, int method, HttpCallback callback,
                          HttpPoster post);

// Blocks until the answer, or for the time limit and 100 ms more, then runs the callback on the
// calling thread. A late answer is dropped. Never call it on the network thread.
void SendHttpRequest(const std::string& address, double timeout, int method, HttpCallback callback);

}  // namespace Zell
