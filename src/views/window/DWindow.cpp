#include "views/window/DWindow.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DWindowController.h"
#include "app/resources/DAppResources.h"
#include "core/util/Log.h"
#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "views/view/DBaseView.h"
#include "views/window/DQtWin.h"

namespace Zell {
namespace {

// The largest size a widget takes (QWIDGETSIZE_MAX).
constexpr double kLargestWidgetSize = 16777215.0;

int Whole(double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, kLargestWidgetSize))); }

// Whether the template can make its root view: true when one of its elements is a view type, or
// when it names nothing but guide lines (an empty window); false when it names only elements that
// make nothing, such as a view type no one registered.
bool TemplateMakesItsView(const std::shared_ptr<DXml>& element) {
  bool other = false;
  for (int index = 0;; ++index) {
    auto child = element->ChildByIndex(index);
    if (!child) return !other;
    if (child->Tag().empty() || child->Tag() == DWindowXp::kGuideLineTag) continue;
    if (DObjectFactory::HasCreator(child)) return true;
    other = true;
  }
}

}  // namespace

DWindow::DWindow() = default;

DWindow::~DWindow() {
  if (!window_) return;
  window_->SetOwner(nullptr);
  if (window_->IsHandlingEvent()) {
    window_->hide();
    window_->deleteLater();
  } else {
    delete window_.data();
  }
}

void DWindow::Init() {
  DWindowXp::Init();
  window_ = new DQtWin(As<DWindow>());
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  canvas_ = new QWidget;
  layout->addWidget(canvas_, 1);
}

std::shared_ptr<DWindow> DWindow::CreateFromTemplate(const std::string& name) {
  // Never makes the application object for a look-up; without one there are no resources.
  auto application = DAppIfCreated();
  auto resources = application ? application->Resources() : nullptr;
  return CreateFromTemplateElement(name, resources ? resources->FindXmlByTagAndName(StaticType(), name) : nullptr);
}

std::shared_ptr<DWindow> DWindow::CreateFromTemplateElement(const std::string& name, std::shared_ptr<DXml> element) {
  if (!element) {
    Log("Cannot find window '%s'", name.c_str());
    return nullptr;
  }
  // A template whose view cannot be made is broken: no window rather than an empty one.
  if (!TemplateMakesItsView(element)) {
    Log("Cannot create the view of window '%s'", name.c_str());
    return nullptr;
  }
  return CreateFromXml(element);
}

std::shared_ptr<DWindow> DWindow::CreateFromXml(std::shared_ptr<DXml> element) {
  if (!element || !element->GetNode()) return nullptr;
  auto window = DCreate<DWindow>();
  window->Deserialize(element);
  return window;
}

bool DWindow::Deserialize(std::shared_ptr<DXml> element) {
  if (element && types::convert<bool>(element->Attribute(kIsToolWindow))) {
    window_->setWindowFlag(Qt::Tool, true);
    topmost_ = true;
  }
  return DWindowXp::Deserialize(element);
}

void DWindow::DidChangeProperty(const DProperty& property) {
  if (&property == &contentSize_ && !loaded_) pendingContentSize_ = contentSize_();
  DWindowXp::DidChangeProperty(property);
  if (!window_) return;
  if (&property == &topmost_) {
    const bool shown = window_->isVisible();
    window_->setWindowFlag(Qt::WindowStaysOnTopHint, topmost_());
    // Changing the flags hides a shown widget.
    if (shown) window_->show();
  } else if (&property == &title_) {
    window_->setWindowTitle(QString::fromStdString(title_()));
  } else if (&property == &contentSize_) {
    if (loaded_ && !IsMaximized() && !IsMinimized()) ApplySize(contentSize_());
  } else if (&property == &currentMinSize_ || &property == &currentMaxSize_) {
    if (loaded_) ResetMinMaxWindowSize();
  } else if (&property == &frontmost_) {
    if (frontmost_()) Activate();
  }
}

void DWindow::Show(bool activate) {
  if (!window_) return;
  window_->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
  if (!loaded_) {
    // Sized before the first show, so that Qt does not fit the window to its content's hint.
    ResetMinMaxWindowSize();
    if (!pendingContentSize_.IsEmpty()) ApplySize(pendingContentSize_);
  }
  window_->show();
  visible_ = true;
}

