#include "app/http/DHttpSession.h"

#include <charconv>
#include <utility>

#include "app/http/DHttpNetwork.h"
#include "app/workspace/DWorkspace.h"
#include "core/util/Log.h"

namespace Zell {
namespace {

// Headers the HTTP client writes itself from the request: the body's length and its framing.
bool IsFramingHeader(const std::string& name) { return name == "Content-Length" || name == "Transfer-Encoding"; }

}  // namespace

bool DHttpSession::PrepareRequest(std::string& url, std::vector<std::string>& headerLines, std::string& reason) {
  url = DWorkspace::ValidRemoteAddress(uri_());
  if (url.empty()) {
    reason = "The address is not a valid http or https address.";
    return false;
  }
  if (method_() != kPost && !body_().empty()) {
    reason = "A GET request cannot carry a body.";
    return false;
  }
  headerLines.clear();
  bool expect = false;
  for (const auto& [name, value] : headers_) {
    if (!IsValidHeader(name, value)) {
      reason = "The header \"" + name + "\" is not valid.";
      return false;
    }
    if (IsFramingHeader(name)) {
      // The length always comes from the body sent; a value that is no number is ignored too.
      if (name == "Content-Length") {
        long long length = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
        if (error != std::errc() || end == value.data()) Log("ignoring the Content-Length \"%s\"", value.c_str());
      }
      continue;
    }
    if (name == "Expect") expect = true;
    // An empty value is written "Name;", which the client sends as "Name:" (a bare "Name:" would
    // remove the header instead).
    headerLines.push_back(value.empty() ? name + ";" : name + ": " + value);
  }
  // No "100-continue" round trip unless the caller asks for one.
  if (!expect) headerLines.push_back("Expect:");
  return true;
}

bool DHttpSession::StartRequest(Completion completion) {
  DHttpTransferRequest request;
  std::string reason;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_) reason = "The request has already been started.";
  }
  if (reason.empty() && PrepareRequest(request.url, request.headerLines, reason)) {
    auto self = std::static_pointer_cast<DHttpSession>(weak_from_this().lock());
    if (!self)
      reason = "The session is not owned by a shared pointer.";
    else {
      request.post = method_() == kPost;
      request.timeoutMilliseconds = TimeLimitMilliseconds(timeout_());
      request.body = body_();  // UTF-8, sent as bytes
      request.maxResponseBytes = kMaxResponseBytes;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        completion_ = std::move(completion);
        state_ = std::make_shared<DHttpSession_RequestState>();
        state_->mSession = self;
      }
      DHttpNetwork::Shared().Start(std::move(request), [self](std::string body, int status, std::string error) {
        self->Response(std::move(body), status, std::move(error));
      });
      return true;
    }
  }
  Log("HTTP request to %s not sent: %s", uri_().c_str(), reason.c_str());
  if (completion) completion(std::string(), 0, reason);
  return false;
}

void DHttpSession::Response(std::string body, int status, std::string error) {
  Completion completion;
  std::shared_ptr<DHttpSession_RequestState> state;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    completion = std::move(completion_);
    completion_ = nullptr;
    state = std::move(state_);
  }
  if (completion) completion(std::move(body), status, std::move(error));
  // The state (and with it, perhaps, the last owner of this session) goes last.
  if (state) state->mSession.reset();
}

}  // namespace Zell
