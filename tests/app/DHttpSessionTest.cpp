/*
 * Sends HTTP requests to a loopback server and checks the answer through three forms: a session
 * that completes on the network thread, a blocking call, and an asynchronous call that delivers
 * through an event loop. Route picks the reply from the request's path, and the server records
 * what it saw, so both ends can be compared. Answer counts completions, because refusals and
 * failures must also complete exactly once. The asynchronous tests need a running Qt loop; those
 * that start the framework's application do so in a child process.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "LoopbackHttpServer.h"
#include "TestProduct.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/thread/IsMainThread.h"
#include "app/application/DMainThreadDispatcher.h"
#include "app/http/DHttpSession.h"
#include "app/http/SendHttpRequest.h"
#include "core/object/DCreate.h"

namespace {

using tavrel::test::HttpReply;
using tavrel::test::HttpRequestSeen;
using tavrel::test::LoopbackHttpServer;
using Zell::DHttpSession;

// A status of -1 means that nothing was delivered, as distinct from the 0 that comes with a
// refused or failed request.
struct Answer {
  std::string body;
  int status = -1;
  std::string error;
  int calls = 0;
};

// Collects the completions of requests whose answer comes on the network thread.
class Collector {
 public:
  // The returned function keeps a pointer to this collector, so the collector has to outlive the
  // request.
  Zell::DHttpSessionXp::Completion Completion() {
    return [this](std::string body, int status, std::string error) {
      std::lock_guard<std::mutex> lock(mutex_);
      answer_.body = std::move(body);
      answer_.status = status;
      answer_.error = std::move(error);
      ++answer_.calls;
      // Notifying under the lock keeps Wait from returning, and its owner from destroying the
      // collector, before this call is done.
      arrived_.notify_all();
    };
  }
  // Waits for the first completion (with a generous limit), then a little for a second one.
  Answer Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested before sleeping, so a completion that came before Wait is not
    // missed. After 20 seconds the untouched answer comes back with calls at 0.
    arrived_.wait_for(lock, std::chrono::seconds(20), [&] { return answer_.calls > 0; });
    return answer_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  Answer answer_;
};

// "/gated" answers once the test opens the gate (at most 20 s later), so that a request is known
// to be still running meanwhile. The gate is handed to the server's thread under a lock.
struct RequestGate {
  std::mutex mutex;
  std::shared_future<void> opened;  // guarded by mutex
};
// The gate is built on first use, and the language makes that initialisation thread-safe for the
// test's and the server's threads.
RequestGate& Gate() {
  static RequestGate gate;
  return gate;
}
// Passing an empty future takes the gate away, and "/gated" then answers at once.
void SetGate(std::shared_future<void> opened) {
  std::lock_guard lock(Gate().mutex);
  Gate().opened = std::move(opened);
}
void WaitAtGate() {
  // The future is copied out so that the lock is not held during the wait; otherwise SetGate could
  // block for up to 20 seconds.
  std::shared_future<void> opened;
  {
    std::lock_guard lock(Gate().mutex);
    opened = Gate().opened;
  }
  // Waiting on an empty future is undefined, so the validity test must come first.
  if (opened.valid()) opened.wait_for(std::chrono::seconds(20));
}

HttpReply Route(const HttpRequestSeen& request) {
  if (request.target == "/hello") return HttpReply::Make(200, "OK", "hello");
  if (request.target == "/gated") {
    WaitAtGate();
    return HttpReply::Make(200, "OK", "hello");
  }
  if (request.target == "/echo")
    return HttpReply::Make(200, "OK", request.body, "Content-Type: text/plain; charset=utf-8\r\n");
  if (request.target == "/empty") return HttpReply::Make(204, "No Content", "");
  if (request.target == "/missing") return HttpReply::Make(404, "Not Found", "no such page");
  if (request.target == "/silent") return HttpReply::Silent();
  // 5 MiB is 5242880 bytes, above the 4194304 that a session accepts.
  if (request.target == "/huge") return HttpReply::Make(200, "OK", std::string(5 * 1024 * 1024, 'x'));
  // This reply has no Content-Length, so its size shows just as the bytes arrive and the closed
  // connection marks its end.
  if (request.target == "/huge-unannounced")
    return HttpReply{true, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(5 * 1024 * 1024, 'x')};
  if (request.target == "/redirect") return HttpReply::Make(302, "Found", "", "Location: /hello\r\n");
  // An unexpected path gives a status that no test here expects, with the path in the body to help
  // find the mistake.
  return HttpReply::Make(500, "Server Error", "unexpected " + request.target);
}

class DHttpSessionTest : public testing::Test {
 protected:
  // A start that returns false still has to call the completion, so the wait is the same for both
  // outcomes. Waiting here also keeps the local collector in place until the answer is in.
  Answer Start(const std::shared_ptr<DHttpSession>& session, bool expectStarted = true) {
    Collector collector;
    EXPECT_EQ(session->StartRequest(collector.Completion()), expectStarted);
    return collector.Wait();
  }
  std::shared_ptr<DHttpSession> Session(const std::string& path) {
    auto session = Zell::DCreate<DHttpSession>();
    session->uri_.Set(server_.Url(path));
    return session;
  }

  // A new server is made for a test, so its list of requests starts empty.
  LoopbackHttpServer server_{Route};
};

TEST_F(DHttpSessionTest, DeliversBodyStatusAndNoError) {
  const Answer answer = Start(Session("/hello"));
  EXPECT_EQ(answer.body, "hello");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.error, "");
  EXPECT_EQ(answer.calls, 1);
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].method, "GET");
}

TEST_F(DHttpSessionTest, EmptyBodyAndErrorStatusesAreDeliveredAtOnce) {
  const Answer empty = Start(Session("/empty"));
  EXPECT_EQ(empty.body, "");
  EXPECT_EQ(empty.status, 204);
  EXPECT_EQ(empty.error, "");
  auto missing = Session("/missing");
  // 60 seconds is longer than the collector's 20, so an answer held until the time limit would
  // show up as calls == 0.
  missing->timeout_.Set(60.0);  // an answer, not the time limit, ends the request
  const Answer notFound = Start(missing);
  EXPECT_EQ(notFound.body, "no such page");
  EXPECT_EQ(notFound.status, 404);
  EXPECT_EQ(notFound.calls, 1);
}

TEST_F(DHttpSessionTest, PostSendsTheBodyAsUtf8BytesWithItsOwnLength) {
  auto session = Session("/echo");
  // Method 1 is sent as POST.
  session->method_.Set(1);
  // The text is 10 characters but 17 bytes, so a length counted in characters would be wrong. The
  // literal is split because "e" is a hex digit and would be taken into the escape before it.
  const std::string text =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC";
  session->body_.Set(text);
  session->headers_["Content-Length"] = "99";  // the body's own length wins
  session->headers_["Content-Type"] = "text/plain; charset=utf-8";
  const Answer answer = Start(session);
  EXPECT_EQ(answer.body, text);  // and back, byte for byte
  EXPECT_EQ(answer.status, 200);
  ASSERT_EQ(server_.Requests().size(), 1u);
  const HttpRequestSeen seen = server_.Requests()[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, text);
  EXPECT_EQ(seen.Header("Content-Length"), std::to_string(text.size()));
  EXPECT_EQ(seen.Header("Content-Type"), "text/plain; charset=utf-8");
}

TEST_F(DHttpSessionTest, TenByteBodyHasContentLengthTen) {
  auto session = Session("/echo");
  session->method_.Set(1);
  session->body_.Set("0123456789");
  Start(session);
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].Header("Content-Length"), "10");
  EXPECT_EQ(server_.Requests()[0].body, "0123456789");
}

TEST_F(DHttpSessionTest, HeadersGoOutInByteOrderAndOtherMethodsAreGet) {
  auto session = Session("/hello");
  // 2 is neither of the values used for GET and POST elsewhere, and it goes out as GET.
  session->method_.Set(2);
  session->headers_["X-Trace"] = "a";
  session->headers_["Accept"] = "text/plain";
  session->headers_["X-Empty"] = "";
  session->headers_["Content-Length"] = "not a number";  // ignored, never thrown over
  const Answer answer = Start(session);
  EXPECT_EQ(answer.status, 200);
  ASSERT_EQ(server_.Requests().size(), 1u);
  const HttpRequestSeen seen = server_.Requests()[0];
  EXPECT_EQ(seen.method, "GET");
  EXPECT_EQ(seen.Header("Accept"), "text/plain");
  EXPECT_EQ(seen.Header("X-Trace"), "a");
  // The flag tells a header sent with an empty value from one that was not sent, which the
  // returned "" alone cannot do.
  bool found = false;
  EXPECT_EQ(seen.Header("X-Empty", &found), "");
  EXPECT_TRUE(found);
  // X-Trace was set first, so this order comes from sorting the names and not from the order of
  // insertion.
  EXPECT_LT(seen.HeaderIndex("Accept"), seen.HeaderIndex("X-Trace"));
  // -1 means absent: without a body the caller's Content-Length is dropped, not replaced.
  EXPECT_EQ(seen.HeaderIndex("Content-Length"), -1);
  EXPECT_EQ(seen.HeaderIndex("Expect"), -1);
  EXPECT_EQ(seen.body, "");
}

// A case changes one thing about an otherwise valid GET, so the refusal can be traced to it.
struct RefusalCase {
  const char* name;
  std::string uri;  // "" is the server's /hello
  std::string headerName;
  std::string headerValue;
  std::string body;  // sent with GET
};

// The test library finds this through the argument's namespace; without it, a failure would print
// the struct's raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusedRequestTest : public DHttpSessionTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedRequestTest, NothingIsSentAndTheCompletionRunsOnce) {
  auto session = Session("/hello");
  if (!GetParam().uri.empty()) session->uri_.Set(GetParam().uri);
  if (!GetParam().headerName.empty()) session->headers_[GetParam().headerName] = GetParam().headerValue;
  session->body_.Set(GetParam().body);
  // The false says that StartRequest must report the refusal in its return value, besides calling
  // the completion.
  const Answer answer = Start(session, false);
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(answer.status, 0);
  EXPECT_EQ(answer.body, "");
  EXPECT_NE(answer.error, "");
  // The check comes before the network: a rejected header or address must not lead to a request
  // without it.
  EXPECT_TRUE(server_.Requests().empty());
}

// The NUL case passes the length 3 explicitly, because a string made from the bare literal would
// end at the zero byte and become a harmless "a". The line-break case would otherwise add a header
// line of its own to the request.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedRequestTest,
                         testing::Values(RefusalCase{"FileAddress", "file:///etc/passwd", "", "", ""},
                                         RefusalCase{"OtherScheme", "ftp://127.0.0.1/a", "", "", ""},
                                         RefusalCase{"NotAnAddress", "hello", "", "", ""},
                                         RefusalCase{"LineBreakInValue", "", "X-Trace", "a\r\nInjected: yes", ""},
                                         RefusalCase{"NulInValue", "", "X-Trace", std::string("a\0b", 3), ""},
                                         RefusalCase{"ColonInName", "", "X-Bad:Name", "a", ""},
                                         RefusalCase{"SpaceInName", "", "X Trace", "a", ""},
                                         RefusalCase{"BodyWithGet", "", "", "", "data"}),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(DHttpSessionTest, BodiesOverTheLimitAreRefused) {
  for (const char* path : {"/huge", "/huge-unannounced"}) {
    SCOPED_TRACE(path);
    const Answer answer = Start(Session(path));
    EXPECT_EQ(answer.calls, 1);
    // The part received before the limit is thrown away, not delivered as a shortened body.
    EXPECT_EQ(answer.body, "");
    EXPECT_EQ(answer.status, 0);
    // The limit is 4 * 1024 * 1024 bytes.
    EXPECT_EQ(answer.error, "The response is larger than 4194304 bytes.");
  }
}

TEST_F(DHttpSessionTest, RedirectsOnlyToHttps) {
  const Answer answer = Start(Session("/redirect"));
  EXPECT_EQ(answer.calls, 1);
  // The 302 itself is not passed on as an answer; a redirect that may not be followed ends as an
  // error.
  EXPECT_EQ(answer.status, 0);
  EXPECT_NE(answer.error, "");
  ASSERT_EQ(server_.Requests().size(), 1u);  // /hello over http is never asked for
}

TEST_F(DHttpSessionTest, ConnectionFailureIsDelivered) {
  std::string closed;
  {
    // The server goes away at the end of this block, which leaves an address where nobody listens.
    LoopbackHttpServer gone(Route);
    closed = gone.Url("/hello");
  }
  auto session = Zell::DCreate<DHttpSession>();
  session->uri_.Set(closed);
  const Answer answer = Start(session);
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(answer.status, 0);
  EXPECT_NE(answer.error, "");
}

TEST_F(DHttpSessionTest, RunningRequestKeepsItsSessionAliveAndStartsOnce) {
  Collector collector;
  std::weak_ptr<DHttpSession> weak;
  // Held until the second start was refused: a quick answer would have ended the first request.
  std::promise<void> open;
  // The gate must be in place before the start, or the server could answer the first request
  // straight away.
  SetGate(open.get_future().share());
  {
    auto session = Session("/gated");
    weak = session;
    ASSERT_TRUE(session->StartRequest(collector.Completion()));
    // The refused start gets its own collector, so its error cannot be mixed up with the first
    // request's answer.
    Collector second;
    EXPECT_FALSE(session->StartRequest(second.Completion()));
    const Answer refused = second.Wait();
    EXPECT_EQ(refused.error, "The request has already been started.");
  }
  // The test's own pointer to the session is gone by now, so the answer can arrive just if the
  // running request holds the session itself.
  open.set_value();
  const Answer answer = collector.Wait();
  // The gate is shared by the whole process, so it is cleared for whatever runs next.
  SetGate({});
  EXPECT_EQ(answer.body, "hello");
  EXPECT_EQ(answer.calls, 1);
}

// limit and wait are the expected milliseconds for the request's own limit and for the caller that
// waits on it.
struct LimitCase {
  const char* name;
  double seconds;
  int limit;
  int wait;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class TimeLimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(TimeLimitTest, MillisecondsAreTruncatedAndClamped) {
  EXPECT_EQ(Zell::DHttpSessionXp::TimeLimitMilliseconds(GetParam().seconds), GetParam().limit);
  EXPECT_EQ(Zell::DHttpSessionXp::WaitMilliseconds(GetParam().seconds), GetParam().wait);
}

// The wait is the limit plus 100, so the request's limit runs out first. 0.0015 s is 1.5 ms,
// truncated to 1, with a wait of 101. 0.0004 s would truncate to 0 and is raised to 1, as are
// zero, negative values and NaN. 1e12 s is far beyond INT_MAX milliseconds; both results stop
// there, so the extra 100 must not overflow.
INSTANTIATE_TEST_SUITE_P(Cases, TimeLimitTest,
                         testing::Values(LimitCase{"Five", 5.0, 5000, 5100}, LimitCase{"One", 1.0, 1000, 1100},
                                         LimitCase{"Truncated", 0.0015, 1, 101},
                                         LimitCase{"BelowOneMillisecond", 0.0004, 1, 101},
                                         LimitCase{"Zero", 0.0, 1, 101}, LimitCase{"Negative", -3.0, 1, 101},
                                         LimitCase{"NotANumber", std::nan(""), 1, 101},
                                         LimitCase{"Huge", 1e12, INT_MAX, INT_MAX}),
                         [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST(DHttpSessionDefaultsTest, PropertiesStartAsDescribed) {
  auto session = Zell::DCreate<DHttpSession>();
  // Reading by key path checks the property names along with their starting values.
  EXPECT_EQ(session->AsStringForKeyPath("URI"), "");
  EXPECT_EQ(session->AsInt32ForKeyPath("Method"), 0);
  EXPECT_DOUBLE_EQ(session->AsDoubleForKeyPath("Timeout"), 5.0);
  EXPECT_EQ(session->AsStringForKeyPath("Body"), "");
  EXPECT_TRUE(session->headers_.empty());
}

// The blocking form.
TEST_F(DHttpSessionTest, BlockingFormReturnsTheAnswerOnTheCallingThread) {
  // No lock is needed, since the callback runs on this thread before the call returns.
  Answer answer;
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id ranOn;
  Zell::SendHttpRequest(server_.Url("/hello"), 30.0, 0, [&](std::string body, int status, std::string error) {
    // The old count is read before the assignment replaces the answer, so it carries on over the
    // three calls as 1, 2, 3.
    answer = {body, status, error, answer.calls + 1};
    ranOn = std::this_thread::get_id();
  });
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(answer.body, "hello");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(ranOn, caller);

  // A 404 is an answer: it comes back long before the 30-second wait would end.
  Zell::SendHttpRequest(server_.Url("/missing"), 30.0, 0, [&](std::string body, int status, std::string error) {
    answer = {body, status, error, answer.calls + 1};
  });
  EXPECT_EQ(answer.calls, 2);
  EXPECT_EQ(answer.status, 404);
  EXPECT_EQ(answer.error, "");

  // A refused address completes within the call as well, so a caller need not handle it
  // separately.
  Zell::SendHttpRequest("file:///etc/passwd", 30.0, 0, [&](std::string body, int status, std::string error) {
    answer = {body, status, error, answer.calls + 1};
  });
  EXPECT_EQ(answer.calls, 3);
  EXPECT_EQ(answer.status, 0);
  EXPECT_NE(answer.error, "");
}

// The one test that really waits: a server that never answers, with a limit of one second.
TEST_F(DHttpSessionTest, BlockingFormReportsTimeoutWhenTheServerNeverAnswers) {
  Answer answer;
  const auto started = std::chrono::steady_clock::now();
  Zell::SendHttpRequest(server_.Url("/silent"), 1.0, 0, [&](std::string body, int status, std::string error) {
    answer = {body, status, error, answer.calls + 1};
  });
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(answer.body, "");
  // 408 is made on this side, as the server sent nothing; the caller sees a status where other
  // failures give 0.
  EXPECT_EQ(answer.status, 408);
  EXPECT_EQ(answer.error, "Timeout");
  // curl counts its limit in whole milliseconds on a clock of its own, which may run a little behind ours.
  EXPECT_GE(waited, std::chrono::milliseconds(990));
}

// The asynchronous form delivers on the thread that runs the dispatcher.
class SendHttpRequestAsyncTest : public DHttpSessionTest {
 protected:
  // Runs the loop until `Done` or a generous limit; false on the limit.
  bool RunLoopUntilDone() {
    QEventLoop loop;
    bool timedOut = false;
    // done_ refers to the local loop, so it is cleared before the return. Callbacks test it first,
    // because one arriving later would otherwise call an empty function.
    done_ = [&] { loop.quit(); };
    // The loop is the timer's context object, so a timer still pending when this function returns
    // is dropped with it.
    QTimer::singleShot(20000, &loop, [&] {
      timedOut = true;
      loop.quit();
    });
    loop.exec();
    done_ = nullptr;
    return !timedOut;
  }

  // Qt keeps references to argc and argv, so they are members declared before the application and
  // outlive it. The dispatcher comes after the application and is therefore destroyed first.
  int argc_ = 1;
  char name_[8] = "tests";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication application_{argc_, argv_};
  Zell::DMainThreadDispatcher dispatcher_;
  std::function<void()> done_;
};

TEST_F(SendHttpRequestAsyncTest, DeliversOnTheUiThread) {
  // The callback writes these locals without a lock: it is posted to the dispatcher and so runs on
  // this thread, inside the loop below.
  Answer answer;
  std::thread::id ranOn;
  Zell::SendHttpRequestAsync(
      server_.Url("/hello"), 5.0, 0,
      [&](std::string body, int status, std::string error) {
        answer = {body, status, error, answer.calls + 1};
        ranOn = std::this_thread::get_id();
        if (done_) done_();
      },
      [this](std::function<void()> function) { dispatcher_.Post(std::move(function)); });
  EXPECT_EQ(answer.calls, 0);  // later, never inside the call
  // Nothing is delivered until the loop runs, so this has to come before the checks of the answer.
  ASSERT_TRUE(RunLoopUntilDone());
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(answer.body, "hello");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.error, "");
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(SendHttpRequestAsyncTest, RefusedAddressStillCallsBackOnce) {
  Answer answer;
  Zell::SendHttpRequestAsync(
      "file:///etc/passwd", 5.0, 0,
      [&](std::string body, int status, std::string error) {
        answer = {body, status, error, answer.calls + 1};
        if (done_) done_();
      },
      [this](std::function<void()> function) { dispatcher_.Post(std::move(function)); });
  // The refusal is known without the network, yet it takes the same way through the poster and the
  // loop.
  ASSERT_TRUE(RunLoopUntilDone());
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(answer.status, 0);
  EXPECT_NE(answer.error, "");
}

// The plain asynchronous form goes through the running application's loop; a process starts its
// application once, so this runs in a child process.
TEST_F(DHttpSessionTest, AsyncFormDeliversThroughTheApplicationsLoop) {
  // In this style the child starts the test program afresh instead of going on from a fork, which
  // would carry over locks but not the server's thread. The child runs the fixture too and so has
  // its own server.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::string result;
        tavrel::test::Scenario().firstTask = [&] {
          Zell::SendHttpRequestAsync(server_.Url("/hello"), 5.0, 0,
                                     [&](std::string body, int status, std::string error) {
                                       // The text is appended to "sent;", so the expected order
                                       // also shows that the callback did not run inside the call.
                                       result += body + " " + std::to_string(status) + " [" + error +
                                                 "] main=" + std::to_string(Zell::IsMainThread());
                                       // The answer ends the application's loop; without this the
                                       // child would go on running.
                                       Zell::DApp()->Shutdown();
                                     });
          result += "sent;";
        };
        tavrel::test::RunProduct({"tavrel-test"}, [&] { return result; });
      },
      testing::ExitedWithCode(0), testing::HasSubstr("rc=0 sent;hello 200 [] main=1\n"));
}

// Runs the Qt loop of whoever made it until the condition holds, for at most 20 s.
bool ProcessEventsUntil(const std::function<bool()>& condition) {
  // Events are handled in slices of up to 20 ms, so the condition is looked at again between them.
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Tested once more, so a condition met in the last slice counts as success.
  return condition();
}

// A test program that makes its Qt application before the framework's: the framework takes that
// application's loop up, so the answer arrives on the UI thread with no poster of the caller's. A
// shutdown before Run leaves the loop to its maker, which goes on delivering, and Run keeps the
// maker's Qt application. Runs in the child process and exits.
[[noreturn]] void AnswerThroughAQtApplicationMadeFirst(const std::string& address) {
  // The offscreen platform lets QApplication start without a display. The final 0 keeps a value
  // that the environment already has.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Static, because Qt refers to argc and argv for as long as the application lives.
  static int argc = 1;
  static char name[] = "tests";
  static char* argv[] = {name, nullptr};
  // Must come before DApp(), since the order of the two is what this run is about. It is not
  // deleted, so the pointer can still be compared after Run.
  auto* made = new QApplication(argc, argv);
  auto application = Zell::DApp();
  std::string result;
  Zell::SendHttpRequestAsync(address, 5.0, 0, [&](std::string body, int status, std::string error) {
    result = body + " " + std::to_string(status) + " [" + error + "] main=" + std::to_string(Zell::IsMainThread());
  });
  // The framework's Run has not been called yet, so the maker's own event processing has to bring
  // the answer.
  const bool answered = ProcessEventsUntil([&] { return !result.empty(); });
  application->Shutdown();
  bool posted = false;
  // Posted after the shutdown, to show that the loop still delivers while its maker keeps it
  // going.
  application->AsyncInvokeFunction([&] { posted = true; });
  const bool ranAfterShutdown = ProcessEventsUntil([&] { return posted; });
  // The application was shut down already, so Run is expected to return 0 without waiting for
  // another Shutdown.
  const int rc = application->Run();
  // A death test compares what the child writes to standard error, so the findings go there as one
  // line.
  std::fprintf(stderr, "answered=%d %s ran=%d rc=%d kept=%d\n", answered, result.c_str(), ranAfterShutdown, rc,
               QCoreApplication::instance() == made);
  std::fflush(stderr);
  // Leaving through exit gives the parent its status 0 and keeps control from going back into the
  // test.
  std::exit(0);
}

TEST_F(DHttpSessionTest, AsyncFormDeliversThroughAQtApplicationMadeBeforeTheFramework) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The expected line says that the answer came on the main thread without an error, the late
  // function ran, Run returned 0 and the Qt application is still the one made first.
  EXPECT_EXIT(AnswerThroughAQtApplicationMadeFirst(server_.Url("/hello")), testing::ExitedWithCode(0),
              testing::HasSubstr("answered=1 hello 200 [] main=1 ran=1 rc=0 kept=1\n"));
}

}  // namespace
