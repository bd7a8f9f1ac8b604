#include "views/alert/DAlertXp.h"

#include <algorithm>
#include <cstdlib>

#include "core/util/Log.h"
#include "views/alert/DAlert.h"
#include "views/alert/DDialogController.h"
#include "views/view/DBaseView.h"
#include "views/window/DWindow.h"

namespace Zell {

DAlertXp::DAlertXp() = default;

DAlertXp::~DAlertXp() = default;

void DAlertXp::ThrowErrorAlert(const std::string& title, const std::string& message, const std::string& informative) {
  std::make_shared<DAlert>()->ShowError(title, message, informative, [](std::string) {});
}

void DAlertXp::ThrowInformationAlert(const std::string& title, const std::string& message,
                                     const std::string& informative) {
  std::make_shared<DAlert>()->ShowInformation(title, message, informative, [](std::string) {});
}

void DAlertXp::ThrowWarningAlert(const std::string& title, const std::string& message, const std::string& informative) {
  std::make_shared<DAlert>()->ShowWarning(title, message, informative, [](std::string) {});
}

void DAlertXp::ShowAlert(const std::string& title, const std::string& message, const std::string& informative,
                         std::vector<std::string> buttons, Completion completion) {
  std::make_shared<DAlert>()->Show(title, message, informative, std::move(buttons), std::move(completion));
}

void DAlertXp::RunDialogController(const std::string& title, std::shared_ptr<DWindow> parent,
                                   std::shared_ptr<DDialogController> controller, Completion completion) {
  if (!controller) return;
  auto alert = std::make_shared<DAlert>();
  alert->SetTitle(title);
  controller->SetAlert(alert);
  if (parent) {
    alert->SetParentWindow(parent);
    alert->SetOption(0);
  }
  auto answered = std::make_shared<bool>(false);
  std::weak_ptr<DDialogController> weak = controller;
  const bool shown = alert->RunDialog(controller, [weak, completion, answered](std::string name) {
    *answered = true;
    if (completion) completion(name);
    if (auto running = weak.lock()) {
      running->SetAlert(nullptr);
      running->SetCompletion(nullptr);
    }
  });
  // Closed without a button: the caller still hears of it, with no name.
  if (shown && !*answered && !AlertsAreDisabled() && completion) completion(std::string());
  controller->SetAlert(nullptr);
  controller->SetCompletion(nullptr);
}

bool DAlertXp::RunDialog(std::shared_ptr<DDialogController> controller, Completion completion) {
  if (!controller) return false;
  controller->SetCompletion([completion](std::string name) {
    if (completion) completion(name);
  });
  auto view = controller->View();
  if (view) {
    DRect frame = view->frame_();
    const DSize minimum = view->calculatedMinSize_();
    frame.size.width = std::max(frame.size.width, minimum.width);
    frame.size.height = std::max(frame.size.height, minimum.height);
    view->frame_ = frame;
    view->LayoutIfNeeded();
  }
  return RunCustom(view);
}

void DAlertXp::Show(const std::string& title, const std::string& message, const std::string& informative,
                    std::vector<std::string> buttons, Completion completion) {
  ShowWithStyle(kNone, option_, parent_, title, message, informative, std::move(buttons), std::move(completion));
}

void DAlertXp::ShowError(const std::string& title, const std::string& message, const std::string& informative,
                         Completion completion) {
  ShowWithStyle(kError, option_, parent_, title, message, informative, buttons_, std::move(completion));
}

void DAlertXp::ShowWarning(const std::string& title, const std::string& message, const std::string& informative,
                           Completion completion) {
  ShowWithStyle(kWarning, option_, parent_, title, message, informative, buttons_, std::move(completion));
}

void DAlertXp::ShowInformation(const std::string& title, const std::string& message, const std::string& informative,
                               Completion completion) {
  ShowWithStyle(kInformation, option_, parent_, title, message, informative, buttons_, std::move(completion));
}

void DAlertXp::ShowWithStyle(Style style, int option, std::weak_ptr<DWindow> parent, const std::string& title,
                             const std::string& message, const std::string& informative,
                             std::vector<std::string> buttons, Completion completion) {
  style_ = style;
  option_ = option;
  parent_ = std::move(parent);
  title_ = title;
  message_ = message;
  informative_ = informative;
  buttons_ = std::move(buttons);
  completion_ = std::move(completion);
  RunWithDefaults();
}

void DAlertXp::RunWithDefaults() {
  if (buttons_.empty()) buttons_ = {"OK"};
  Log("Alert: %s: %s %s", title_.c_str(), message_.c_str(), informative_.c_str());
  Run();
}

bool DAlertXp::AlertsAreDisabled() {
  const char* value = std::getenv(ENVIRONMENT_VARIABLE_DISABLE_ALERTS);
  return value != nullptr && value[0] != '\0';
}

}  // namespace Zell
