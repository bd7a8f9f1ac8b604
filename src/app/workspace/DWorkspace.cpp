/*
 * Turns text into checked URLs and passes them to a replaceable launcher, which by default is Qt's
 * desktop services and the session bus. Remote addresses go through ValidRemoteAddress and local
 * paths through LocalFileUrl, so the launcher gets only http, https or file URLs from here. The
 * launcher is one static value shared by every call.
 */
#include "app/workspace/DWorkspace.h"

#include <QByteArray>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QStringList>
#include <QUrl>

#include "app/application/QStringConversion.h"
#include "core/util/DPath.h"
#include "core/util/Log.h"

namespace Zell {
namespace {

bool DesktopOpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

// The freedesktop file manager interface, over the session bus.
bool DesktopShowItems(const std::vector<std::string>& addresses) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QStringList uris;
  for (const std::string& address : addresses) uris << ToQString(address);
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // ShowItems takes the list of addresses and a startup id; the id is left empty.
  call << uris << QString();
  // The calling thread waits here for at most 5000 ms; an error reply or a time-out returns false,
  // which leads the caller to its fallback.
  const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
  return reply.type() == QDBusMessage::ReplyMessage;
}

DWorkspace::Launcher& CurrentLauncher() {
  static DWorkspace::Launcher launcher{DesktopOpenUrl, DesktopShowItems};
  return launcher;
}

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path.front() == '/'; }

// The file address of the path's own bytes, each byte that is not unreserved percent-encoded, so that
// a name that is not UTF-8 still names its file (a QString of the path would have replaced its bytes).
QUrl LocalFileUrl(const std::string& path) {
  // Slashes stay as separators, while "#", "?" and "%" are encoded so that they cannot start a
  // fragment, a query or an escape: "/a #1.mov" becomes "/a%20%231.mov".
  const QByteArray encoded = QByteArray::fromStdString(path).toPercentEncoding("/");
  return QUrl(QStringLiteral("file://") + QString::fromLatin1(encoded), QUrl::StrictMode);
}

}  // namespace

DWorkspace::Launcher DWorkspace::SetLauncher(Launcher launcher) {
  Launcher previous = CurrentLauncher();
  // Empty members are filled in before storing, because the callers invoke both functions without
  // testing them.
  if (!launcher.openUrl) launcher.openUrl = DesktopOpenUrl;
  if (!launcher.showItems) launcher.showItems = DesktopShowItems;
  CurrentLauncher() = std::move(launcher);
  return previous;
}

std::string DWorkspace::ValidRemoteAddress(const std::string& text) {
  if (text.empty()) return {};
  const QUrl url(ToQString(text), QUrl::StrictMode);
  // A text without a scheme, such as "example/page", parses as a relative URL and is refused here.
  if (!url.isValid() || url.isRelative()) return {};
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) return {};
  if (url.host().isEmpty()) return {};
  return FromQString(url.toString(QUrl::FullyEncoded));
}

std::string DWorkspace::FileAddress(const std::string& path) {
  if (!IsAbsolutePath(path)) return {};
  return FromQString(LocalFileUrl(path).toString(QUrl::FullyEncoded));
}

void DWorkspace::OpenUrl(const std::string& text) {
  if (text.empty()) return;
  // The leading slash alone decides, so "//host/page" is taken as a local path.
  if (IsAbsolutePath(text))
    OpenLocalFile(text);
  else
    OpenRemoteUrl(text);
}

bool DWorkspace::OpenRemoteUrl(const std::string& address) {
  if (address.empty()) return false;
  const std::string valid = ValidRemoteAddress(address);
  if (valid.empty()) {
    Log("refused to open an address that is not http or https: %s", address.c_str());
    return false;
  }
  // Opens the re-encoded form that passed the check, not the caller's text.
  return CurrentLauncher().openUrl(QUrl(ToQString(valid), QUrl::StrictMode));
}

bool DWorkspace::OpenLocalFile(const std::string& path) {
  if (!IsAbsolutePath(path)) {
    if (!path.empty()) Log("refused to open a relative path: %s", path.c_str());
    return false;
  }
  return CurrentLauncher().openUrl(LocalFileUrl(path));
}

void DWorkspace::OpenWithBrowser(const std::string& address) { OpenRemoteUrl(address); }

bool DWorkspace::TryToShowInFilesystem(const std::string& path) {
  if (!IsAbsolutePath(path)) return false;
  // True means that the service replied without an error, which ends the attempt before the
  // fallback.
  if (CurrentLauncher().showItems({FileAddress(path)})) return true;
  // Without the file manager service, the folder opens without the selection.
  return OpenLocalFile(DPath::Folder(path));
}

void DWorkspace::CopyPathToClipboard(const std::string& path) {
  const std::string address = FileAddress(path);
  if (address.empty()) return;
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(ToQString(address));
}

}  // namespace Zell
