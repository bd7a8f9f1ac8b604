// A file whose title, tags, track names, chapter names, folder and name are markup, opened with the
// product's application controller and shown in every window offscreen: the player with its menus,
// the inspector on each of its tabs, the meter window and the welcome window's recent list. Every
// label, tool tip (as Qt shows it when hovered), menu entry, button, table cell and window title
// shows the markup as written; none lays it out as rich text.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QWindow>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ShellTesting.h"
#include "SplashTesting.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/command/DCommand.h"
#include "document/document/SDocument.h"
#include "inspector/controller/SInspectorController.h"
#include "shell/SAppController.h"
#include "support/GeneratedClips.h"
#include "support/TemporaryFolder.h"
#include "views/QtApplication.h"
#include "views/alert/DAlertXp.h"
#include "views/window/DWindow.h"

namespace {

// A picture that a rich text could name; nothing should ever read it.
std::string Picture(const tavrel::test::TemporaryFolder& folder) {
  static const unsigned char kPng[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
      0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff,
      0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  return folder.Write("plain/picture.png", std::string(reinterpret_cast<const char*>(kPng), sizeof kPng));
}

// One text a widget shows, where, and whether Qt lays it out as rich text.
struct Shown {
  std::string where;
  QString text;
  bool rich = false;
};

// What the text looks like on screen: the characters of a rich text, the text itself otherwise.
QString Seen(const Shown& shown) {
  return shown.rich ? QTextDocumentFragment::fromHtml(shown.text).toPlainText() : shown.text;
}

std::string Name(const QWidget* widget) {
  std::string name = widget->metaObject()->className();
  if (!widget->objectName().isEmpty()) name += " \"" + widget->objectName().toStdString() + "\"";
  return name;
}

class PlainTextWindowsTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::ProductApplication();
    tavrel::test::CloseDocuments();
    setenv(Zell::DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS, "1", 1);
    ASSERT_FALSE(root_.Path().empty());
    const std::string picture = Picture(root_);
    image_ = "<img src=\"" + picture + "\">";
    title_ = image_ + " Title " + std::string(300, 'W');
    // Nothing of a folder's or a file's name may hold a slash: markup that needs none.
    folder_ = root_.At(kFolderMarkup + " " + std::string(80, 'F'));
    std::filesystem::create_directories(folder_);
    const std::string metadata = root_.Write(
        "plain/metadata.txt",
        ";FFMETADATA1\ntitle=" + Escaped(title_) + "\nartist=" + Escaped(kBold + " artist") +
            "\ncomment=" + Escaped(kLink + " comment") +
            "\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=" + Escaped(kBold + " chapter") +
            "\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=" + Escaped(image_ + " chapter") + "\n");
    path_ = tavrel::test::GeneratedClip(
        folder_, kFileName,
        "-f lavfi -i testsrc=size=320x240:rate=25:duration=2 -f lavfi -i sine=frequency=440:duration=2 "
        "-f lavfi -i sine=frequency=660:duration=2 -i '" +
            metadata +
            "' -map 0:v -map 1:a -map 2:a -map_metadata 3 -map_chapters 3 "
            "-metadata:s:v:0 'title=" +
            kBold + " video' -metadata:s:a:0 'title=" + kLink + " audio' -metadata:s:a:1 'title=" + image_ +
            " audio' -c:v mpeg4 -q:v 8 -c:a pcm_s16le");
    ASSERT_FALSE(path_.empty()) << "ffmpeg made no clip";

    // Launched as the program is, the welcome window listing the file as a recent one.
    controller_->SetWelcomeMaker([this]() -> std::shared_ptr<SplashController> {
      welcome_ = Zell::DCreate<tavrel::test::ProbeSplash>();
      welcome_->paths = {path_};
      return welcome_;
    });
    controller_->ApplicationInitialized();
    controller_->ApplicationLaunched();
    while (controller_->TaskCount() > 0) controller_->RunNextTask();
    ASSERT_NE(welcome_, nullptr);
    ASSERT_TRUE(welcome_->log->WaitArrived(1)) << "the welcome window never read the recent file";
  }
  void TearDown() override {
    QToolTip::hideText();
    if (welcome_) welcome_->TryToClose();
    controller_->SetWelcomeMaker(nullptr);
    for (const auto& controller : Zell::DApp()->WindowControllers()) controller->TryToClose();
    tavrel::test::CloseDocuments();
    controller_->SetInspectorController(nullptr);
    unsetenv(Zell::DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS);
  }

