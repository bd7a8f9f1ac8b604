#include "views/window/DWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/application/PlainText.h"
#include "app/command/DCommand.h"
#include "app/controller/DAppController.h"
#include "app/controller/DWindowController.h"
#include "app/resources/DAppResources.h"
#include "app/screens/DScreen.h"
#include "app/screens/DScreenSet.h"
#include "core/util/Log.h"
#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "views/menu/DMenuBar.h"
#include "views/menu/DMenuItem.h"
#include "views/menu/KeyGesture.h"
#include "views/view/DBaseView.h"
#include "views/editor/DEditorCanvasQt.h"
#include "views/window/DQtWin.h"

namespace Zell {
namespace {

// The strip sizes its corner row only when the row is placed or the strip resized, not when a button
// is added to the row or its text changes: a resize in place lays it out again.
void RelayoutCorner(const QPointer<QMenuBar>& strip) {
  if (!strip) return;
  QResizeEvent relayout(strip->size(), strip->size());
  QCoreApplication::sendEvent(strip.data(), &relayout);
}

// The largest size a widget takes (QWIDGETSIZE_MAX).
constexpr double kLargestWidgetSize = 16777215.0;

// The frame margins of the last window the window manager framed: every window of the program gets
// the same frame, so a window not yet shown is placed with them.
DThickness gLastFrameMargins;

// The frame's widths as the window manager states them on an X11 window (_NET_FRAME_EXTENTS: left,
// right, top, bottom); none elsewhere or before it has framed the window. Qt's own frame geometry is
// only right once the window manager has moved the frame into place, which it may never report.
// The X11 connection on the xcb platform only (the offscreen one answers the interface too, with
// no connection).
QNativeInterface::QX11Application* X11() {
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 && x11->connection() ? x11 : nullptr;
}

std::optional<DThickness> WindowManagerExtents(QWidget& window) {
  auto* x11 = X11();
  if (!x11 || !window.testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  xcb_connection_t* connection = x11->connection();
  static xcb_atom_t atom = XCB_ATOM_NONE;
  if (atom == XCB_ATOM_NONE) {
    const char name[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (reply) atom = reply->atom;
    std::free(reply);
    if (atom == XCB_ATOM_NONE) return std::nullopt;
  }
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, xcb_window_t(window.winId()), atom, XCB_ATOM_CARDINAL, 0, 4),
      nullptr);
  std::optional<DThickness> extents;
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    extents = DThickness(values[0], values[2], values[1], values[3]);
  }
  std::free(reply);
  return extents;
}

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
  ReportWindowClosed();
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
  // A click on the content that lands on no control of its own gives the content the focus, away
  // from the menu strip or a control clicked before.
  canvas_->setFocusPolicy(Qt::ClickFocus);
  layout->addWidget(canvas_, 1);
  // The application's loop may end when its last window has closed; hidden windows count.
  if (auto application = DAppIfCreated()) {
    application->WindowOpened();
    counted_ = true;
  }
}

void DWindow::ReportWindowClosed() {
  if (!counted_) return;
  counted_ = false;
  if (auto application = DAppIfCreated()) application->WindowClosed();
}

void DWindow::NativeWindowClosed() { ReportWindowClosed(); }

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
    // A tool window stays out of the task bar (Qt::Tool) and on top.
    window_->setWindowFlag(Qt::Tool, true);
    topmost_ = true;
    std::weak_ptr<DWindow> weak = As<DWindow>();
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, window_.data(),
                     [weak](Qt::ApplicationState state) {
                       if (auto window = weak.lock())
                         window->ApplicationActivationChanged(state == Qt::ApplicationActive);
                     });
  }
  return DWindowXp::Deserialize(element);
}

