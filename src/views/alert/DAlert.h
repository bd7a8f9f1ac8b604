#pragma once
// The Qt half of an alert: a modal dialog with the style's standard icon, the message and the
// informative text (wrapping, at most 380 wide) and the buttons right-aligned, the first one the
// default, each at least 80 wide. Built from plain widgets. The modal run goes through a runner
// that tests replace to answer an alert (a seam, not a user feature). UI thread only.

#include <QPointer>

#include <functional>
#include <memory>

#include "views/alert/DAlertXp.h"

class QDialog;
class QWidget;

namespace Zell {

class DAlert : public DAlertXp {
 public:
  // Runs the dialog modally; returns once it is hidden. The default runs Qt's modal loop.
  using ModalRunner = std::function<void(QDialog& dialog)>;

  DAlert();
  ~DAlert() override;

  void Run() override;
  bool RunCustom(std::shared_ptr<DBaseView> view) override;
  bool StopCustom() override;

  // An empty runner restores the default.
  static void SetModalRunner(ModalRunner runner);

 private:
  // Shows the content in a fresh dialog and runs it; whether it was shown.
  bool RunContent(QWidget* content);

  std::unique_ptr<QDialog> dialog_;
  bool answered_ = false;
};

}  // namespace Zell
