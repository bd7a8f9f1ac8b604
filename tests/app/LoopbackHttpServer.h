#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the HTTP tests: one thread accepts connections on a
// free port, reads each request whole and answers it with what the test's handler returns. A
// handler may also leave the connection open and never answer. Every request is recorded.

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavrel::test {

struct HttpRequestSeen {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
  std::string body;

  // The value of the first header of that name (case-insensitive), or "" and found false.
  std::string Header(const std::string& name, bool* found = nullptr) const;
  // The position of the header among those sent, or -1.
  int HeaderIndex(const std::string& name) const;
};

struct HttpReply {
  bool answer = true;  // false: keep the connection open without a word
  std::string raw;     // the bytes written before the connection is closed

  // A complete response with a Content-Length.
  static HttpReply Make(int status, const std::string& reason, const std::string& body,
                        const std::string& extraHeaders = "");
  static HttpReply Silent() { return HttpReply{false, {}}; }
};

// The answer a test sets for its server: written by the test, read on the server's thread.
class HttpReplyHolder {
 public:
  void Set(HttpReply reply) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
  }
  HttpReply Get() {
    std::lock_guard lock(mutex_);
    return reply_;
  }

 private:
  std::mutex mutex_;
  HttpReply reply_ = HttpReply::Make(200, "OK", "");  // guarded by mutex_
};

class LoopbackHttpServer {
 public:
  using Handler = std::function<HttpReply(const HttpRequestSeen&)>;

  explicit LoopbackHttpServer(Handler handler);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port><path>"
  std::string Url(const std::string& path) const;
  std::vector<HttpRequestSeen> Requests() const;

 private:
  void Run();
  void Serve(int connection);

  Handler handler_;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = 0;
  std::vector<int> silent_;  // server thread only
  mutable std::mutex mutex_;
  std::vector<HttpRequestSeen> requests_;  // guarded by mutex_
  std::thread thread_;
};

}  // namespace tavrel::test