void DWindow::DidChangeProperty(const DProperty& property) {
  if (&property == &contentSize_ && !loaded_) pendingContentSize_ = contentSize_();
  DWindowXp::DidChangeProperty(property);
  if (!window_) return;
  if (&property == &topmost_) {
    SetWindowFlags(Qt::WindowStaysOnTopHint, topmost_());
  } else if (&property == &chrome_) {
    OnChromeChanged();
  } else if (&property == &fullscreen_) {
    OnFullscreenChanged();
  } else if (&property == &menuHidden_) {
    if (menuStrip_) {
      menuStrip_->setVisible(!menuHidden_());
      WindowSizeChanged();
    }
  } else if (&property == &keyBindings_) {
    OnKeyBindingsChanged();
  } else if (&property == &title_) {
    window_->setWindowTitle(PlainWindowTitle(title_()));
  } else if (&property == &contentSize_) {
    if (loaded_ && !IsMaximized() && !IsMinimized()) ApplySize(contentSize_());
  } else if (&property == &hasMenu_) {
    if (hasMenu_() != 0) {
      CreateMenu();
    } else if (menuStrip_) {
      delete menuStrip_.data();
      WindowSizeChanged();
    }
  } else if (&property == &currentMinSize_ || &property == &currentMaxSize_) {
    if (loaded_) ResetMinMaxWindowSize();
  } else if (&property == &menuBarName_) {
    OnMenuBarNameChanged();
  } else if (&property == &frontmost_) {
    // Only a request from the program raises the window: the window system's own report of an
    // activation must not ask for one again, or two windows take the activation from each other
    // without end (each raise restacks and exposes both, and the upper never settles on screen).
    if (frontmost_() && !reportingActivation_) Activate();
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
  if (!window_ || !window_->isVisible() || window_->isActiveWindow()) return;
  window_->raise();
  window_->activateWindow();
}

void DWindow::NativeActivationChanged(bool active) {
  reportingActivation_ = true;
  frontmost_ = active;
  reportingActivation_ = false;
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
  // The layout editor's overlay stays above a new root view.
  if (editorOverlay_) editorOverlay_->raise();
}

bool DWindow::TryAttachToWindow() {
  if (!attached_ || !DWindowXp::TryAttachToWindow()) return false;
  if (menuBar_ && menuBar_->GetWindow().get() != this) menuBar_->AttachToWindow(As<DWindow>());
  return true;
}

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
  // Before the first show the platform window's size means nothing yet.
  if (!window_ || !loaded_) return;
  const DSize size(window_->width(), window_->height() - MenuHeight());
  contentSize_ = size;
  SetContentSize(size);
  if (QWidget* overlay = EditorOverlay()) overlay->resize(Whole(size.width), Whole(size.height));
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
  // The origin of Frame (the content's, as Qt's geometry), not that of the frame around it.
  if (window_)
    window_->setGeometry(DBaseView::GeometryForFrame(DRect(point.x, point.y, Frame().size.width, Frame().size.height)));
}

void DWindow::Center() {
  // The whole window, its frame included, in the middle of the usable frame.
  PlaceInUsableFrame([](const DRect& usable, const DSize& outer) {
    return DPoint(usable.origin.x + (usable.size.width - outer.width) / 2,
                  usable.origin.y + (usable.size.height - outer.height) / 2);
  });
}

void DWindow::PlaceInUsableFrame(const std::function<DPoint(const DRect& usable, const DSize& outer)>& positioner) {
  auto screens = DScreens();
  auto screen = screens ? screens->ScreenForWindow(As<DWindow>()) : nullptr;
  if (!screen || !positioner) return;
  const DThickness margins = FrameMargins();
  placedMargins_ = margins;
  DRect outer(Frame().size + margins);
  outer.origin = positioner(screen->usableFrame_(), outer.size);
  outer = screen->EnsureRectOnScreen(outer);
  MoveTo(DPoint(outer.origin.x + margins.left, outer.origin.y + margins.top));
  if (framed_) return;
  std::weak_ptr<DWindow> weak = As<DWindow>();
  pendingPlacement_ = [weak, positioner] {
    if (auto window = weak.lock()) window->PlaceInUsableFrame(positioner);
  };
}

DThickness DWindow::FrameMargins() const {
  // Only the X11 window manager's word counts: Qt's frame geometry holds, until the frame is in
  // place, the distance to wherever the frame window was made. Elsewhere no frame is counted.
  if (!window_ || !X11()) return DThickness();
  if (!window_->isVisible() || window_->isFullScreen()) return gLastFrameMargins;
  const std::optional<DThickness> extents = WindowManagerExtents(*window_);
  return extents ? *extents : gLastFrameMargins;
}

