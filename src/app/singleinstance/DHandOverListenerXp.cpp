#include "app/singleinstance/DHandOverListenerXp.h"

#include <cerrno>
#include <cstring>

#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/singleinstance/DHandOverProtocol.h"
#include "core/util/Log.h"
#include "core/util/RetryOnInterrupt.h"

namespace Zell {

struct DHandOverListenerXp::Connection {
  int fd = -1;
  QSocketNotifier* notifier = nullptr;
  QTimer* deadline = nullptr;
  DHandOverProtocol::Header header{};
  std::size_t headerReceived = 0;
  std::string payload;  // sized once the header passed its checks
  std::size_t payloadReceived = 0;
  bool payloadStarted = false;

  ~Connection() {
    // The notifier may be the sender of the signal being handled: delete it from the loop.
    if (notifier) {
      notifier->setEnabled(false);
      notifier->deleteLater();
    }
    if (deadline) {
      deadline->stop();
      deadline->deleteLater();
    }
    if (fd >= 0) close(fd);
  }
};

DHandOverListenerXp::DHandOverListenerXp() : allowedUid_(geteuid()) {}

DHandOverListenerXp::~DHandOverListenerXp() { Close(); }

bool DHandOverListenerXp::Listen(const std::string& socketPath) {
  Close();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path name, never the abstract namespace: the folder's and the file's modes then guard it.
  if (socketPath.empty() || socketPath[0] != '/' || socketPath.size() >= sizeof(address.sun_path)) {
    Log("hand-over socket path unusable: %s", socketPath.c_str());
    return false;
  }
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);

  struct stat info {};
  if (lstat(socketPath.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode)) {
      Log("hand-over socket path is taken by another file: %s", socketPath.c_str());
      return false;
    }
    unlink(socketPath.c_str());  // left by a first instance that was killed
  }

  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    Log("failed to create the hand-over socket: %s", std::strerror(errno));
    return false;
  }
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    Log("failed to bind the hand-over socket %s: %s", socketPath.c_str(), std::strerror(errno));
    close(fd);
    return false;
  }
  // Before listen, so no peer connects while the file carries the umask's mode; the 0700 folder
  // closes that gap to other users in any case.
  if (chmod(socketPath.c_str(), 0600) != 0 || listen(fd, 16) != 0) {
    Log("failed to listen on the hand-over socket %s: %s", socketPath.c_str(), std::strerror(errno));
    close(fd);
    unlink(socketPath.c_str());
    return false;
  }
  listenFd_ = fd;
  socketPath_ = socketPath;
  listenNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read);
  QObject::connect(listenNotifier_, &QSocketNotifier::activated, [this] { AcceptPending(); });
  return true;
}

void DHandOverListenerXp::Close() {
  connections_.clear();
  if (listenNotifier_) {
    listenNotifier_->setEnabled(false);
    delete listenNotifier_;
    listenNotifier_ = nullptr;
  }
  if (listenFd_ >= 0) {
    close(listenFd_);
    listenFd_ = -1;
    unlink(socketPath_.c_str());
  }
  socketPath_.clear();
}

void DHandOverListenerXp::AcceptPending() {
  while (connections_.size() < kMaxConnections) {
    const int fd =
        RetryOnInterrupt([this] { return accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC); });
    if (fd < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK) Log("hand-over accept failed: %s", std::strerror(errno));
      break;
    }
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof(peer) ||
        peer.uid != allowedUid_) {
      Log("refused hand-over connection from another user");
      close(fd);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(connection->notifier, &QSocketNotifier::activated, [this, fd] { ReadFrom(fd); });
    connection->deadline = new QTimer();
    connection->deadline->setSingleShot(true);
    QObject::connect(connection->deadline, &QTimer::timeout, [this, fd] {
      Log("hand-over connection timed out");
      Drop(fd);
    });
    connection->deadline->start(DHandOverProtocol::kSendTimeoutMs);
    connections_[fd] = std::move(connection);
  }
  // At the limit the listening socket stays readable; stop watching it until a slot frees up.
  listenNotifier_->setEnabled(connections_.size() < kMaxConnections);
}

void DHandOverListenerXp::ReadFrom(int fd) {
  auto found = connections_.find(fd);
  if (found == connections_.end()) return;
  Connection& c = *found->second;
  for (;;) {
    char* target;
    std::size_t wanted;
    if (c.headerReceived < c.header.size()) {
      target = reinterpret_cast<char*>(c.header.data()) + c.headerReceived;
      wanted = c.header.size() - c.headerReceived;
    } else {
      target = c.payload.data() + c.payloadReceived;
      wanted = c.payload.size() - c.payloadReceived;
    }
    const ssize_t got = RetryOnInterrupt([&] { return recv(fd, target, wanted, 0); });
    if (got < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      Log("hand-over read failed: %s", std::strerror(errno));
      Drop(fd);
      return;
    }
    if (got == 0) {
      Log("hand-over connection closed before the whole packet arrived");
      Drop(fd);
      return;
    }
    if (c.headerReceived < c.header.size()) {
      c.headerReceived += static_cast<std::size_t>(got);
      if (c.headerReceived < c.header.size()) continue;
      std::uint64_t tag = 0;
      std::uint32_t size = 0;
      DHandOverProtocol::DecodeHeader(c.header, tag, size);
      if (tag != DHandOverProtocol::kXmlTag) {
        Log("hand-over message with unknown tag 0x%llx ignored", static_cast<unsigned long long>(tag));
        Drop(fd, DHandOverProtocol::kRefused);
        return;
      }
      // The size is checked before anything of the payload is buffered.
      if (size == 0) {
        Log("invalid xml message packet data size");
        Drop(fd, DHandOverProtocol::kRefused);
        return;
      }
      if (size > DHandOverProtocol::kMaxPayloadSize) {
        Log("xml message packet too large");
        Drop(fd, DHandOverProtocol::kRefused);
        return;
      }
      c.payload.resize(size);
      continue;
    }
    c.payloadReceived += static_cast<std::size_t>(got);
    if (c.payloadReceived == c.payload.size()) {
      Finish(fd);
      return;
    }
  }
}

void DHandOverListenerXp::Finish(int fd) {
  auto found = connections_.find(fd);
  if (found == connections_.end()) return;
  std::string payload = std::move(found->second->payload);
  // A text that does not parse gives no document; the XML reader logs why.
  std::shared_ptr<DXml> document = DXml::Create(payload);
  TaskHandler handler = handler_;
  const bool accepted = document && handler;
  Drop(fd, accepted ? DHandOverProtocol::kAccepted : DHandOverProtocol::kRefused);
  // Last: the handler may close or destroy this listener.
  if (accepted) handler(document);
}

void DHandOverListenerXp::Drop(int fd, int reply) {
  auto found = connections_.find(fd);
  if (found == connections_.end()) return;
  if (reply == 0 || reply == 1) {
    const unsigned char byte = static_cast<unsigned char>(reply);
    // A fresh socket's send buffer always has room for one byte; a peer that left is no error.
    (void)RetryOnInterrupt([&] { return send(fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT); });
  }
  connections_.erase(found);
  if (listenNotifier_ && connections_.size() < kMaxConnections) listenNotifier_->setEnabled(true);
}

}  // namespace Zell
