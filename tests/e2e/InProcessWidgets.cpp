/*
 * Finds windows, menus, buttons, table cells and alerts of the running application by title, name
 * or text and hands back plain values, chiefly global points a test can click. Most functions do
 * their lookup in a lambda run through InProcessApplication::OnMain, so the widgets are read there
 * and no widget pointer reaches the caller. CentreOnScreen and CellOnScreen call no OnMain
 * themselves, and the inspector lookups wrap them in it. Something not found gives a null point,
 * an empty rectangle or text, or -1 rather than a failure, so a test can poll these functions
 * until the thing appears.
 */
#include "e2e/InProcessWidgets.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include "SAppController.h"
#include "e2e/InProcessApplication.h"
#include "inspector/controller/SInspectorController.h"
#include "views/controls/DSysListView.h"
#include "views/controls/DTableView.h"
#include "views/view/DBaseView.h"

namespace tavrel::e2e {
namespace {

// The first visible match wins, and Qt promises no order for topLevelWidgets(), so with several
// players open the suffix " - Tavrel" may pick any of them. Call it on the application's thread.
QWidget* ShownWindow(const std::string& title, bool suffix) {
  const QString wanted = QString::fromStdString(title);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible()) continue;
    if (suffix ? widget->windowTitle().endsWith(wanted) : widget->windowTitle() == wanted) return widget;
  }
  return nullptr;
}

// Null at any stage, be it no controller, no inspector or no view of that name, comes out as null,
// so callers need a single check.
std::shared_ptr<Zell::DBaseView> InspectorView(const std::string& name) {
  auto controller = SAppController::Instance();
  auto inspector =
      std::dynamic_pointer_cast<SInspectorController>(controller ? controller->InspectorController() : nullptr);
  return inspector ? Zell::DCast<Zell::DBaseView>(inspector->FindViewByName(name)) : nullptr;
}

// Compares the whole text of the action, so a shortcut or mnemonic mark in it has to be part of
// the title. The strip must not be null.
QAction* StripAction(QMenuBar* strip, const std::string& title) {
  for (QAction* action : strip->actions())
    if (action->text().toStdString() == title) return action;
  return nullptr;
}

}  // namespace

QPoint MenuTitleOnScreen(const std::string& title, const std::string& windowSuffix) {
  return InProcessApplication::OnMain([title, windowSuffix] {
    QWidget* window = ShownWindow(windowSuffix, true);
    auto* strip = window ? window->findChild<QMenuBar*>() : nullptr;
    if (QAction* action = strip ? StripAction(strip, title) : nullptr)
      return strip->mapToGlobal(strip->actionGeometry(action).center());
    // A right-justified menu is a button in the strip's corner.
    QWidget* corner = strip ? strip->cornerWidget(Qt::TopRightCorner) : nullptr;
    // Without a corner widget the list is empty and the loop does not run, which leads to the null
    // point below.
    for (auto* button : corner ? corner->findChildren<QToolButton*>() : QList<QToolButton*>())
      if (button->isVisible() && button->text().toStdString() == title)
        return button->mapToGlobal(button->rect().center());
    return QPoint();
  });
}

QRect ButtonOnScreen(const std::string& windowTitle, const std::string& text, int* hint) {
  // The width comes back with the rectangle, so the caller's hint is written after OnMain and
  // becomes 0 when no button matches.
  const auto [rect, width] = InProcessApplication::OnMain([windowTitle, text] {
    QWidget* window = ShownWindow(windowTitle, false);
    if (!window) return std::make_pair(QRect(), 0);
    for (auto* button : window->findChildren<QPushButton*>()) {
      if (!button->isVisible() || button->text().toStdString() != text) continue;
      return std::make_pair(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()), button->sizeHint().width());
    }
    return std::make_pair(QRect(), 0);
  });
  if (hint) *hint = width;
  return rect;
}

std::vector<std::string> LabelsOf(const std::string& windowTitle) {
  return InProcessApplication::OnMain([windowTitle] {
    std::vector<std::string> texts;
    // findChildren() goes through all descendants, and isVisible() is false under a hidden parent,
    // so labels on a hidden page are left out.
    if (QWidget* window = ShownWindow(windowTitle, false))
      for (auto* label : window->findChildren<QLabel*>())
        if (label->isVisible()) texts.push_back(label->text().toStdString());
    return texts;
  });
}