  // ffmpeg's metadata file escapes these with a backslash.
  static std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n') out += '\\';
      out += c;
    }
    return out;
  }

  void Perform(const std::string& name) {
    auto command = controller_->FindCommand(name);
    ASSERT_NE(command, nullptr) << name;
    command->Execute(nullptr);
    QApplication::processEvents();
  }

  // The tool tip Qt shows when the pointer rests at the point of the widget, if any.
  void Hover(QWidget* widget, const QPoint& at, const std::string& where) {
    QToolTip::hideText();
    QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    if (!QToolTip::isVisible() || QToolTip::text().isEmpty()) return;
    shown_.push_back({where + " tool tip", QToolTip::text(), Qt::mightBeRichText(QToolTip::text())});
    QToolTip::hideText();
  }

  // Every text of the menu and its submenus as they show when opened, and their entries' tool tips.
  void ReadMenu(QMenu* menu, const std::string& where, std::set<QMenu*>& read) {
    if (!menu || !read.insert(menu).second) return;
    emit menu->aboutToShow();
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      const std::string entry = where + " > " + action->text().toStdString();
      shown_.push_back({entry, action->text(), false});
      const QRect geometry = menu->actionGeometry(action);
      if (!geometry.isEmpty()) Hover(menu, geometry.center(), entry);
      ReadMenu(action->menu(), entry, read);
    }
    menu->hide();
  }

  // Every text the window's widgets show, each tool tip hovered.
  void ReadWindow(QWidget* window) {
    // As the title bar shows it.
    const QString title = window->windowHandle() ? window->windowHandle()->title() : window->windowTitle();
    shown_.push_back({"window \"" + title.toStdString() + "\" title", title, false});
    // Opening a menu may fill it anew: its widgets go as the walk goes.
    std::vector<QPointer<QWidget>> widgets{window};
    for (QWidget* child : window->findChildren<QWidget*>()) widgets.emplace_back(child);
    std::set<QMenu*> read;
    for (const QPointer<QWidget>& held : widgets) {
      QWidget* widget = held.data();
      if (!widget) continue;
      const std::string where = "window \"" + title.toStdString() + "\" / " + Name(widget);
      if (auto* label = qobject_cast<QLabel*>(widget)) {
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        shown_.push_back({where, label->text(), rich});
      }
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) shown_.push_back({where, button->text(), false});
      if (auto* field = qobject_cast<QLineEdit*>(widget)) shown_.push_back({where, field->text(), false});
      if (auto* box = qobject_cast<QComboBox*>(widget)) {
        for (int i = 0; i < box->count(); ++i) shown_.push_back({where + " item", box->itemText(i), false});
      }
      if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
        for (QAction* action : bar->actions())
          ReadMenu(action->menu(), where + " " + action->text().toStdString(), read);
      }
      if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        const QAbstractItemModel* model = view->model();
        for (int row = 0; model && row < model->rowCount(); ++row) {
          for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            shown_.push_back({where + " cell", model->data(index).toString(), false});
            const QRect cell = view->visualRect(index);
            if (!cell.isEmpty()) Hover(view->viewport(), cell.center(), where + " cell");
          }
        }
      }
      if (widget->isVisible() && !widget->toolTip().isEmpty()) Hover(widget, widget->rect().center(), where);
    }
  }

  // Whether a text shown where the place names says shows the text as written (a menu entry's
  // mnemonic marks as the menu shows them).
  bool Showed(const std::string& text, const std::string& place = std::string()) const {
    const QString wanted = QString::fromStdString(text);
    for (const Shown& shown : shown_) {
      if (shown.where.find(place) == std::string::npos) continue;
      QString seen = Seen(shown);
      if (shown.where.find(" > ") != std::string::npos) seen.replace(QLatin1String("&&"), QLatin1String("&"));
      if (seen.contains(wanted)) return true;
    }
    return false;
  }

  void ReadAllWindows() {
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) windows.emplace_back(window);
    for (const QPointer<QWidget>& window : windows) {
      // Menus are read from their bars, as they open.
      if (window && window->isVisible() && !qobject_cast<QMenu*>(window.data()) &&
          window->objectName() != QLatin1String("qtooltip_label"))
        ReadWindow(window.data());
    }
  }

  inline static const std::string kBold = "<b>bold</b>";
  inline static const std::string kLink = "<a href=\"https://example.com/\">link</a>";
  inline static const std::string kFolderMarkup = "<b>Folder<i>";
  inline static const std::string kNameMarkup = "<u>Clip<i>";
  inline static const std::string kFileName = kNameMarkup + " & [*].mkv";

  tavrel::test::TemporaryFolder root_{"tavrel-plain"};
  std::string image_, title_, folder_, path_;
  std::shared_ptr<SAppController> controller_ = Zell::DCreate<SAppController>();
  std::shared_ptr<SDocument> document_;
  tavrel::test::TestResultQueue results_;
  std::shared_ptr<tavrel::test::ProbeSplash> welcome_;
  std::vector<Shown> shown_;
};

