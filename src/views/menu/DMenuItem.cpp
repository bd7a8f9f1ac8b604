#include "views/menu/DMenuItem.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/application/PlainText.h"
#include "app/application/QStringConversion.h"
#include "app/command/DCommand.h"
#include "app/command/DQtCmdRouter.h"
#include "core/util/Log.h"
#include "views/menu/KeyGesture.h"
#include "views/window/DWindow.h"

namespace Zell {
namespace {

bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

DMenuItem::DMenuItem() {
  if (HaveWidgets()) action_ = new QAction;
}

DMenuItem::~DMenuItem() {
  delete action_.data();
  if (!menu_) return;
  // A menu on screen may be inside its own event handler (the choice that dropped this item).
  if (menu_->isVisible()) {
    menu_->hide();
    menu_->deleteLater();
  } else {
    delete menu_.data();
  }
}

void DMenuItem::Init() {
  DMenuItemXp::Init();
  if (!action_) return;
  std::weak_ptr<DMenuItem> weak = As<DMenuItem>();
  QObject::connect(action_.data(), &QAction::triggered, action_.data(), [weak] {
    auto item = weak.lock();
    if (!item) return;
    // The binding command asks the responder chain whether it may run now; an item that was never
    // attached goes through its owner's handler.
    if (item->binding_) {
      item->binding_->Router()->TriggerCommand();
    } else if (item->Handler() && !item->command_().empty()) {
      item->Handler()(item, Perform);
    }
  });
}

void DMenuItem::DidChangeProperty(const DProperty& property) {
  DMenuItemXp::DidChangeProperty(property);
  if (&property == &title_) {
    if (!separator_ && title_() == kSeparatorTitle) {
      // For good: a separator never becomes an entry again.
      separator_ = true;
      if (action_) action_->setSeparator(true);
    }
    UpdateText();
  } else if (&property == &enabled_) {
    UpdateEnabled();
  } else if (&property == &state_) {
    if (action_ && !separator_) {
      action_->setCheckable(state_() != 0);
      action_->setChecked(state_() != 0);
    }
  } else if (&property == &tooltip_) {
    if (action_) action_->setToolTip(PlainToolTip(tooltip_()));
  }
}

void DMenuItem::UpdateText() {
  if (!action_ || separator_) return;
  QString text = PlainMenuText(title_());
  if (!gestureText_.isEmpty()) text += '\t' + gestureText_;
  action_->setText(text);
}

void DMenuItem::UpdateEnabled() {
  if (!action_ || separator_) return;
  // A submenu always opens; its entries are validated one by one.
  action_->setEnabled(MenuItems().empty() ? enabled_() : true);
}

QMenu* DMenuItem::Menu() const { return menu_.data(); }

QMenu* DMenuItem::EnsureMenu() {
  if (menu_ || !action_ || separator_) return menu_.data();
  menu_ = new QMenu;
  menu_->setToolTipsVisible(true);
  action_->setMenu(menu_.data());
  std::weak_ptr<DMenuItem> weak = As<DMenuItem>();
  QObject::connect(menu_.data(), &QMenu::aboutToShow, menu_.data(), [weak] {
    if (auto item = weak.lock()) item->OnSubmenuOpened();
  });
  return menu_.data();
}

void DMenuItem::AddMenuItem(std::shared_ptr<DMenuItem> item) {
  if (!item) return;
  DMenuItemXp::AddMenuItem(item);
  UpdateEnabled();
  if (QMenu* menu = EnsureMenu()) {
    if (QAction* action = item->PlatformMenuItem()) menu->addAction(action);
  }
  if (auto window = Window()) item->AttachToWindow(window);
}

void DMenuItem::ClearMenuItems() {
  DMenuItemXp::ClearMenuItems();
  if (menu_) menu_->clear();
  UpdateEnabled();
}

void DMenuItem::AttachToWindow(std::shared_ptr<DWindow> window) {
  window_ = window;
  const auto children = MenuItems();
  for (const auto& child : children) child->AttachToWindow(window);
  QWidget* platform = window ? window->GetPlatformWindow() : nullptr;
  if (!platform || command_().empty() || separator_) return;
  // A new binding replaces the earlier one, whose shortcut goes with its action: attaching again
  // leaves one shortcut, where two equal ones would both be dead.
  binding_ = std::make_shared<DCommand>()->InitWithCommand(command_());
  binding_->SetSource(As<DObject>());
  gestureText_.clear();
  if (!keys_().empty()) {
    std::string error;
    const QKeySequence sequence = KeyGesture::FromText(keys_(), error);
    QAction* shortcut = binding_->GetRoutedCommand();
    if (sequence.isEmpty()) {
      Log("DMenuItem::AttachToWindow : %s (key:%s)", error.c_str(), keys_().c_str());
    } else if (shortcut) {
      // On the window, not on the menu entry: the keys work while the menu strip is hidden, and
      // whatever the entry's last validation left its enabled state at.
      shortcut->setShortcut(sequence);
      shortcut->setShortcutContext(Qt::WindowShortcut);
      platform->addAction(shortcut);
      gestureText_ = sequence.toString(QKeySequence::NativeText);
    }
  } else if (!shownKeys_().empty()) {
    std::string error;
    const QKeySequence shown = KeyGesture::FromText(shownKeys_(), error);
    if (shown.isEmpty())
      Log("DMenuItem::AttachToWindow : %s (key:%s)", error.c_str(), shownKeys_().c_str());
    else
      gestureText_ = shown.toString(QKeySequence::NativeText);
  }
  UpdateText();
}

QMenu* DMenuItem::CreateContextMenu() {
  if (!HaveWidgets()) return nullptr;
  auto* menu = new QMenu;
  for (const auto& child : MenuItems()) {
    if (!child->binding_) continue;
    QAction* action = menu->addAction(PlainMenuText(child->title_()));
    // Asked now, as the menu opens; the entry's own action is not consulted.
    auto application = DAppIfCreated();
    action->setEnabled(application && application->CanPerformCommand(child->command_()));
    std::weak_ptr<DMenuItem> weak = child;
    QObject::connect(action, &QAction::triggered, action, [weak] {
      auto item = weak.lock();
      if (item && item->binding_) item->binding_->Router()->TriggerCommand();
    });
  }
  return menu;
}

void DMenuItem::OnSubmenuOpened() {
  if (!Handler()) return;
  // A copy: an updater may rebuild the entries it validates.
  const auto handler = Handler();
  const auto children = MenuItems();
  for (const auto& child : children) {
    if (!child->IsSeparator()) handler(child, Validate);
  }
}

}  // namespace Zell
