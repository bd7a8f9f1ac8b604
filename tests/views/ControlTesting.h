#pragma once
// Helpers for the controls' tests: a control read from one template element and shown at its
// measured size in a top-level widget (so that QTest's mouse and keys reach it), and a frontmost
// window whose controller records the senders of one command.

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "app/application/DApp.h"
#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "views/view/DStandardViewTypes.h"
#include "QtApplication.h"
#include "WindowStandIns.h"

namespace tavrel::test {

// A control of the standard types read from the element text, its widget shown in a top-level
// widget at the control's calculated minimum size (at least `width` wide).
template <typename T>
class ShownControl {
 public:
  explicit ShownControl(const std::string& text, double width = 0.0) {
    QtApplication();
    Zell::DStandardViewTypes::Register();
    control_ = Zell::DCast<T>(Zell::DObjectFactory::CreateObject(Zell::DXml::Create(text)->ChildByIndex(0)));
    if (!control_ || !control_->Element()) return;
    top_ = std::make_unique<QWidget>();
    top_->resize(400, 200);
    control_->Element()->setParent(top_.get());
    const Zell::DSize size = control_->calculatedMinSize_();
    control_->frame_ = Zell::DRect(10, 10, std::max(size.width, width), size.height);
    control_->Element()->show();
    top_->show();
  }
  ShownControl(const ShownControl&) = delete;
  ShownControl& operator=(const ShownControl&) = delete;
  // The top-level widget goes first: it is not the control's to delete.
  ~ShownControl() {
    if (control_ && control_->Element()) control_->Element()->setParent(nullptr);
  }

  T* operator->() const { return control_.get(); }
  const std::shared_ptr<T>& Control() const { return control_; }
  std::shared_ptr<T>& Control() { return control_; }
  QWidget* Top() const { return top_.get(); }

 private:
  std::shared_ptr<T> control_;
  std::unique_ptr<QWidget> top_;
};

// A frontmost window whose controller answers the command and records who sent it. The
// controller leaves the application again at the end.
class CommandRecorder {
 public:
  explicit CommandRecorder(const std::string& command) {
    QtApplication();
    controller_->SetObjectAction(command, [this](std::shared_ptr<Zell::DObject> sender) { senders.push_back(sender); });
    controller_->SetWindow(window_);
    window_->frontmost_ = true;
  }
  ~CommandRecorder() {
    window_->frontmost_ = false;
    controller_->WindowClosed();
  }
  CommandRecorder(const CommandRecorder&) = delete;
  CommandRecorder& operator=(const CommandRecorder&) = delete;

  std::vector<std::shared_ptr<Zell::DObject>> senders;

 private:
  std::shared_ptr<StandInController> controller_ = Zell::DCreate<StandInController>();
  std::shared_ptr<StandInWindow> window_ = Zell::DCreate<StandInWindow>();
};

}  // namespace tavrel::test
