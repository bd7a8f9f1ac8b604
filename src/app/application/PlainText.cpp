#include "app/application/PlainText.h"

#include <QLabel>
#include <QTextDocument>  // Qt::mightBeRichText, Qt::convertFromPlainText

#include "app/application/QStringConversion.h"

namespace Zell {

QString PlainToolTip(const QString& text) {
  // The tool tip's label reads its text as rich text when Qt guesses it is; escaped, it shows the
  // characters and names nothing to load.
  if (!Qt::mightBeRichText(text)) return text;
  return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

QString PlainToolTip(const std::string& text) { return PlainToolTip(ToQString(text)); }

void ShowPlainText(QLabel* label) {
  if (label) label->setTextFormat(Qt::PlainText);
}

QString PlainButtonTitle(const std::string& title) { return ToQString(title).replace('&', QLatin1String("&&")); }

QString PlainMenuText(const std::string& title) { return PlainButtonTitle(title).replace('\t', ' '); }

QString PlainWindowTitle(const std::string& title) {
  // An even run of marks shows half as many, none taken for the modified mark.
  return ToQString(title).replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

}  // namespace Zell
