#pragma once
// The process's network thread: one libcurl multi handle that runs every HTTP transfer of the
// program and calls each transfer's completion exactly once on that thread. TLS peer and host
// checks stay on; redirects are followed at most DHttpSessionXp::kMaxRedirects times and only to
// https; bodies longer than the transfer's limit end the transfer with an error. When the thread
// stops (at process exit), transfers still running complete with the error text "Cancelled".
// Start may be called from any thread.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zell {

struct DHttpTransferRequest {
  std::string url;                       // an absolute, encoded http or https address
  bool post = false;                     // else GET
  int timeoutMilliseconds = 5000;        // at least 1
  std::vector<std::string> headerLines;  // "Name: value", already checked
  std::string body;                      // sent as is (POST only)
  size_t maxResponseBytes = 0;
};

class DHttpNetwork {
 public:
  using Completion = std::function<void(std::string body, int status, std::string error)>;
  // The text of a response longer than the limit.
  static std::string TooLargeText(size_t limit);

  static DHttpNetwork& Shared();

  // Queues the transfer; the completion runs later on the network thread.
  void Start(DHttpTransferRequest request, Completion completion);

  DHttpNetwork();
  ~DHttpNetwork();
  DHttpNetwork(const DHttpNetwork&) = delete;
  DHttpNetwork& operator=(const DHttpNetwork&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Zell
