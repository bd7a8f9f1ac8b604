#pragma once
// What an in-process test reads of the application's widgets to aim its XTest input and to check
// what a window says: where a menu strip shows a title, where a window's button is, the texts of the
// alert on screen. Each runs on the application's thread (InProcessApplication::OnMain); call them
// from the test body's thread.

#include <QPoint>
#include <QRect>

#include <memory>
#include <string>
#include <vector>

namespace Zell {
class DBaseView;
}

namespace tavrel::e2e {

// The centre of the title `title` in the menu strip of the shown window whose title ends with
// `windowSuffix` (" - Tavrel" for the players), a right-justified menu's button included; null when
// there is none.
QPoint MenuTitleOnScreen(const std::string& title, const std::string& windowSuffix = " - Tavrel");

// The screen rectangle of the shown push button with this text in the shown window of this title;
// empty when there is none. `hint` gets the width the button's text needs.
QRect ButtonOnScreen(const std::string& windowTitle, const std::string& text, int* hint = nullptr);

// The texts of the shown labels of the shown window of this title, in widget order.
std::vector<std::string> LabelsOf(const std::string& windowTitle);

// The alert the application shows now: its title, message, informative text and buttons; empty
// texts when none shows.
struct ShownAlert {
  std::string title, message, informative;
  std::vector<std::string> buttons;
};
ShownAlert AlertOnScreen();

// The texts of the entries of the menu `title` of a player's menu strip ("Play\tSpace").
std::vector<std::string> MenuEntries(const std::string& title);

// The centre of the view's widget on the screen; null without it or while it is hidden. Unlike the
// others, this one is for the application's thread (inside OnMain).
QPoint CentreOnScreen(const std::shared_ptr<Zell::DBaseView>& view);
// The centre of a cell of a table view on the screen; null without the table or the row, while the
// table is hidden or the row scrolled out of sight. Also for the application's thread.
QPoint CellOnScreen(const std::shared_ptr<Zell::DBaseView>& table, int row, int column = 0);
// The centre of the inspector's named view on the screen; null without it or while it is hidden.
QPoint InspectorViewOnScreen(const std::string& name);
// The row at the top of the shown inspector table's visible rows; -1 when it shows none.
int InspectorTableTopRow(const std::string& table);
// The centre of a cell of the inspector's named table; null without the table or the row.
QPoint InspectorCellOnScreen(const std::string& table, int row, int column = 0);
// The centre of the entry with this text (its shortcut left out) in the menu that is open now (a
// menu of a strip or a pop-up); null while none is open or it has no such entry.
QPoint OpenMenuEntryOnScreen(const std::string& text);

// Whether a shown save or open panel holds the keyboard focus, so that typed keys reach its name
// field rather than the window it came from.
bool SavePanelHasFocus();
// The file type the shown save or open panel has chosen ("QuickTime Movie (*.mov)"); "" without one.
std::string SavePanelFileType();

}  // namespace tavrel::e2e
