#pragma once
// An HTTP request sent over the program's network thread (DHttpNetwork). While the request runs,
// its state keeps the session alive, so a caller may drop its own pointer. The completion runs on
// the network thread; SendHttpRequestAsync hands results to the UI thread. StartRequest on the
// caller's thread; Response on the network thread.

#include <memory>
#include <mutex>
#include <string>

#include "app/http/DHttpSessionXp.h"

namespace Zell {

class DHttpSession;

// What a started request holds: the session, kept alive until the request ends.
struct DHttpSession_RequestState {
  std::shared_ptr<DHttpSession> mSession;
};

class DHttpSession : public DHttpSessionXp {
 public:
  bool StartRequest(Completion completion) override;
  // Calls the completion function with the three values, then releases the request state.
  void Response(std::string body, int status, std::string error);

  // The header lines the request sends, in order; false (and the reason) when the address, the
  // method and body, or a header is refused.
  bool PrepareRequest(std::string& url, std::vector<std::string>& headerLines, std::string& reason);

 private:
  std::mutex mutex_;
  Completion completion_;                             // guarded by mutex_
  std::shared_ptr<DHttpSession_RequestState> state_;  // guarded by mutex_
};

}  // namespace Zell
