#include "views/menu/KeyGesture.h"

#include <QString>
#include <QStringList>

#include <map>

#include "app/application/QStringConversion.h"

namespace Zell {
namespace {

QString Lower(const QString& text) { return text.trimmed().toLower(); }

// Modifier names of the gesture texts and the Qt names they stand for.
const std::map<QString, QString>& Modifiers() {
  static const std::map<QString, QString> modifiers = {
      {"ctrl", "Ctrl"},    {"control", "Ctrl"}, {"shift", "Shift"}, {"alt", "Alt"},
      {"windows", "Meta"}, {"win", "Meta"},     {"meta", "Meta"},
  };
  return modifiers;
}

// Key names of the gesture texts that Qt spells otherwise; every other name is Qt's own.
const std::map<QString, QString>& Keys() {
  static const std::map<QString, QString> keys = {
      {"oemcomma", ","},        {"oemperiod", "."},        {"oemplus", "+"},     {"oemminus", "-"},
      {"oemopenbrackets", "["}, {"oemclosebrackets", "]"}, {"oemquestion", "/"}, {"oemsemicolon", ";"},
      {"oemquotes", "'"},       {"oembackslash", "\\"},    {"oemtilde", "`"},    {"add", "+"},
      {"subtract", "-"},        {"multiply", "*"},         {"divide", "/"},      {"back", "Backspace"},
      {"return", "Return"},     {"enter", "Return"},       {"prior", "PgUp"},    {"pageup", "PgUp"},
      {"next", "PgDown"},       {"pagedown", "PgDown"},    {"escape", "Esc"},    {"capital", "CapsLock"},
  };
  return keys;
}

}  // namespace

QKeySequence KeyGesture::FromText(const std::string& text, std::string& error) {
  const QString gesture = ToQString(text).trimmed();
  // A trailing "+" is the plus key itself ("Ctrl++").
  QStringList parts = gesture.split('+');
  if (gesture.endsWith(QLatin1String("++"))) {
    parts.removeLast();
    parts.last() = QStringLiteral("+");
  }
  QStringList translated;
  for (int i = 0; i + 1 < parts.size(); ++i) {
    auto modifier = Modifiers().find(Lower(parts[i]));
    if (modifier == Modifiers().end()) {
      error = "'" + FromQString(parts[i].trimmed()) + "' is not a modifier key";
      return QKeySequence();
    }
    translated << modifier->second;
  }
  QString key = parts.isEmpty() ? QString() : parts.last().trimmed();
  if (key.isEmpty()) {
    error = "the key gesture names no key";
    return QKeySequence();
  }
  auto named = Keys().find(key.toLower());
  if (named != Keys().end()) {
    key = named->second;
  } else if (key.size() == 2 && key[0].toLower() == 'd' && key[1].isDigit()) {
    key = key.mid(1);  // "D0".."D9", the digit keys of the main block
  } else if (key.startsWith(QLatin1String("NumPad"), Qt::CaseInsensitive) && key.size() == 7 && key[6].isDigit()) {
    translated << QStringLiteral("Num");  // the keypad's digit keys
    key = key.mid(6);
  }
  translated << key;
  const QKeySequence sequence = QKeySequence::fromString(translated.join('+'), QKeySequence::PortableText);
  // Qt reads an unknown name as an unknown key, or as nothing at all.
  if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown || sequence[0].key() == 0) {
    error = "'" + FromQString(key) + "' is not a key";
    return QKeySequence();
  }
  error.clear();
  return sequence;
}

}  // namespace Zell
