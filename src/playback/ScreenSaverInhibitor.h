#pragma once
// Holds off the screen saver and the idle sleep through the freedesktop screen-saver service on a
// D-Bus connection: one inhibit cookie at most, taken by Hold and given back by Release and by the
// destructor. The calls never block: replies arrive through the Qt loop. A cookie is void once the
// service that gave it has left the bus (it restarted); Refresh then takes a new one, as it does after
// a failed call. UI thread only.

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace Tavrel {

class ScreenSaverInhibitor : public QObject {
 public:
  static constexpr const char* kService = "org.freedesktop.ScreenSaver";
  static constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
  static constexpr const char* kInterface = "org.freedesktop.ScreenSaver";

  // The application name and the reason are what the service shows for the inhibit.
  ScreenSaverInhibitor(const QDBusConnection& bus, QString application, QString reason);
  ~ScreenSaverInhibitor() override;

  // Wants the cookie and asks for one unless one is held or asked for.
  void Hold();
  // No longer wants it; a held cookie is given back (one asked for is given back on its reply).
  void Release();
  // While wanted: asks again when no cookie is held and none is asked for.
  void Refresh();

  bool IsWanted() const { return wanted_; }
  bool IsHeld() const { return cookie_.has_value(); }
  bool IsPending() const { return pending_; }

 private:
  void Inhibit();
  static void UnInhibit(QDBusConnection bus, uint32_t cookie);
  void ServiceOwnerChanged(const QString& oldOwner);

  QDBusConnection bus_;
  QString application_;
  QString reason_;
  std::optional<uint32_t> cookie_;
  bool wanted_ = false;
  bool pending_ = false;
  // One log line for a run of failed calls, not one every refresh.
  bool failing_ = false;
  // The bus name of the service that gave the cookie.
  QString cookieOwner_;
  // Lets a reply that arrives after this object has gone know it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Tavrel