void DWindow::NativeFrameMayHaveChanged() {
  if (!window_ || !window_->isVisible() || inFullscreen_ || chrome_() == kChromeNone) return;
  if (!X11() || !WindowManagerExtents(*window_)) return;
  const DThickness margins = FrameMargins();
  if (margins == DThickness()) return;
  gLastFrameMargins = margins;
  // Placed before it was framed, the window is placed again with the frame it has now.
  framed_ = true;
  const auto placement = std::move(pendingPlacement_);
  pendingPlacement_ = nullptr;
  if (margins == placedMargins_) return;
  if (placement) placement();
  placedMargins_ = margins;
  if (frameChanged_) frameChanged_(As<DWindow>());
}

void DWindow::ResizeContentAndPosition(const DSize& size, bool /*animate*/,
                                       const std::function<DPoint(DRect, DSize)>& positioner) {
  contentSize_ = size;
  auto screens = DScreens();
  auto screen = screens ? screens->ScreenForWindow(As<DWindow>()) : nullptr;
  if (!screen) return;
  // Kept on the screen with its frame: the title bar stays reachable.
  const DThickness margins = FrameMargins();
  placedMargins_ = margins;
  DRect frame = Frame();
  frame.origin = DPoint(frame.origin.x - margins.left, frame.origin.y - margins.top);
  frame.size = frame.size + margins;
  if (positioner) frame.origin = positioner(screen->frame_(), frame.size);
  frame = screen->EnsureRectOnScreen(frame);
  MoveTo(DPoint(frame.origin.x + margins.left, frame.origin.y + margins.top));
}

void DWindow::SetWindowFlags(Qt::WindowFlags flags, bool on) {
  if (!window_ || window_->windowFlags().testFlags(flags) == on) return;
  const bool shown = window_->isVisible();
  window_->setWindowFlags(on ? window_->windowFlags() | flags : window_->windowFlags() & ~flags);
  if (shown) window_->show();
}

void DWindow::OnChromeChanged() {
  // Without a frame the window cannot be resized by it either.
  if (chrome_() == kChromeDefault) {
    SetWindowFlags(Qt::FramelessWindowHint, false);
  } else if (chrome_() == kChromeNone) {
    SetWindowFlags(Qt::FramelessWindowHint, true);
  }
  WindowSizeChanged();
}

void DWindow::OnFullscreenChanged() {
  // Leaving a full screen that was never entered changes nothing.
  if (!window_ || fullscreen_() == inFullscreen_) return;
  window_->hide();
  if (fullscreen_()) {
    auto screens = DScreens();
    auto screen = screens ? screens->ScreenForWindow(As<DWindow>()) : nullptr;
    if (!screen) {
      // Nothing to fill: the window stays as it was and says so.
      Log("DWindow: no screen holds the window; full screen is not entered");
      window_->show();
      // Read back as false at once: a property refuses a second write while it is being set.
      fullscreen_.Clear();
      return;
    }
    saved_.state = window_->windowState();
    window_->setWindowState(Qt::WindowNoState);
    saved_.frame = Frame();
    saved_.chrome = chrome_();
    saved_.topmost = topmost_();
    saved_.menuHidden = menuHidden_();
    chrome_ = std::string(kChromeNone);
    menuHidden_ = true;
    SetBounds(screen->frame_());  // the whole monitor, not its usable part
    topmost_ = true;
    // Said to the window manager as well, after the flags (a change of them makes a new platform
    // window): else it may place the frameless window by the frame it had, off by its title bar.
    window_->setWindowState(Qt::WindowFullScreen);
    if (!exitFullscreen_) {
      exitFullscreen_ = new QAction(window_);
      exitFullscreen_->setShortcut(QKeySequence(Qt::Key_Escape));
      exitFullscreen_->setShortcutContext(Qt::WindowShortcut);
      std::weak_ptr<DWindow> weak = As<DWindow>();
      QObject::connect(exitFullscreen_.data(), &QAction::triggered, exitFullscreen_.data(), [weak] {
        if (auto window = weak.lock()) window->fullscreen_ = false;
      });
      window_->addAction(exitFullscreen_);
    }
    inFullscreen_ = true;
  } else {
    inFullscreen_ = false;
    // Out of the window manager's full screen before the flags change, so that the platform window
    // they make comes without it.
    window_->setWindowState(Qt::WindowNoState);
    if (exitFullscreen_) {
      // Possibly inside its own trigger: out of the window now, deleted later.
      window_->removeAction(exitFullscreen_);
      exitFullscreen_->deleteLater();
      exitFullscreen_ = nullptr;
    }
    topmost_ = saved_.topmost;
    menuHidden_ = saved_.menuHidden;
    if (!saved_.chrome.empty()) chrome_ = saved_.chrome;
    // The frame last: Qt moves the content when the window frame comes back.
    if (!saved_.frame.size.IsEmpty()) SetBounds(saved_.frame);
    window_->setWindowState(saved_.state);
    window_->show();
    // A window manager takes a frameless window that covers the monitor for a full-screen or
    // maximized one and keeps that state; the window's own state is put back once it is shown again,
    // else it counts as maximized and keeps its size. Framed anew, it is fitted to the screen again.
    window_->setWindowState(saved_.state);
    placedMargins_ = DThickness();
    return;
  }
  window_->show();
}

