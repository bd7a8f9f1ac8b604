#include "playback/ScreenSaverInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <utility>

#include "core/util/Log.h"

namespace Tavrel {

ScreenSaverInhibitor::ScreenSaverInhibitor(const QDBusConnection& bus, QString application, QString reason)
    : bus_(bus), application_(std::move(application)), reason_(std::move(reason)) {
  auto* watcher =
      new QDBusServiceWatcher(QString::fromLatin1(kService), bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
  QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { ServiceOwnerChanged(); });
}

ScreenSaverInhibitor::~ScreenSaverInhibitor() { Release(); }

void ScreenSaverInhibitor::Hold() {
  wanted_ = true;
  Refresh();
}

void ScreenSaverInhibitor::Release() {
  wanted_ = false;
  if (!cookie_) return;
  UnInhibit(*cookie_);
  cookie_.reset();
}

void ScreenSaverInhibitor::Refresh() {
  if (wanted_ && !cookie_ && !pending_) Inhibit();
}

void ScreenSaverInhibitor::Inhibit() {
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                     QString::fromLatin1(kInterface), QStringLiteral("Inhibit"));
  call << application_ << reason_;
  pending_ = true;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  const uint64_t generation = ownerGeneration_;
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation] {
    watcher->deleteLater();
    pending_ = false;
    const QDBusPendingReply<uint32_t> reply = *watcher;
    if (reply.isError()) {
      if (!failing_) Zell::Log("failed to inhibit the screen saver: %s", reply.error().message().toUtf8().constData());
      failing_ = true;
      return;
    }
    failing_ = false;
    // A cookie of a service that has since restarted names nothing; the next refresh asks again.
    if (generation != ownerGeneration_) return;
    if (!wanted_) return UnInhibit(reply.value());
    cookie_ = reply.value();
  });
}

void ScreenSaverInhibitor::UnInhibit(uint32_t cookie) {
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                     QString::fromLatin1(kInterface), QStringLiteral("UnInhibit"));
  call << cookie;
  // Sent at once; the reply only matters for the log, and may come after this object has gone.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher] {
    watcher->deleteLater();
    if (watcher->isError())
      Zell::Log("failed to release the screen saver inhibit: %s", watcher->error().message().toUtf8().constData());
  });
}

void ScreenSaverInhibitor::ServiceOwnerChanged() {
  ++ownerGeneration_;
  cookie_.reset();
}

}  // namespace Tavrel
