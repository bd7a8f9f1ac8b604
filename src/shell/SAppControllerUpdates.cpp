// The update check: when it is due, the request to the maker's feed, the reading of its reply and
// the alerts that follow.

#include "SAppController.h"

#include <QByteArray>

#include <limits>
#include <utility>

#include "SAppPreferences.h"
#include "DesktopAlerts.h"
#include "app/workspace/DWorkspace.h"
#include "core/util/DTime.h"
#include "core/util/Localize.h"
#include "core/util/Log.h"
#include "core/util/SystemInfo.h"
#include "core/xml/DXml.h"
#include "views/alert/DAlert.h"

#ifndef TAVREL_UPDATE_HOST
#define TAVREL_UPDATE_HOST "updates.quillmarsh.com"
#endif

namespace {

constexpr std::int64_t kDaySeconds = 86400;
constexpr int kHttpOk = 200;

SAppController::UpdateFeedSettings& CurrentFeed() {
  static SAppController::UpdateFeedSettings feed{std::string("https://") + TAVREL_UPDATE_HOST +
                                                 SAppController::kUpdateFeedPath};
  return feed;
}

// Every byte but the unreserved ones escaped: the system's version text may hold spaces or "&".
std::string QueryValue(const std::string& value) {
  return QByteArray::fromStdString(value).toPercentEncoding().toStdString();
}

std::string ValueOrDefault(const std::map<std::string, std::string>& values, const char* key,
                           const std::string& fallback) {
  const auto found = values.find(key);
  return found == values.end() || found->second.empty() ? fallback : found->second;
}

// At most `limit` bytes of the text, cut before a character, never inside one.
std::string Capped(std::string text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

// now - then without overflow: a hand-edited time far in the past or future saturates.
std::int64_t ElapsedSeconds(std::int64_t now, std::int64_t then) {
  std::int64_t elapsed = 0;
  if (__builtin_sub_overflow(now, then, &elapsed))
    return then < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return elapsed;
}

}  // namespace

SAppController::UpdateFeedSettings SAppController::UpdateFeed() { return CurrentFeed(); }

SAppController::UpdateFeedSettings SAppController::SetUpdateFeed(UpdateFeedSettings settings) {
  return std::exchange(CurrentFeed(), std::move(settings));
}

bool SAppController::IsUpdateCheckDue(const std::string& frequency, std::int64_t elapsedSeconds) {
  if (frequency == "N") return false;
  if (frequency == "D") return elapsedSeconds > kDaySeconds;
  if (frequency == "M") return elapsedSeconds > 30 * kDaySeconds;
  return elapsedSeconds > 7 * kDaySeconds;
}

void SAppController::CheckForUpdates() {
  auto preferences = std::dynamic_pointer_cast<SAppPreferences>(preferences_());
  if (!preferences) return;
  const std::int64_t elapsed = ElapsedSeconds(Zell::DTime::SecondsSince1970(), preferences->checkForUpdateLastTime_());
  if (IsUpdateCheckDue(preferences->checkForUpdateFrequence_(), elapsed)) RequestUpdateInfo(true);
}

std::string SAppController::UpdateRequestAddress() const {
  return CurrentFeed().address + "?version=" + QueryValue(version_()) +
         "&OSVersion=" + QueryValue(Zell::OperatingSystemVersion()) + "&productid=" + kUpdateProductCode;
}

void SAppController::RequestUpdateInfo(bool automatic) {
  std::weak_ptr<SAppController> weak = As<SAppController>();
  auto answered = [weak, automatic](std::string body, int status, std::string error) {
    if (auto self = weak.lock()) self->HandleUpdateResponse(body, status, error, automatic);
  };
  Zell::SendHttpRequestAsync(UpdateRequestAddress(), kUpdateTimeoutSeconds, 0, answered);
}

bool SAppController::ParseUpdateReply(const std::string& body, std::map<std::string, std::string>& values) {
  auto document = Zell::DXml::Create(body);
  auto update = document ? document->DescendantByTag("Update") : nullptr;
  if (!update) return false;
  bool stored = false;
  for (int i = 0; auto child = update->ChildByIndex(i); ++i) {
    if (!child->IsElement() || child->Tag().empty()) continue;
    values[child->Tag()] = child->Value();
    stored = true;
  }
  return stored;
}

void SAppController::HandleUpdateResponse(const std::string& body, int status, const std::string& /*error*/,
                                          bool automatic) {
  // Stored before any alert: the alerts are modal and the user may leave one open for long.
  if (status == kHttpOk) {
    if (auto preferences = std::dynamic_pointer_cast<SAppPreferences>(preferences_()))
      preferences->checkForUpdateLastTime_ = static_cast<std::int64_t>(Zell::DTime::SecondsSince1970());
  }

  std::map<std::string, std::string> reply;
  ParseUpdateReply(body, reply);
  const std::string latest = ValueOrDefault(reply, "LatestVersion", "");
  // Only a web page is opened: the reply could otherwise have the desktop open a local file or
  // any other kind of address. Anything else counts as no address.
  const std::string address = Zell::DWorkspace::ValidRemoteAddress(ValueOrDefault(reply, "UpdateUrl", ""));

  if (status != kHttpOk || latest.empty() || address.empty()) {
    if (!automatic) {
      Zell::DAlertXp::ThrowErrorAlert(Zell::Localize("Error"), Zell::Localize("Check for updates failed."),
                                      Zell::Localize("Please try again later."));
      Zell::Log("Response:\n---\n%s\n---\n", body.c_str());
    }
    return;
  }
  // The version as the alerts name it, held to what a line shows: a feed's megabytes of version
  // would take seconds to lay out.
  const std::string shownVersion = Capped(latest, kMaxUpdateVersionLength);
  if (CompareVersions(latest, version_()) <= 0) {
    if (!automatic)
      Zell::DAlertXp::ThrowInformationAlert(
          "", Zell::Localize("You're up-to-date!"),
          Zell::Localize("Tavrel %1 is currently the newest version available.", {shownVersion}));
    return;
  }
  // The feed's texts, held to what an alert can show.
  const auto text = [&reply](const char* key, const std::string& fallback, int limit) {
    return Capped(ValueOrDefault(reply, key, fallback), static_cast<size_t>(limit));
  };
  const std::string accept = text("AcceptButtonTitle", Zell::Localize("Update Now"), kMaxUpdateButtonTitleLength);
  const std::string cancel = text("CancelButtonTitle", Zell::Localize("Cancel"), kMaxUpdateButtonTitleLength);
  const std::string message =
      text("MessageText", Zell::Localize("A newer version of Tavrel is available!"), kMaxUpdateTextLength);
  const std::string informative = text(
      "InformativeText", Zell::Localize("Tavrel %1 is available for download", {shownVersion}), kMaxUpdateTextLength);
  // By the button's place, not its title: the reply may give both buttons one title.
  auto alert = std::make_shared<Zell::DAlert>();
  std::weak_ptr<Zell::DAlert> shown = alert;
  alert->Show(Zell::Localize("Update Available"), message, informative, {accept, cancel},
              [shown, address](const std::string&) {
                const auto answered = shown.lock();
                if (answered && answered->PressedButton() == 0) DesktopAlerts::OpenPage(address);
              });
}