TEST_F(PlainTextWindowsTest, EveryWindowShowsTheFilesMarkupAsWritten) {
  ReadAllWindows();
  document_ = controller_->OpenDocument(path_);
  ASSERT_NE(document_, nullptr);
  Perform(SAppController::kShowMetersCommand);
  for (const char* tab : {"cmd_show_inspector_container", "cmd_show_inspector_video", "cmd_show_inspector_audio",
                          "cmd_show_inspector_subtitle", "cmd_show_inspector_time"}) {
    Perform(tab);
    tavrel::test::WaitFor([] { return false; }, 200);  // its views laid out and filled
    ReadAllWindows();
  }

  // No widget lays out a text that holds the file's markup as rich text.
  const std::vector<std::string> markups = {image_, kBold, kLink, kFolderMarkup, kNameMarkup};
  std::set<std::string> rich;
  for (const Shown& shown : shown_) {
    for (const auto& markup : markups) {
      if (shown.rich && shown.text.contains(QString::fromStdString(markup)))
        rich.insert(shown.where + ": " + shown.text.left(120).toStdString());
    }
  }
  std::string listed;
  for (const auto& line : rich) listed += "\n  " + line;
  EXPECT_TRUE(rich.empty()) << rich.size() << " texts laid out as rich text:" << listed;
  // Each of the file's texts reached a window and shows as written; the title and the folder also
  // in the tool tips of views too narrow for them, the folder in the mute menus' tool tips.
  EXPECT_TRUE(Showed(title_, "tool tip")) << "the title";
  EXPECT_TRUE(Showed(kBold + " artist")) << "a tag";
  EXPECT_TRUE(Showed(kLink + " comment")) << "a tag";
  EXPECT_TRUE(Showed(kBold + " video")) << "the video track's name";
  EXPECT_TRUE(Showed(kBold + " chapter")) << "a chapter's name";
  EXPECT_TRUE(Showed(image_ + " chapter")) << "a chapter's name";
  EXPECT_TRUE(Showed(folder_, "tool tip")) << "the folder";
  EXPECT_TRUE(Showed("Path: " + path_, "tool tip")) << "the mute menu's tool tip";
  EXPECT_TRUE(Showed(std::string(kFileName), "window \"Tavrel\" / QLabel")) << "the recent list";
  EXPECT_TRUE(Showed(std::string(kFileName), " title")) << "the window title";
  EXPECT_TRUE(Showed(std::string(kFileName), "Mute File >")) << "the mute menu's entry";
}

}  // namespace
