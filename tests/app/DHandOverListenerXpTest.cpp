/*
 * Drives a hand-over listener through a real Unix socket and checks what reaches its task handler,
 * what the client is answered and what is logged. A packet is a header with tag and size followed
 * by XML text, and the answer is one byte. The fixture installs a handler that decodes an accepted
 * document into received_. Clients block until they are answered, so they run inside
 * RunWhileLooping, which lets the listener be served meanwhile. Listen comes before the client,
 * except in the tests about retrying and giving up.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>

#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/singleinstance/DHandOverListenerXp.h"
#include "app/singleinstance/DHandOverProtocol.h"
#include "app/singleinstance/DHandOverSender.h"
#include "app/singleinstance/DHandOverTasks.h"
#include "HandOverFixture.h"
#include "support/HostileXml.h"
#include "support/WaitLimit.h"

namespace {

using Protocol = Zell::DHandOverProtocol;
using Task = Zell::DHandOverTasks::Task;

// Sends raw bytes, ends the sending side and reads the one-byte answer: 0 or 1, or -1 when the listener closed without
// one.
int SendRaw(const std::string& socketPath, const std::string& bytes) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -2;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a small fixed array; snprintf keeps within it and ends the text with a zero byte.
  std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socketPath.c_str());
  // -2 means that no connection was made, as distinct from -1 for a close without an answer. The
  // framing test starts from -3, which would show that this function did not finish.
  int answer = -2;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      // send may take just a part, hence the loop. MSG_NOSIGNAL turns a closed peer into an error
      // return; otherwise SIGPIPE would end the test process.
      const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;  // a refusal may close the socket before everything went out
      sent += static_cast<std::size_t>(n);
    }
    shutdown(fd, SHUT_WR);  // a packet cut short then ends at once instead of stalling
    unsigned char byte = 0;
    // End of stream (0) and an error (-1) both count as no answer.
    answer = recv(fd, &byte, 1, 0) == 1 ? byte : -1;
  }
  close(fd);
  return answer;
}

// A header on its own lets a test declare a size that does not match what it sends.
std::string Header(std::uint64_t tag, std::uint32_t size) {
  const auto header = Protocol::EncodeHeader(tag, size);
  return std::string(header.begin(), header.end());
}

// A well-formed task list padded with a comment to exactly `size` bytes.
std::string XmlOfSize(std::size_t size) {
  // The head takes 30 bytes and the tail 3, so size must be at least 33 or the unsigned
  // subtraction wraps. For 100 the filler is 67 characters; it is 'x' because "--" may not stand
  // inside an XML comment.
  const std::string head = "<Tasks><Activate/></Tasks><!--";
  const std::string tail = "-->";
  return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

class DHandOverListenerXpTest : public tavrel::test::HandOverFixture {
 protected:
  void SetUp() override {
    HandOverFixture::SetUp();
    socketPath_ = Path("app.socket");
    // One entry is added per document, so received_.size() counts hand-overs while received_[0]
    // lists the tasks of the first.
    listener_.SetTaskHandler([this](const std::shared_ptr<Zell::DXml>& document) {
      received_.push_back(Zell::DHandOverTasks::Read(*document));
    });
  }

  std::string socketPath_;
  Zell::DHandOverListenerXp listener_;
  std::vector<std::vector<Task>> received_;
};

TEST_F(DHandOverListenerXpTest, SenderHandsTasksToTheHandlerInOrder) {
  ASSERT_TRUE(listener_.Listen(socketPath_));
  const std::string payload = "<Tasks><Open>/a</Open><Open>/c &amp; d</Open><Activate/></Tasks>";
  bool sent = false;
  // Two results are checked: that the looped run came to its end, and below it what the sender
  // itself reported.
  ASSERT_TRUE(RunWhileLooping([&] { sent = Zell::DHandOverSender::Send(socketPath_, payload, 5000); }));
  EXPECT_TRUE(sent);
  ASSERT_EQ(received_.size(), 1u);
  // "&amp;" arrives decoded as "&", and a task element without text has an empty value.
  EXPECT_EQ(received_[0], (std::vector<Task>{{"Open", "/a"}, {"Open", "/c & d"}, {"Activate", ""}}));
}

TEST_F(DHandOverListenerXpTest, SocketIsAPathWithOwnerOnlyMode) {
  ASSERT_TRUE(listener_.Listen(socketPath_));
  struct stat info {};
  // lstat looks at the entry itself, so a symbolic link to a socket would not pass.
  ASSERT_EQ(lstat(socketPath_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  // 07777 drops the file type but keeps the set-id and sticky bits, so those must be clear as
  // well.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  ASSERT_EQ(stat(folder_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  listener_.Close();
  EXPECT_FALSE(std::filesystem::exists(socketPath_));
}

// bytes is a function, so a large payload is built when its test runs and not when the cases are
// registered.
struct FrameCase {
  const char* name;
  std::function<std::string()> bytes;
  int answer;          // what the sender reads back
  const char* logged;  // a fragment of the receiver's log, or ""
};

class FramingTest : public DHandOverListenerXpTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FramingTest, ChecksTagSizeAndText) {
  ASSERT_TRUE(listener_.Listen(socketPath_));
  // Capturing starts after Listen, so messages from opening the socket cannot satisfy the check.
  tavrel::test::SharedLogCapture log;
  int answer = -3;
  const std::string bytes = GetParam().bytes();
  ASSERT_TRUE(RunWhileLooping([&] { answer = SendRaw(socketPath_, bytes); }));
  EXPECT_EQ(answer, GetParam().answer);
  // An accepted packet reaches the handler once; a refused or cut one must not reach it.
  EXPECT_EQ(received_.size(), GetParam().answer == Protocol::kAccepted ? 1u : 0u);
  if (GetParam().logged[0]) {
    EXPECT_TRUE(log.Contains(GetParam().logged)) << log.Text();
  }
  // The listener goes on serving after any refusal.
  bool sent = false;
  ASSERT_TRUE(
      RunWhileLooping([&] { sent = Zell::DHandOverSender::Send(socketPath_, "<Tasks><Activate/></Tasks>", 5000); }));
  EXPECT_TRUE(sent);
}

// The size cases sit on both sides of the limits: the maximum and 1 are accepted, the maximum plus
// 1 and 0 are refused. 0xFFFFFFFF is the largest 32-bit size, where adding to it in 32 bits would
// wrap. A single space counts as accepted although it holds no task. CutShort declares 100 bytes
// and sends 7, so the listener closes without an answer byte.
INSTANTIATE_TEST_SUITE_P(
    Frames, FramingTest,
    ::testing::Values(
        FrameCase{"LargestAccepted", [] { return Protocol::Frame(XmlOfSize(Protocol::kMaxPayloadSize)); },
                  Protocol::kAccepted, ""},
        FrameCase{"OneByteAccepted", [] { return Protocol::Frame(" "); }, Protocol::kAccepted, ""},
        // Refused from the header alone: the payload is never sent, let alone buffered.
        FrameCase{"OneByteTooLarge", [] { return Header(Protocol::kXmlTag, Protocol::kMaxPayloadSize + 1); },
                  Protocol::kRefused, "xml message packet too large"},
        FrameCase{"HugeDeclaredSize", [] { return Header(Protocol::kXmlTag, 0xFFFFFFFFu); }, Protocol::kRefused,
                  "xml message packet too large"},
        FrameCase{"ZeroSize", [] { return Header(Protocol::kXmlTag, 0); }, Protocol::kRefused,
                  "invalid xml message packet data size"},
        FrameCase{"NotXml", [] { return Protocol::Frame("<Tasks><Open>/a</Tasks"); }, Protocol::kRefused,
                  "Parse Xml Error"},
        FrameCase{"NestedBeyondTheParsersStack", [] { return Protocol::Frame(tavrel::test::DoctypeHiddenNesting()); },
                  Protocol::kRefused, "Parse Xml Error"},
        FrameCase{"OtherTag", [] { return Header(0x54455854, 4) + "text"; }, Protocol::kRefused, "unknown tag"},
        FrameCase{"CutShort", [] { return Header(Protocol::kXmlTag, 100) + "<Tasks>"; }, -1,
                  "closed before the whole packet arrived"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DHandOverListenerXpTest, SenderRefusesToSendAnOversizedPayload) {
  tavrel::test::SharedLogCapture log;
  // Nobody listens here, so the log line shows that the size check refused the payload and not a
  // failed connection.
  EXPECT_FALSE(Zell::DHandOverSender::Send(socketPath_, XmlOfSize(Protocol::kMaxPayloadSize + 1), 5000));
  EXPECT_TRUE(log.Contains("xml message packet too large"));
}

TEST_F(DHandOverListenerXpTest, PeerOfAnotherUserIsRefused) {
  ASSERT_TRUE(listener_.Listen(socketPath_));
  listener_.SetAllowedUserId(geteuid() + 1);  // this process stands in for the other user
  tavrel::test::SharedLogCapture log;
  // Starts as true so that the check below fails unless Send really reports a refusal.
  bool sent = true;
  ASSERT_TRUE(
      RunWhileLooping([&] { sent = Zell::DHandOverSender::Send(socketPath_, "<Tasks><Activate/></Tasks>", 5000); }));
  EXPECT_FALSE(sent);
  EXPECT_TRUE(received_.empty());
  EXPECT_TRUE(log.Contains("refused hand-over connection from another user")) << log.Text();
}

TEST_F(DHandOverListenerXpTest, ProcessOfAnotherUserCannotReachTheSocket) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // Open the folder to traversal so that only the socket's own mode stands in the way.
  ASSERT_EQ(chmod(folder_.c_str(), 0711), 0);
  ASSERT_TRUE(listener_.Listen(socketPath_));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address is filled in before the fork because snprintf is not async-signal-safe.
  std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socketPath_.c_str());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The group is changed first, since after setuid the process may no longer do so. The exit
  // status carries the verdict: 2 when the identity could not be changed, 1 when the connection
  // succeeded, 0 when it failed.
  if (child == 0) {
    // Only async-signal-safe calls after fork in a threaded process.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    _exit(connected ? 1 : 0);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user connected";
}

TEST_F(DHandOverListenerXpTest, SenderRetriesUntilTheFirstInstanceListens) {
  // Makes the order certain: Listen is called after an attempt has already failed.
  std::promise<void> firstAttemptFailed;
  std::atomic<int> attempts{0};
  bool sent = false;
  std::thread sender([&] {
    sent = Zell::DHandOverSender::Send(socketPath_, "<Tasks><Open>/late</Open><Activate/></Tasks>", 5000,
                                       [&](int attempt) {
                                         // exchange returns the previous number. With attempts 1,
                                         // 2, 3 it gives 0, 1, 2, so the promise is set once;
                                         // setting it again would throw.
                                         if (attempts.exchange(attempt) == 0) firstAttemptFailed.set_value();
                                         return true;
                                       });
  });
  ASSERT_EQ(firstAttemptFailed.get_future().wait_for(tavrel::test::kWaitLimit), std::future_status::ready);
  ASSERT_TRUE(listener_.Listen(socketPath_));
  // The sender already has its own thread, so the work passed here is empty and the loop runs
  // until the handler has stored something.
  ASSERT_TRUE(RunWhileLooping([] {}, [&] { return !received_.empty(); }));
  // sent is a plain bool written by the other thread, so it is read after the join.
  sender.join();
  EXPECT_TRUE(sent);
  EXPECT_GE(attempts.load(), 1);
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_[0], (std::vector<Task>{{"Open", "/late"}, {"Activate", ""}}));
}

TEST_F(DHandOverListenerXpTest, SenderGivesUpWhenNobodyListens) {
  tavrel::test::SharedLogCapture log;
  int attempts = 0;
  // The limit of 100, against 5000 elsewhere, keeps this wait short; the observer agrees to go on,
  // so the time limit has to end it.
  EXPECT_FALSE(Zell::DHandOverSender::Send(socketPath_, "<Tasks/>", 100, [&](int attempt) {
    attempts = attempt;
    return true;
  }));
  EXPECT_GE(attempts, 1);
  EXPECT_TRUE(log.Contains("did not accept the hand-over in time"));
}

TEST_F(DHandOverListenerXpTest, SenderStopsAtOnceWhenTheRetryObserverSaysSo) {
  tavrel::test::SharedLogCapture log;
  int attempts = 0;
  EXPECT_FALSE(Zell::DHandOverSender::Send(socketPath_, "<Tasks/>", 5000, [&](int attempt) {
    attempts = attempt;
    // Attempts 1 and 2 return true and attempt 3 returns false, so the count must stop at exactly
    // 3. The missing time-out message shows that the observer ended it.
    return attempt < 3;
  }));
  EXPECT_EQ(attempts, 3);
  EXPECT_FALSE(log.Contains("did not accept the hand-over in time"));
}

TEST_F(DHandOverListenerXpTest, LeftoverSocketIsReplacedButOtherFilesAreNot) {
  {
    // A socket file left by a killed first instance: bound, never unlinked.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socketPath_.c_str());
    // bind creates the file and close does not remove it. Without a call to listen, a connection
    // to it is refused, as after a crash.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    close(fd);
  }
  EXPECT_TRUE(listener_.Listen(socketPath_));
  bool sent = false;
  ASSERT_TRUE(
      RunWhileLooping([&] { sent = Zell::DHandOverSender::Send(socketPath_, "<Tasks><Activate/></Tasks>", 5000); }));
  EXPECT_TRUE(sent);
  listener_.Close();

  const std::string plain = Path("plain");
  std::ofstream(plain) << "keep";
  tavrel::test::SharedLogCapture log;
  // An ordinary file at the path makes Listen fail, and the file has to survive the attempt.
  EXPECT_FALSE(listener_.Listen(plain));
  EXPECT_TRUE(std::filesystem::exists(plain));
  EXPECT_FALSE(listener_.Listen("relative.socket"));
  // At 201 characters this path exceeds the 108 bytes that Linux has in sun_path.
  EXPECT_FALSE(listener_.Listen("/" + std::string(200, 'x')));
}

TEST_F(DHandOverListenerXpTest, HandlerMayCloseTheListener) {
  ASSERT_TRUE(listener_.Listen(socketPath_));
  // Closing from inside the handler happens while the sender still waits, yet the sender must be
  // told that its tasks were accepted.
  listener_.SetTaskHandler([this](const std::shared_ptr<Zell::DXml>& document) {
    received_.push_back(Zell::DHandOverTasks::Read(*document));
    listener_.Close();
  });
  bool sent = false;
  ASSERT_TRUE(
      RunWhileLooping([&] { sent = Zell::DHandOverSender::Send(socketPath_, "<Tasks><Activate/></Tasks>", 5000); }));
  EXPECT_TRUE(sent);
  EXPECT_EQ(received_.size(), 1u);
  EXPECT_FALSE(listener_.IsListening());
}

}  // namespace
