#include "playback/ScreenSaverInhibitor.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <memory>
#include <utility>

#include "core/util/Log.h"

namespace Tavrel {

ScreenSaverInhibitor::ScreenSaverInhibitor(const QDBusConnection& bus, QString application, QString reason)
    : bus_(bus), application_(std::move(application)), reason_(std::move(reason)) {
  auto* watcher =
      new QDBusServiceWatcher(QString::fromLatin1(kService), bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
  QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                   [this](const QString&, const QString& oldOwner, const QString&) { ServiceOwnerChanged(oldOwner); });
}

ScreenSaverInhibitor::~ScreenSaverInhibitor() { Release(); }

void ScreenSaverInhibitor::Hold() {
  wanted_ = true;
  Refresh();
}

void ScreenSaverInhibitor::Release() {
  wanted_ = false;
  if (!cookie_) return;
  UnInhibit(bus_, *cookie_);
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
  // The watcher outlives this object, so that a cookie granted after it went is still given back; a
  // reply still pending when the program ends goes with the application.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), QCoreApplication::instance());
  std::weak_ptr<bool> alive = alive_;
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [this, alive, watcher, bus = bus_] {
    watcher->deleteLater();
    const QDBusPendingReply<uint32_t> reply = *watcher;
    if (!alive.lock()) {
      if (!reply.isError()) UnInhibit(bus, reply.value());
      return;
    }
    pending_ = false;
    if (reply.isError()) {
      if (!failing_) Zell::Log("failed to inhibit the screen saver: %s", reply.error().message().toUtf8().constData());
      failing_ = true;
      return;
    }
    failing_ = false;
    if (!wanted_) return UnInhibit(bus_, reply.value());
    cookie_ = reply.value();
    // The bus announces the owner's end after its replies, so a cookie is never kept past it.
    cookieOwner_ = watcher->reply().service();
  });
}

void ScreenSaverInhibitor::UnInhibit(QDBusConnection bus, uint32_t cookie) {
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                     QString::fromLatin1(kInterface), QStringLiteral("UnInhibit"));
  call << cookie;
  // Sent at once; the reply only matters for the log.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher] {
    watcher->deleteLater();
    if (watcher->isError())
      Zell::Log("failed to release the screen saver inhibit: %s", watcher->error().message().toUtf8().constData());
  });
}

void ScreenSaverInhibitor::ServiceOwnerChanged(const QString& oldOwner) {
  // The cookie names nothing once the service that gave it has gone; the next refresh asks again.
  if (cookie_ && oldOwner == cookieOwner_) cookie_.reset();
}

}  // namespace Tavrel
