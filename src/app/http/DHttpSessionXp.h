#pragma once
// The portable half of an HTTP request: address, method, time limit, header lines and body, and the
// rules that check them before anything is sent. DHttpSession sends the request. A session serves
// one request. Filled and started on the caller's thread (the UI thread in practice).

#include <functional>
#include <map>
#include <string>

#include "core/object/DObject.h"
#include "core/properties/DPropertyT.h"

namespace Zell {

class DHttpSessionXp : public DObject {
 public:
  // 1 is POST; every other value is GET.
  enum HTTPMethod : int { kGet = 0, kPost = 1 };
  using Completion = std::function<void(std::string body, int status, std::string error)>;

  static constexpr const char* kURI = "URI";
  static constexpr const char* kMethod = "Method";
  static constexpr const char* kTimeout = "Timeout";
  static constexpr const char* kBody = "Body";
  // The largest response body delivered; a longer one is an error.
  static constexpr size_t kMaxResponseBytes = 4 * 1024 * 1024;
  static constexpr int kMaxRedirects = 5;

  // Sends the request. The completion is called exactly once: with the body, the HTTP status and
  // "" for every answer the server gives, or with "", 0 (408 for the time limit) and an error text.
  // Returns false when the request could not be sent; the completion has then already run.
  virtual bool StartRequest(Completion completion) = 0;

  // The time limit in milliseconds for a limit in seconds: truncated, at least 1 (0 would mean
  // none), at most INT_MAX.
  static int TimeLimitMilliseconds(double seconds);
  // How long the blocking form waits: the time limit and 100 ms more.
  static int WaitMilliseconds(double seconds);
  // True for a header name of token characters only and a value without CR, LF or NUL.
  static bool IsValidHeader(const std::string& name, const std::string& value);

  DPropertyT<std::string> uri_{this, kURI};
  DPropertyEnumT<HTTPMethod> method_{this, kMethod, kGet};
  DPropertyT<double> timeout_{this, kTimeout, 5.0};
  // Request header lines, name -> value, sent in ascending byte order of the names.
  std::map<std::string, std::string> headers_;
  DPropertyT<std::string> body_{this, kBody};
};

}  // namespace Zell
