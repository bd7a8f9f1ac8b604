#pragma once
// Every text a widget shows is plain: what a file, a feed, a path or the user wrote appears as it is
// written. Qt reads some texts as more than their characters: a tool tip, or a label left to guess,
// that looks like HTML is laid out as rich text (and the images it names are read, whatever file
// they name); an "&" in a button's or a menu's title marks a mnemonic; a tab in a menu entry starts
// its shortcut; "[*]" in a window's title is the place of the modified mark. Every text of the
// widgets goes to Qt through one of these, which is where that is decided. UI thread only.

#include <QString>

#include <string>

class QLabel;

namespace Zell {

// A tool tip that Qt shows as written: a text that Qt would take for rich text is given as the rich
// text of its characters; any other text as it is, an empty one (no tool tip) included.
QString PlainToolTip(const QString& text);
QString PlainToolTip(const std::string& text);
// Makes the label show its texts as plain text, whatever they look like.
void ShowPlainText(QLabel* label);
// A button's title with its "&"s shown, not taken for mnemonics.
QString PlainButtonTitle(const std::string& title);
// A menu entry's title with its "&"s shown and its tabs as spaces (a tab would start the shortcut).
QString PlainMenuText(const std::string& title);
// A window's title with its "[*]"s shown, not taken for the modified mark.
QString PlainWindowTitle(const std::string& title);

}  // namespace Zell
