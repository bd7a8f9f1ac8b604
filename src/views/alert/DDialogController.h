#pragma once
// The controller of a modal dialog whose content is a view tree of the product's own, built from a
// view template. It watches the dialog's buttons by name; a click closes the running dialog and
// reports the button's name to whoever ran it. The alert system runs it (DAlertXp::
// RunDialogController) and sets its alert and completion for the time the dialog runs. UI thread only.

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "app/controller/DController.h"

namespace Zell {

class DAlert;
class DBaseView;
class DXml;

class DDialogController : public DController {
 public:
  using Completion = std::function<void(std::string)>;

  DDialogController();
  ~DDialogController() override;

  // The content view made from the element (empty when the element makes none); false for an
  // invalid element, which changes nothing.
  bool LoadView(std::shared_ptr<DXml> element);
  // False for an empty text or one that does not parse; else as LoadView.
  bool LoadViewFromText(const std::string& text);
  std::shared_ptr<DBaseView> View() const { return view_; }
  void SetView(std::shared_ptr<DBaseView> view) { view_ = std::move(view); }

  // Watches the button of that name in the content view: a click ends the dialog with the name.
  // False without a content view or without such a button. Watching a button again changes
  // nothing: one click reports once.
  bool ObserveButton(const std::string& name);
  // Closes the running dialog and reports the name; nothing while no dialog runs.
  void ButtonClicked(const std::string& name);

  void SetAlert(std::shared_ptr<DAlert> alert) { alert_ = std::move(alert); }
  std::shared_ptr<DAlert> Alert() const { return alert_; }
  void SetCompletion(Completion completion) { completion_ = std::move(completion); }
  const Completion& GetCompletion() const { return completion_; }

 private:
  Completion completion_;
  std::shared_ptr<DBaseView> view_;
  std::shared_ptr<DAlert> alert_;
};

}  // namespace Zell