void DWindow::Hide() {
  visible_ = false;
  if (window_) window_->hide();
}

void DWindow::Close() {
  visible_ = false;
  if (closing_ || !window_) return;
  closing_ = true;
  window_->close();
  closing_ = false;
}

void DWindow::Activate() {
  if (!window_ || !window_->isVisible()) return;
  window_->raise();
  window_->activateWindow();
}

bool DWindow::TryToClose() {
  auto controller = Controller();
  if (!controller || closing_) return true;
  // Kept alive through the protocol, which may drop the controller's hold on this window.
  auto self = As<DWindow>();
  closing_ = true;
  const bool closed = controller->TryToClose();
  closing_ = false;
  return closed;
}

void DWindow::SetView(std::shared_ptr<DBaseView> view) {
  DWindowXp::SetView(view);
  if (!view || !canvas_) return;
  if (QWidget* element = view->Element()) {
    element->setParent(canvas_);
    DBaseView::PlaceWidget(element, view->frame_());
    element->setVisible(view->visible_());
  }
}

bool DWindow::TryAttachToWindow() { return attached_ && DWindowXp::TryAttachToWindow(); }

void DWindow::NativeWindowAttached() {
  attached_ = true;
  TryAttachToWindow();
}

void DWindow::NativeWindowLoaded() {
  if (beforeLoad_) {
    auto hook = std::move(beforeLoad_);
    beforeLoad_ = nullptr;
    hook(As<DWindow>());
  }
  ResetMinMaxWindowSize();
  loaded_ = true;
  if (!pendingContentSize_.IsEmpty()) ApplySize(pendingContentSize_);
  if (afterLoad_) {
    auto hook = std::move(afterLoad_);
    afterLoad_ = nullptr;
    hook(As<DWindow>());
  }
}

void DWindow::WindowSizeChanged() {
  if (!window_) return;
  const DSize size(window_->width(), window_->height() - MenuHeight());
  contentSize_ = size;
  SetContentSize(size);
}

void DWindow::ApplySize(const DSize& content) {
  const DSize chrome = ChromeSize();
  window_->resize(Whole(chrome.width + content.width), Whole(chrome.height + content.height));
}

void DWindow::ResetMinMaxWindowSize() {
  if (!window_) return;
  const DSize chrome = ChromeSize();
  double largestWidth = kLargestWidgetSize;
  double largestHeight = kLargestWidgetSize;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    largestWidth = screen->virtualGeometry().width();
    largestHeight = screen->virtualGeometry().height();
  }
  // The chrome (the menu strip's band) adds to the content's limits, both ways.
  const double maxWidth = std::min(currentMaxSize_().width, largestWidth) + chrome.width;
  const double maxHeight = std::min(currentMaxSize_().height, largestHeight) + chrome.height;
  window_->setMaximumSize(Whole(maxWidth), Whole(maxHeight));
  window_->setMinimumSize(Whole(std::min(currentMinSize_().width + chrome.width, maxWidth)),
                          Whole(std::min(currentMinSize_().height + chrome.height, maxHeight)));
}

void DWindow::SetBounds(const DRect& frame) {
  if (!window_) return;
  window_->setGeometry(DBaseView::GeometryForFrame(frame));
}

void DWindow::MoveTo(const DPoint& point) {
  if (window_) window_->move(static_cast<int>(std::lround(point.x)), static_cast<int>(std::lround(point.y)));
}

DRect DWindow::Frame() const {
  if (!window_) return DRect();
  const QRect geometry = window_->geometry();
  return DRect(geometry.x(), geometry.y(), geometry.width(), geometry.height());
}

double DWindow::MenuHeight() const {
  return menuStrip_ && menuStrip_->isVisible() ? menuStrip_->sizeHint().height() : 0.0;
}

DSize DWindow::ChromeSize() const { return DSize(0.0, MenuHeight()); }

bool DWindow::IsMaximized() const { return window_ && window_->isMaximized(); }

bool DWindow::IsMinimized() const { return window_ && window_->isMinimized(); }

QWidget* DWindow::GetPlatformWindow() const { return window_.data(); }

}  // namespace Zell
