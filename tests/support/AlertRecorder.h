#pragma once
// Shows alerts for the life of the object (whatever the environment says) and records each one as
// "title | message | informative" instead of waiting for an answer: it is closed at once, as with
// its close box. UI thread only; the previous state comes back at the end.

#include <QDialog>
#include <QLabel>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "views/alert/DAlert.h"
#include "views/alert/DAlertXp.h"

namespace tavrel::test {

class AlertRecorder {
 public:
  AlertRecorder() {
    if (const char* disabled = std::getenv(Zell::DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS)) disabled_ = disabled;
    unsetenv(Zell::DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS);
    Zell::DAlert::SetModalRunner([this](QDialog& dialog) {
      const auto text = [&dialog](const char* name) {
        auto* label = dialog.findChild<QLabel*>(name);
        return label ? label->text().toStdString() : std::string();
      };
      alerts.push_back(dialog.windowTitle().toStdString() + " | " + text("Message1") + " | " + text("Message2"));
      dialog.reject();
    });
  }
  ~AlertRecorder() {
    Zell::DAlert::SetModalRunner(nullptr);
    if (disabled_) setenv(Zell::DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS, disabled_->c_str(), 1);
  }
  AlertRecorder(const AlertRecorder&) = delete;
  AlertRecorder& operator=(const AlertRecorder&) = delete;

  std::vector<std::string> alerts;

 private:
  std::optional<std::string> disabled_;
};

}  // namespace tavrel::test
