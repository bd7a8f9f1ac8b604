/*
 * Runs queued HTTP transfers on one background thread. Start puts a transfer into a queue under
 * the mutex and wakes the thread. Run takes the whole queue, configures an easy handle for each
 * entry, adds it to the multi handle and moves the entry to the running list, which needs no lock
 * because that thread alone touches it. Finished transfers leave the list and reach their
 * completion through Finish. The mutex is not held while a completion runs, so a completion may
 * call Start again.
 */
#include "app/http/DHttpNetwork.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

#include "app/http/DHttpSessionXp.h"
#include "core/util/Log.h"

namespace Zell {
namespace {

struct CurlSlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlMultiDeleter {
  void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};

// One running transfer: its handle, the headers it sends and the body it collects.
struct Transfer {
  DHttpTransferRequest request;
  DHttpNetwork::Completion completion;
  std::unique_ptr<CURL, CurlEasyDeleter> easy;
  // libcurl does not copy a header list, so it has to live as long as the transfer that sends it.
  std::unique_ptr<curl_slist, CurlSlistDeleter> headers;
  std::string response;
  bool tooLarge = false;
  // libcurl writes here through the pointer set in Configure, and WriteBody gets the Transfer's
  // own address, so a configured Transfer must not move in memory; the containers therefore hold
  // it by unique_ptr.
  char errorText[CURL_ERROR_SIZE] = {};

  void Complete(std::string body, int status, std::string error) {
    // Moved out first: a transfer completes once, whatever happens inside the completion.
    DHttpNetwork::Completion done = std::move(completion);
    // A moved-from std::function may still hold a target, so it is cleared explicitly.
    completion = nullptr;
    if (done) done(std::move(body), status, std::move(error));
  }
};

size_t WriteBody(char* data, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  const size_t bytes = size * count;
  // With a limit of 10 and 8 bytes held, a chunk of 2 is kept, while a chunk of 4 would make 12
  // and is refused whole. The flag lets Finish tell this from other write errors.
  if (transfer->response.size() + bytes > transfer->request.maxResponseBytes) {
    transfer->tooLarge = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  transfer->response.append(data, bytes);
  return bytes;
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Sets the handle up; "" on success, else the reason the transfer cannot start.
std::string Configure(Transfer& transfer) {
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return "the HTTP client could not be created";
  transfer.easy.reset(easy);
  const DHttpTransferRequest& request = transfer.request;
  curl_slist* lines = nullptr;
  for (const std::string& line : request.headerLines) {
    // A failed append returns null and leaves the earlier list intact, so the result goes into a
    // second pointer and the old list can still be freed.
    curl_slist* appended = curl_slist_append(lines, line.c_str());
    if (appended == nullptr) {
      curl_slist_free_all(lines);
      return "out of memory";
    }
    lines = appended;
  }
  transfer.headers.reset(lines);

  bool ok = true;
  // Later options are still attempted after a failure, but ok stays false from then on.
  auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
  set(curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()));
  set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L));
  set(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(DHttpSessionXp::kMaxRedirects)));
  set(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https"));
  set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
  set(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutMilliseconds)));
  set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
  // The loopback interface is never reached through a proxy.
  set(curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1"));
  set(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxResponseBytes)));
  set(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody));
  set(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer));
  set(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText));
  set(curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer));
  if (transfer.headers) set(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers.get()));
  // The size is set first because CURLOPT_COPYPOSTFIELDS copies that many bytes at once; without
  // it the body would be measured as a C string and cut at its first NUL.
  if (request.post) {
    set(curl_easy_setopt(easy, CURLOPT_POST, 1L));
    set(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size())));
    set(curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.data()));
  } else {
    set(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
  }
  return ok ? std::string() : std::string("the HTTP client does not support a required option");
}

}  // namespace

struct DHttpNetwork::State {
  std::mutex mutex;
  std::deque<std::unique_ptr<Transfer>> queued;  // guarded by mutex
  bool stopping = false;                         // guarded by mutex
  std::unique_ptr<CURLM, CurlMultiDeleter> multi;
  std::list<std::unique_ptr<Transfer>> running;  // network thread only
  std::thread thread;

  void Run();
  void Finish(Transfer& transfer, CURLcode result);
};

std::string DHttpNetwork::TooLargeText(size_t limit) {
  return "The response is larger than " + std::to_string(limit) + " bytes.";
}

