#pragma once
// The portable half of an alert: a modal message with a style (its icon), a title, a message, an
// informative text and a row of buttons, whose completion receives the title of the button pressed.
// The static entry points make a new alert, run it and return once it has been answered. Every
// alert is logged; the environment variable ZELL_DISABLE_ALERTS, set to any non-empty value,
// suppresses showing them. UI thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/object/DSharable.h"

namespace Zell {

class DBaseView;
class DDialogController;
class DWindow;

class DAlertXp : public DSharable {
 public:
  enum Style : int { kNone = 0, kInformation = 1, kWarning = 2, kError = 3 };
  using Completion = std::function<void(std::string)>;

  static constexpr const char* ENVIRONMENT_VARIABLE_DISABLE_ALERTS = "ZELL_DISABLE_ALERTS";

  DAlertXp();
  ~DAlertXp() override;

  static void ThrowErrorAlert(const std::string& title, const std::string& message, const std::string& informative);
  static void ThrowInformationAlert(const std::string& title, const std::string& message,
                                    const std::string& informative);
  static void ThrowWarningAlert(const std::string& title, const std::string& message, const std::string& informative);
  static void ShowAlert(const std::string& title, const std::string& message, const std::string& informative,
                        std::vector<std::string> buttons, Completion completion);
  // Runs the controller's content view in a new alert with the title, owned by the parent while it
  // is visible. The completion receives the name of the button that ended the dialog, or the empty
  // text when it was closed otherwise (its close box, Escape); afterwards the controller has no
  // alert and no completion, ready to run again.
  static void RunDialogController(const std::string& title, std::shared_ptr<DWindow> parent,
                                  std::shared_ptr<DDialogController> controller, Completion completion);

  void Show(const std::string& title, const std::string& message, const std::string& informative,
            std::vector<std::string> buttons, Completion completion);
  void ShowError(const std::string& title, const std::string& message, const std::string& informative,
                 Completion completion);
  void ShowWarning(const std::string& title, const std::string& message, const std::string& informative,
                   Completion completion);
  void ShowInformation(const std::string& title, const std::string& message, const std::string& informative,
                       Completion completion);
  void ShowWithStyle(Style style, int option, std::weak_ptr<DWindow> parent, const std::string& title,
                     const std::string& message, const std::string& informative, std::vector<std::string> buttons,
                     Completion completion);
  // One "OK" button when there are none, the log line, then Run.
  void RunWithDefaults();
  bool CloseCustom() { return StopCustom(); }
  // Gives the controller a completion that passes names on, grows its view to at least its
  // calculated minimum and runs it; false without a controller.
  bool RunDialog(std::shared_ptr<DDialogController> controller, Completion completion);

  // Shows the alert and returns once it has been answered (or at once when alerts are disabled).
  virtual void Run() = 0;
  // Shows a view as the alert's content, modally; true when shown (or suppressed).
  virtual bool RunCustom(std::shared_ptr<DBaseView> view) = 0;
  // Ends the modal run.
  virtual bool StopCustom() = 0;

  static bool AlertsAreDisabled();

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }
  const std::string& Message() const { return message_; }
  void SetMessage(std::string message) { message_ = std::move(message); }
  const std::string& InformativeText() const { return informative_; }
  void SetInformativeText(std::string text) { informative_ = std::move(text); }
  const std::vector<std::string>& ButtonTitles() const { return buttons_; }
  void SetButtonTitles(std::vector<std::string> buttons) { buttons_ = std::move(buttons); }
  const Completion& GetCompletion() const { return completion_; }
  void SetCompletion(Completion completion) { completion_ = std::move(completion); }
  Style GetStyle() const { return style_; }
  void SetStyle(Style style) { style_ = style; }
  int Option() const { return option_; }
  void SetOption(int option) { option_ = option; }
  // The position of the button that answered the last run, from 0; -1 when none did. Titles may
  // repeat: this tells the buttons apart.
  int PressedButton() const { return pressedButton_; }
  void SetPressedButton(int index) { pressedButton_ = index; }
  std::shared_ptr<DWindow> ParentWindow() const { return parent_.lock(); }
  void SetParentWindow(std::weak_ptr<DWindow> parent) { parent_ = std::move(parent); }

 private:
  Style style_ = kNone;
  int option_ = 1;
  int pressedButton_ = -1;
  std::weak_ptr<DWindow> parent_;
  std::string title_ = "Alert";
  std::string message_ = "An error occurred.";
  std::string informative_;
  std::vector<std::string> buttons_;
  Completion completion_;
};

}  // namespace Zell