ShownAlert AlertOnScreen() {
  return InProcessApplication::OnMain([] {
    ShownAlert alert;
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return alert;
    alert.title = dialog->windowTitle().toStdString();
    if (auto* label = dialog->findChild<QLabel*>("Message1")) alert.message = label->text().toStdString();
    if (auto* label = dialog->findChild<QLabel*>("Message2")) alert.informative = label->text().toStdString();
    // The buttons are named from Button1 upwards, and the first missing number ends the list: with
    // Button1 and Button2 present, the lookup of Button3 stops it at two texts.
    for (int n = 1;; ++n) {
      auto* button = dialog->findChild<QPushButton*>(QStringLiteral("Button%1").arg(n));
      if (!button) break;
      alert.buttons.push_back(button->text().toStdString());
    }
    return alert;
  });
}

std::vector<std::string> MenuEntries(const std::string& title) {
  return InProcessApplication::OnMain([title] {
    std::vector<std::string> texts;
    QWidget* window = ShownWindow(" - Tavrel", true);
    auto* strip = window ? window->findChild<QMenuBar*>() : nullptr;
    QAction* action = strip ? StripAction(strip, title) : nullptr;
    // Only separators are left out, so disabled entries are listed too.
    if (action && action->menu())
      for (QAction* entry : action->menu()->actions())
        if (!entry->isSeparator()) texts.push_back(entry->text().toStdString());
    return texts;
  });
}

QPoint CentreOnScreen(const std::shared_ptr<Zell::DBaseView>& view) {
  QWidget* widget = view ? view->Element() : nullptr;
  return widget && widget->isVisible() ? widget->mapToGlobal(widget->rect().center()) : QPoint();
}

QPoint CellOnScreen(const std::shared_ptr<Zell::DBaseView>& table, int row, int column) {
  auto view = Zell::DCast<Zell::DTableView>(table);
  QTableView* list = view ? view->Widget() : nullptr;
  if (!list || !list->isVisible() || !list->model() || row < 0 || row >= list->model()->rowCount()) return QPoint();
  // The column has no range check of its own: one outside the model gives an invalid index, whose
  // empty rectangle ends in the null point below.
  const QRect cell = list->visualRect(list->model()->index(row, column));
  // A row scrolled out of sight is not on the screen.
  if (cell.isEmpty() || !list->viewport()->rect().contains(cell.center())) return QPoint();
  // visualRect() is in viewport coordinates; mapping through the table itself would be off by its
  // headers and frame.
  return list->viewport()->mapToGlobal(cell.center());
}

QPoint InspectorViewOnScreen(const std::string& name) {
  return InProcessApplication::OnMain([name] { return CentreOnScreen(InspectorView(name)); });
}

int InspectorTableTopRow(const std::string& table) {
  return InProcessApplication::OnMain([table] {
    auto view = Zell::DCast<Zell::DTableView>(InspectorView(table));
    QTableView* list = view ? view->Widget() : nullptr;
    // The row at the viewport's top edge counts even when it is partly scrolled away.
    return list && list->isVisible() ? list->rowAt(0) : -1;
  });
}

QPoint InspectorCellOnScreen(const std::string& table, int row, int column) {
  return InProcessApplication::OnMain([table, row, column] { return CellOnScreen(InspectorView(table), row, column); });
}

QPoint OpenMenuEntryOnScreen(const std::string& text) {
  return InProcessApplication::OnMain([text] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) return QPoint();
    // The part before the tab is compared, so "Play" finds "Play\tSpace".
    for (QAction* action : menu->actions())
      if (!action->isSeparator() && action->text().section('\t', 0, 0).toStdString() == text)
        return menu->mapToGlobal(menu->actionGeometry(action).center());
    return QPoint();
  });
}

bool SavePanelHasFocus() {
  return InProcessApplication::OnMain([] {
    QWidget* focus = QApplication::focusWidget();
    // The focus sits on a child such as the name field, so its window is what gets tested for
    // being a file dialog.
    auto* panel = focus ? qobject_cast<QFileDialog*>(focus->window()) : nullptr;
    return panel && panel->isVisible();
  });
}

std::string SavePanelFileType() {
  return InProcessApplication::OnMain([] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible())
        return panel->selectedNameFilter().toStdString();
    return std::string();
  });
}

}  // namespace tavrel::e2e
