#include "app/http/SendHttpRequest.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/http/DHttpSession.h"
#include "core/object/DAssert.h"
#include "core/object/DCreate.h"

namespace Zell {
namespace {

std::shared_ptr<DHttpSession> CreateSession(const std::string& address, double timeout, int method) {
  auto session = DCreate<DHttpSession>();
  session->uri_.Set(address);
  session->timeout_.Set(timeout);
  session->method_.Set(method);
  return session;
}

// Where the blocking form's answer lands. Shared with the completion, so that an answer arriving
// after the wait has given up writes into storage that still exists.
struct SyncAnswer {
  std::mutex mutex;
  std::condition_variable arrived;
  bool done = false;  // guarded by mutex
  std::string body;   // guarded by mutex
  int status = 0;     // guarded by mutex
  std::string error;  // guarded by mutex
};

}  // namespace

void SendHttpRequestAsync(const std::string& address, double timeout, int method, HttpCallback callback,
                          HttpPoster post) {
  auto session = CreateSession(address, timeout, method);
  session->StartRequest(
      [callback = std::move(callback), post = std::move(post)](std::string body, int status, std::string error) {
        if (!post) return;
        post([callback, body = std::move(body), status, error = std::move(error)] {
          if (callback) callback(body, status, error);
        });
      });
}

void SendHttpRequestAsync(const std::string& address, double timeout, int method, HttpCallback callback) {
  // Held weakly: an answer after the application has gone is dropped.
  std::weak_ptr<DApplication> application = DApp();
  SendHttpRequestAsync(address, timeout, method, std::move(callback), [application](std::function<void()> function) {
    if (const std::shared_ptr<DApplication> app = application.lock()) app->AsyncInvokeFunction(std::move(function));
  });
}

void SendHttpRequest(const std::string& address, double timeout, int method, HttpCallback callback) {
  auto session = CreateSession(address, timeout, method);
  auto answer = std::make_shared<SyncAnswer>();
  session->StartRequest([answer](std::string body, int status, std::string error) {
    std::lock_guard<std::mutex> lock(answer->mutex);
    if (answer->done) return;
    answer->done = true;
    answer->body = std::move(body);
    answer->status = status;
    answer->error = std::move(error);
    answer->arrived.notify_all();
  });
  std::unique_lock<std::mutex> lock(answer->mutex);
  const bool done = answer->arrived.wait_for(lock, std::chrono::milliseconds(DHttpSessionXp::WaitMilliseconds(timeout)),
                                             [&] { return answer->done; });
  if (!done) {
    // Whatever comes later is dropped by the completion above.
    answer->done = true;
    DBreak();
    if (callback) callback(std::string(), 408, "Timeout");
    return;
  }
  if (callback) callback(answer->body, answer->status, answer->error);
}

}  // namespace Zell
