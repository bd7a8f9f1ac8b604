#include "views/window/DWindowXp.h"

#include <algorithm>
#include <iostream>

#include "app/controller/DWindowController.h"
#include "core/util/Localize.h"
#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "views/alert/DAlert.h"
#include "views/layout/DGuideLine.h"
#include "views/view/DBaseView.h"
#include "views/window/DWindow.h"

namespace Zell {

DWindowXp::DWindowXp() = default;

DWindowXp::~DWindowXp() = default;

void DWindowXp::Init() {
  DWindowBase::Init();
  maxSize_ = DSize(DBaseViewXp::kUnbounded, DBaseViewXp::kUnbounded);
}

bool DWindowXp::Deserialize(std::shared_ptr<DXml> element) {
  minSize_ = kTemplateMinSize;
  const bool read = element && element->GetNode() && DObject::Deserialize(element);
  if (read) {
    std::shared_ptr<DXml> viewElement;
    for (int index = 0;; ++index) {
      auto child = element->ChildByIndex(index);
      if (!child) break;
      const std::string tag = child->Tag();
      if (tag.empty()) continue;
      if (tag == kGuideLineTag) {
        AddGuideLine(child);
      } else if (!viewElement && DObjectFactory::HasCreator(child)) {
        viewElement = child;
      } else {
        // Without effect; printed so that a template author sees what was left out.
        std::cout << child->Print();
      }
    }
    if (viewElement) {
      if (auto view = CreateContentView(viewElement)) SetView(view);
    }
  }
  contentSize_ = defaultSize_().IsEmpty() ? currentMinSize_() : defaultSize_();
  PerformLayout();
  return read;
}

void DWindowXp::DidChangeProperty(const DProperty& property) {
  DWindowBase::DidChangeProperty(property);
  if ((&property == &minSize_ || &property == &maxSize_) && rootView_) {
    UpdateMinMaxSize();
  } else if (&property == &contentSize_) {
    SetContentSize(contentSize_());
  }
}

void DWindowXp::SetController(std::shared_ptr<DWindowController> controller) {
  if (!controller) return;
  controller_ = controller;
  TryAttachToWindow();
}

void DWindowXp::SetView(std::shared_ptr<DBaseView> view) {
  rootView_ = view;
  if (view) {
    currentMinSize_ = view->calculatedMinSize_();
    currentMaxSize_ = view->calculatedMaxSize_();
  }
  UpdateMinMaxSize();
  TryAttachToWindow();
}

void DWindowXp::UpdateMinMaxSize() {
  if (!rootView_) return;
  const DSize calculatedMin = rootView_->calculatedMinSize_();
  const DSize calculatedMax = rootView_->calculatedMaxSize_();
  const DSize minimum = minSize_();
  const DSize maximum = maxSize_();
  currentMinSize_ = DSize(std::min(std::max(minimum.width, calculatedMin.width), calculatedMax.width),
                          std::min(std::max(minimum.height, calculatedMin.height), calculatedMax.height));
  currentMaxSize_ = DSize(std::min(maximum.width, calculatedMax.width), std::min(maximum.height, calculatedMax.height));
}

void DWindowXp::PerformLayout() {
  if (rootView_) rootView_->LayoutIfNeeded();
}

void DWindowXp::SetContentSize(const DSize& size) {
  if (!rootView_) return;
  if (rootView_->frame_().size == size) return;
  for (const auto& [name, guide] : guideLines_) guide->position = -1.0;
  rootView_->frame_ = DRect(0.0, 0.0, size.width, size.height);
}

bool DWindowXp::TryAttachToWindow() {
  if (!Controller() || !rootView_) return false;
  if (rootView_->Window().get() != this) {
    rootView_->AttachToWindow(As<DWindowXp>());
    rootView_->SetNeedsLayout();
    viewsLoaded_.NotifyObservers();
  }
  return true;
}

std::shared_ptr<DBaseView> DWindowXp::CreateContentView(std::shared_ptr<DXml> element) {
  return DCast<DBaseView>(DObjectFactory::CreateObject(std::move(element)));
}

namespace {

// A new alert whose parent is the window (no parent for a window without a Qt half).
std::shared_ptr<DAlert> AlertOf(DWindowXp& window) {
  auto alert = std::make_shared<DAlert>();
  alert->SetOption(0);
  alert->SetParentWindow(window.As<DWindow>());
  return alert;
}

}  // namespace

void DWindowXp::RunAlert(int style, const std::string& title, const std::string& message,
                         const std::string& informative, std::vector<std::string> buttons,
                         std::function<void(std::string)> completion) {
  std::make_shared<DAlert>()->ShowWithStyle(static_cast<DAlertXp::Style>(style), 0, As<DWindow>(), title, message,
                                            informative, std::move(buttons), std::move(completion));
}

void DWindowXp::RunAlertWithButtons(const std::string& title, const std::string& message,
                                    const std::string& informative, std::vector<std::string> buttons,
                                    std::function<void(std::string)> completion) {
  AlertOf(*this)->Show(title, message, informative, std::move(buttons), std::move(completion));
}

void DWindowXp::RunCustomAlert(const std::string& title, std::shared_ptr<DDialogController> controller,
                               std::function<void(std::string)> completion) {
  DAlertXp::RunDialogController(title, As<DWindow>(), std::move(controller), std::move(completion));
}

void DWindowXp::ShowWarning(const std::string& message, const std::string& informative) {
  AlertOf(*this)->ShowWarning(Localize("Warning"), message, informative, nullptr);
}

void DWindowXp::ShowErrorWithRecovery(const std::string& message, const std::string& recovery) {
  AlertOf(*this)->ShowError(Localize("Error"), message, recovery, nullptr);
}

void DWindowXp::ShowError(const std::string& message) {
  ShowErrorWithRecovery(message, Localize("Try again. If the problem continues, contact technical support."));
}

std::shared_ptr<DBaseView> DWindowXp::FindViewByName(const std::string& name) {
  return rootView_ ? rootView_->FindViewByName(name) : nullptr;
}

std::shared_ptr<DObject> DWindowXp::FindViewObjectByName(const std::string& name) { return FindViewByName(name); }

std::shared_ptr<DObject> DWindowXp::FindViewObjectByProperty(const std::string& key, const std::string& text) {
  return FindViewByProperty(key, text);
}

std::shared_ptr<DBaseView> DWindowXp::FindViewByProperty(const std::string& key, const std::string& text) {
  return rootView_ ? rootView_->FindViewByProperty(key, text) : nullptr;
}

bool DWindowXp::FindViewsByProperty(std::vector<std::shared_ptr<DBaseView>>& list, const std::string& key,
                                    const std::string& text) {
  return rootView_ && rootView_->FindViewsByProperty(list, key, text);
}

void DWindowXp::AddGuideLine(std::shared_ptr<DXml> element) {
  auto guide = DCreate<DGuideLine>();
  guide->DObject::Deserialize(element);
  if (guide->name_().empty()) return;
  guideLines_[guide->name_()] = guide;
}

std::shared_ptr<DGuideLine> DWindowXp::GuideLineByName(const std::string& name) const {
  auto found = guideLines_.find(name);
  return found == guideLines_.end() ? nullptr : found->second;
}

void DWindowXp::GetGuideLines(std::vector<std::shared_ptr<DGuideLine>>& list) const {
  for (const auto& [name, guide] : guideLines_) list.push_back(guide);
}

void DWindowXp::BeginGuideLineLayout() {
  if (guideLineLayoutDepth_++ != 0) return;
  for (const auto& [name, guide] : guideLines_) guide->changed = false;
}

void DWindowXp::EndGuideLineLayout() {
  if (guideLineLayoutDepth_ == 0 || --guideLineLayoutDepth_ != 0) return;
  if (guideLineLayoutBusy_) return;
  guideLineLayoutBusy_ = true;
  std::vector<std::string> moved;
  for (const auto& [name, guide] : guideLines_) {
    if (guide->changed) moved.push_back(name);
  }
  for (const auto& name : moved) {
    std::vector<std::shared_ptr<DBaseView>> views;
    if (rootView_) rootView_->FindViewsByProperty(views, DBaseViewXp::kGuideLine, name);
    for (const auto& view : views) {
      if (auto parent = view->ParentView()) parent->LayoutIfNeeded();
    }
  }
  guideLineLayoutBusy_ = false;
  EditorRedrawGuidelines();
}

}  // namespace Zell