DHttpNetwork& DHttpNetwork::Shared() {
  static DHttpNetwork network;
  return network;
}

// The thread starts last, since Run uses the multi handle straight away.
DHttpNetwork::DHttpNetwork() : state_(std::make_unique<State>()) {
  InitCurlOnce();
  state_->multi.reset(curl_multi_init());
  state_->thread = std::thread([state = state_.get()] { state->Run(); });
}

// The flag is set before the wake-up so that the woken loop sees it. The join keeps the state
// alive until Run has cancelled what was left.
DHttpNetwork::~DHttpNetwork() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping = true;
  }
  if (state_->multi) curl_multi_wakeup(state_->multi.get());
  if (state_->thread.joinable()) state_->thread.join();
}

void DHttpNetwork::Start(DHttpTransferRequest request, Completion completion) {
  auto transfer = std::make_unique<Transfer>();
  transfer->request = std::move(request);
  transfer->completion = std::move(completion);
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (!state_->stopping && state_->multi) {
      state_->queued.push_back(std::move(transfer));
    }
  }
  // Still set only if the queue did not take it, because the network is stopping or has no multi
  // handle. The completion then runs on the calling thread, after the lock is released.
  if (transfer) {
    transfer->Complete({}, 0, "Cancelled");
    return;
  }
  // A wake-up sent before the thread reaches curl_multi_poll makes that next poll return at once,
  // so it is not lost.
  curl_multi_wakeup(state_->multi.get());
}

void DHttpNetwork::State::Finish(Transfer& transfer, CURLcode result) {
  const std::string& url = transfer.request.url;
  // This covers any HTTP status: a 404 is delivered with its body and an empty error text.
  if (result == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    transfer.Complete(std::move(transfer.response), static_cast<int>(status), std::string());
    return;
  }
  std::string error;
  int status = 0;
  if (result == CURLE_OPERATION_TIMEDOUT) {
    status = 408;
    error = "Timeout";
  } else if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    error = TooLargeText(transfer.request.maxResponseBytes);
  } else {
    // The buffer holds the more specific text but can stay empty, in which case the general text
    // for the code is used.
    error = transfer.errorText[0] != '\0' ? transfer.errorText : curl_easy_strerror(result);
  }
  Log("HTTP request to %s failed: %s (%d)", url.c_str(), error.c_str(), static_cast<int>(result));
  transfer.Complete(std::string(), status, std::move(error));
}

void DHttpNetwork::State::Run() {
  for (;;) {
    std::deque<std::unique_ptr<Transfer>> added;
    bool stop = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      added.swap(queued);
      stop = stopping;
    }
    if (stop) {
      for (auto& transfer : added) transfer->Complete({}, 0, "Cancelled");
      for (auto& transfer : running) {
        // An easy handle has to leave the multi handle before running.clear() frees it.
        curl_multi_remove_handle(multi.get(), transfer->easy.get());
        transfer->Complete({}, 0, "Cancelled");
      }
      running.clear();
      return;
    }
    for (auto& transfer : added) {
      const std::string failure = Configure(*transfer);
      // The handle is added only if Configure succeeded. A transfer failing at either step stays
      // in added and is destroyed at the end of this pass.
      if (!failure.empty() || curl_multi_add_handle(multi.get(), transfer->easy.get()) != CURLM_OK) {
        const std::string error = failure.empty() ? std::string("the transfer could not be started") : failure;
        Log("HTTP request to %s failed: %s", transfer->request.url.c_str(), error.c_str());
        transfer->Complete({}, 0, error);
        continue;
      }
      running.push_back(std::move(transfer));
    }

    int active = 0;
    curl_multi_perform(multi.get(), &active);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      // Handle and result are copied out because removing the handle invalidates the message.
      CURL* easy = message->easy_handle;
      const CURLcode result = message->data.result;
      curl_multi_remove_handle(multi.get(), easy);
      for (auto it = running.begin(); it != running.end(); ++it) {
        if ((*it)->easy.get() != easy) continue;
        // Taking ownership before the erase keeps the transfer alive until Finish returns.
        std::unique_ptr<Transfer> transfer = std::move(*it);
        running.erase(it);
        Finish(*transfer, result);
        break;
      }
    }
    // Sleeps until a socket is ready, a time-out of curl's falls due, or Start/stop wakes it.
    curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
  }
}

}  // namespace Zell