void DWindow::CreateMenu() {
  if (menuStrip_ || !window_) return;
  menuStrip_ = new QMenuBar;
  // The strip stays inside the window on every platform, above the content canvas.
  menuStrip_->setNativeMenuBar(false);
  static_cast<QVBoxLayout*>(window_->layout())->insertWidget(0, menuStrip_);
  menuStrip_->setVisible(!menuHidden_());
  WindowSizeChanged();
}

void DWindow::AddMenu(std::shared_ptr<DMenuItem> menu) {
  if (!menu) return;
  if (!menuBar_) menuBar_ = DCreate<DMenuBar>();
  CreateMenu();
  menuBar_->AddMenu(menu);
  PlaceMenuInStrip(menu);
  ObserveJustification(menu);
}

bool DWindow::IsRightJustification(const std::string& justification) {
  return !justification.empty() && (justification[0] == 'r' || justification[0] == 'R');
}

void DWindow::ObserveJustification(const std::shared_ptr<DMenuItem>& menu) {
  std::weak_ptr<DWindow> weak = As<DWindow>();
  std::weak_ptr<DMenuItem> observed = menu;
  menu->AddObserver(Sharable(), DMenuItemXp::kJustification, [weak, observed] {
    auto window = weak.lock();
    auto menu = observed.lock();
    // Only while the menu is still one of the bar's (an earlier bar's menus are let go).
    if (!window || !menu || !window->menuBar_) return;
    const auto& menus = window->menuBar_->Menus();
    if (std::find(menus.begin(), menus.end(), menu) != menus.end()) window->PlaceMenusInStrip();
  });
}

void DWindow::PlaceMenusInStrip() {
  if (!menuStrip_ || !menuBar_) return;
  ClearMenuStrip();
  for (const auto& menu : menuBar_->Menus()) PlaceMenuInStrip(menu);
  WindowSizeChanged();
}

void DWindow::ClearMenuStrip() {
  if (!menuStrip_) return;
  menuStrip_->clear();
  if (QWidget* corner = menuStrip_->cornerWidget(Qt::TopRightCorner)) {
    menuStrip_->setCornerWidget(nullptr, Qt::TopRightCorner);
    // Possibly inside one of its buttons' own menus: out of sight now, deleted later.
    corner->hide();
    corner->deleteLater();
  }
}

std::vector<QToolButton*> DWindow::RightMenuButtons() const {
  std::vector<QToolButton*> buttons;
  QWidget* row = menuStrip_ ? menuStrip_->cornerWidget(Qt::TopRightCorner) : nullptr;
  QLayout* layout = row ? row->layout() : nullptr;
  for (int index = 0; layout && index < layout->count(); ++index)
    if (auto* button = qobject_cast<QToolButton*>(layout->itemAt(index)->widget())) buttons.push_back(button);
  return buttons;
}

