// Texts the widgets show as written: a tool tip or a label that looks like markup, an "&" in a button's
// or a menu's title, a tab in a menu entry, "[*]" in a window's title, each as Qt shows it.

#include "app/application/PlainText.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QWindow>

#include <memory>
#include <string>

#include "views/controls/DButton.h"
#include "views/controls/DCheckbox.h"
#include "views/controls/DRadioButton.h"
#include "views/controls/DStaticText.h"
#include "views/controls/DSysButton.h"
#include "views/controls/DSysCheckbox.h"
#include "views/controls/DSysRadioButton.h"
#include "views/controls/DSysText.h"
#include "views/menu/DMenuItem.h"
#include "ControlTesting.h"
#include "QtApplication.h"

namespace {

using namespace Zell;

// What a tool tip shows: Qt lays it out as rich text when it guesses so, else as it is.
QString AsShown(const QString& tip) {
  return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

const char* const kMarkups[] = {"<img src=\"/dev/zero\">", "<b>bold</b> text", "<a href=\"https://example.com/\">x</a>",
                                "  <p>spaced  out</p>", "A plain text, & more"};

TEST(PlainTextTest, AToolTipShowsItsTextAsWritten) {
  for (const char* text : kMarkups) {
    const QString tip = PlainToolTip(std::string(text));
    EXPECT_EQ(AsShown(tip), QString::fromUtf8(text)) << text;
    EXPECT_FALSE(tip.contains(QLatin1String("<img"))) << text;
  }
  EXPECT_EQ(PlainToolTip(std::string("Plain")), QStringLiteral("Plain"));
  EXPECT_TRUE(PlainToolTip(std::string()).isEmpty());
}

TEST(PlainTextTest, TitlesShowTheirAmpersandsTabsAndMarks) {
  tavrel::test::QtApplication();
  EXPECT_TRUE(QKeySequence::mnemonic(PlainButtonTitle("Tom & Jerry")).isEmpty());
  EXPECT_EQ(PlainButtonTitle("Tom & Jerry"), QStringLiteral("Tom && Jerry"));
  EXPECT_EQ(PlainMenuText("a&b\tc"), QStringLiteral("a&&b c"));
  QWidget window;
  window.setWindowTitle(PlainWindowTitle("Cut [*] and [*][*]"));
  window.show();
  ASSERT_NE(window.windowHandle(), nullptr);
  EXPECT_EQ(window.windowHandle()->title(), QStringLiteral("Cut [*] and [*][*]"));
  window.setWindowModified(true);
  EXPECT_EQ(window.windowHandle()->title(), QStringLiteral("Cut [*] and [*][*]"));
}

// The views hand their texts to Qt through those: the label, its tool tip when the text is cut, the
// buttons' titles, a menu entry's title and tool tip.
TEST(PlainTextTest, TheViewsShowTheirTextsAsWritten) {
  const std::string markup = "<img src=\"/dev/zero\"><b>Tom & Jerry</b> " + std::string(200, 'W');
  tavrel::test::ShownControl<DStaticText> text("<StaticText/>", 100);
  ASSERT_NE(text.Control(), nullptr);
  text->text_ = markup;
  EXPECT_EQ(text->Widget()->textFormat(), Qt::PlainText);
  EXPECT_EQ(AsShown(text->Widget()->toolTip()).toStdString(), markup);

  tavrel::test::ShownControl<DButton> button("<Button/>");
  button->title_ = markup;
  EXPECT_TRUE(QKeySequence::mnemonic(button->Widget()->text()).isEmpty());
  tavrel::test::ShownControl<DCheckbox> checkbox("<Checkbox/>");
  checkbox->title_ = markup;
  EXPECT_TRUE(QKeySequence::mnemonic(checkbox->Widget()->text()).isEmpty());
  tavrel::test::ShownControl<DRadioButton> radio("<RadioButton/>");
  radio->title_ = markup;
  EXPECT_TRUE(QKeySequence::mnemonic(radio->Widget()->text()).isEmpty());

  auto item = DCreate<DMenuItem>();
  item->title_ = "File\t& more";
  item->tooltip_ = markup;
  QAction* action = item->PlatformMenuItem();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->text(), QStringLiteral("File && more"));
  EXPECT_EQ(AsShown(action->toolTip()).toStdString(), markup);
}

}  // namespace