void DWindow::PlaceMenuInStrip(const std::shared_ptr<DMenuItem>& menu) {
  QAction* action = menu->PlatformMenuItem();
  if (!menuStrip_ || !action) return;
  if (!IsRightJustification(menu->justification_())) {
    menuStrip_->addAction(action);
    return;
  }
  // The button shows the action's text and opens its menu, which validates its entries as it shows.
  auto* button = new QToolButton;
  button->setDefaultAction(action);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setAutoRaise(true);
  // A menu strip's entry takes no keyboard focus, so Space and the arrows stay the window's keys.
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
  // The strip has one corner: a row there holds every right-hand menu's button, in the bar's order.
  QWidget* row = menuStrip_->cornerWidget(Qt::TopRightCorner);
  const bool newRow = row == nullptr;
  if (newRow) {
    row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
  row->layout()->addWidget(button);
  button->show();
  if (newRow) menuStrip_->setCornerWidget(row, Qt::TopRightCorner);
  row->show();
  // Its tool tip, which the button takes from the action again at each change (the title when the
  // menu has no tool tip of its own), as written.
  const std::weak_ptr<DMenuItem> weakMenu = menu;
  const auto showPlainTip = [button, weakMenu] {
    if (auto item = weakMenu.lock())
      button->setToolTip(PlainToolTip(item->tooltip_().empty() ? item->title_() : item->tooltip_()));
  };
  showPlainTip();
  QPointer<QMenuBar> strip = menuStrip_;
  RelayoutCorner(strip);
  // A new title (the window sizer's size or zoom) would otherwise show cut to the width of the one
  // before.
  QObject::connect(action, &QAction::changed, button, [strip, showPlainTip] {
    showPlainTip();
    RelayoutCorner(strip);
  });
}

double DWindow::MenuWidth() const { return menuStrip_ ? menuStrip_->sizeHint().width() : 0.0; }

void DWindow::OnMenuBarNameChanged() {
  auto application = DAppIfCreated();
  auto controller = application ? application->Controller() : nullptr;
  std::shared_ptr<DXml> element;
  if (controller) {
    element = controller->FindMenuBarByName(menuBarName_());
  } else if (auto resources = application ? application->Resources() : nullptr) {
    element = resources->FindXmlByTagAndName(DMenuBarXp::kMenuBarTag, menuBarName_());
  }
  if (!element) return;
  // The earlier bar's menus leave the strip; its bindings go with its items.
  ClearMenuStrip();
  menuBar_ = DCreate<DMenuBar>();
  menuBar_->Deserialize(element);
  CreateMenu();
  for (const auto& menu : menuBar_->Menus()) {
    PlaceMenuInStrip(menu);
    ObserveJustification(menu);
  }
  TryAttachToWindow();
  WindowSizeChanged();
}

void DWindow::OnKeyBindingsChanged() {
  // The bindings of an earlier value go first: their actions are deleted with their commands.
  keyBindingCommands_.clear();
  auto application = DAppIfCreated();
  auto resources = application ? application->Resources() : nullptr;
  auto element = resources ? resources->FindXmlByTagAndName(kKeyBindingsTag, keyBindings_()) : nullptr;
  if (!element || !window_) return;
  for (int index = 0;; ++index) {
    auto child = element->ChildByIndex(index);
    if (!child) break;
    const std::string command = child->Attribute("Command");
    const std::string keys = child->Attribute("Keys");
    if (command.empty() || keys.empty()) continue;
    std::string error;
    const QKeySequence sequence = KeyGesture::FromText(keys, error);
    if (sequence.isEmpty()) {
      Log("DWindow::KeyBindings : %s (key:%s)", error.c_str(), keys.c_str());
      continue;
    }
    auto binding = std::make_shared<DCommand>()->InitWithCommand(command);
    QAction* action = binding->GetRoutedCommand();
    if (!action) continue;
    action->setShortcut(sequence);
    action->setShortcutContext(Qt::WindowShortcut);
    window_->addAction(action);
    keyBindingCommands_.push_back(binding);
  }
}

void DWindow::ApplicationActivationChanged(bool active) {
  if (!window_ || !window_->windowFlags().testFlag(Qt::Tool)) return;
  if (!active) {
    if (!window_->isVisible()) return;
    hiddenWithApplication_ = true;
    window_->hide();
  } else if (hiddenWithApplication_) {
    hiddenWithApplication_ = false;
    window_->show();
  }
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

QWidget* DWindow::ContentCanvas() const { return canvas_.data(); }

QMenuBar* DWindow::GetPlatformMenu() const { return menuStrip_.data(); }

}  // namespace Zell
