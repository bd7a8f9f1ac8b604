// The inspector window of the real application on a real X server: shown as the application's
// command will show it, it takes the movie's name and the top right of the usable area, its title bar
// included; the edit toggle and a tab button work under XTest clicks (the tab chosen reaches the
// settings file), and F11 in it puts the player into full screen.

#include "e2e/E2eTest.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "SAppController.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "document/document/SDocument.h"
#include "inspector/controller/SInspectorController.h"
#include "views/view/DBaseView.h"

namespace tavrel::e2e {
namespace {

class InspectorWindowTest : public E2eTest {
 protected:
  // The inspector as the application controller holds it.
  static std::shared_ptr<SInspectorController> Inspector() {
    auto controller = SAppController::Instance();
    return std::dynamic_pointer_cast<SInspectorController>(controller ? controller->InspectorController() : nullptr);
  }
  // The centre of the inspector's named view on the screen; a null point without it.
  static QPoint CentreOfView(const std::string& name) {
    return InProcessApplication::OnMain([name] {
      auto inspector = Inspector();
      auto view = inspector ? Zell::DCast<Zell::DBaseView>(inspector->FindViewByName(name)) : nullptr;
      QWidget* widget = view ? view->Element() : nullptr;
      return widget ? widget->mapToGlobal(widget->rect().center()) : QPoint();
    });
  }
  static std::string SettingsFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    return std::string(config ? config : "") + "/Quillmarsh/" + SAppController::kProductName + "/" +
           SAppController::kIdentifier + ".xml";
  }
  static std::string Read(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  ClipSpec spec_ = SmallClip(4.0);
};

TEST_F(InspectorWindowTest, FollowsTheMovieAtTheTopRightAndAnswersClicksAndF11) {
  const std::string clip = Clip(spec_);
  ASSERT_FALSE(clip.empty());
  ASSERT_TRUE(RunInProcess({clip}, [&] {
    const WindowId player = WaitForPlayer(getpid(), clip);
    ASSERT_NE(player, 0u);
    // As the command that toggles the inspector will: made, loaded, held and shown.
    InProcessApplication::OnMain([] {
      auto inspector = Zell::DCreate<SInspectorController>();
      inspector->LoadWindow();
      SAppController::Instance()->SetInspectorController(inspector);
      inspector->ShowWindow();
    });
    const std::string name = std::filesystem::path(clip).filename().string();
    const auto found = X().WaitForWindow(name);
    ASSERT_TRUE(found);
    const WindowId inspector = *found;
    // The whole window, the title bar the window manager adds included, at the usable area's top
    // right (the window manager states the frame only once it has framed the window).
    const QRect usable = InProcessApplication::OnMain([] {
      QScreen* screen = QGuiApplication::primaryScreen();
      return screen ? screen->availableGeometry() : QRect();
    });
    ASSERT_FALSE(usable.isEmpty());
    const bool placed = X().WaitUntil(
        [&] {
          const QRect frame = X().FrameGeometry(inspector);
          return X().Extents(inspector).top > 0 && frame.right() == usable.right() && frame.top() == usable.top();
        },
        "the inspector's frame at the usable area's top right");
    const QRect frame = X().FrameGeometry(inspector);
    EXPECT_GE(frame.top(), usable.top()) << "the inspector's title bar above the usable area: frame at " << frame.x()
                                         << "," << frame.y();
    EXPECT_LE(frame.right(), usable.right()) << "the inspector's frame right of the usable area";
    ASSERT_TRUE(placed);

    // The edit toggle puts the document into edit mode.
    const QPoint toggle = CentreOfView("EditModeToggle");
    ASSERT_FALSE(toggle.isNull());
    X().Click(toggle);
    EXPECT_TRUE(X().WaitUntil(
        [] {
          return InProcessApplication::OnMain([] {
            auto document = SAppController::FrontmostDocument();
            return document && document->editMode() == SInspectorController::kEditMode;
          });
        },
        "the document in edit mode"));

    // The video tab's button: the tab shows, and the settings file keeps it.
    const QPoint videoTab = CentreOfView("VideoTabButton");
    ASSERT_FALSE(videoTab.isNull());
    X().Click(videoTab);
    EXPECT_TRUE(X().WaitUntil([&] { return Read(SettingsFile()).find("InspectorTab=\"vide\"") != std::string::npos; },
                              "'vide' in the settings file"));
    EXPECT_TRUE(InProcessApplication::OnMain([] {
      auto inspector = Inspector();
      auto tab = inspector ? Zell::DCast<Zell::DBaseView>(inspector->FindViewByName("VideoTab")) : nullptr;
      return tab && tab->visible_();
    }));

    const QImage shown = X().GrabWindow(inspector);
    X().KeepScreenshot("inspector", shown);
    // The whole screen too: the player beside the inspector.
    X().KeepScreenshot("screen");
    EXPECT_TRUE(NotBlank(shown));

    // F11 in the inspector: the player covers the screen (in an X window of its own again: full
    // screen changes the window's flags, which makes a new one).
    ASSERT_TRUE(X().Activate(inspector));
    X().Key("F11");
    const bool covered = X().WaitUntil(
        [&] {
          for (const WindowId window : X().FindWindows(PlayerTitle(clip)))
            if (X().ClientGeometry(window) == QRect(0, 0, XSession::kWidth, XSession::kHeight)) return true;
          return false;
        },
        "the player's window covering the screen");
    if (!covered) {
      for (const WindowId window : X().FindWindows(PlayerTitle(clip))) {
        const QRect client = X().ClientGeometry(window);
        ADD_FAILURE() << "the player's window at " << client.x() << "," << client.y() << " " << client.width() << "x"
                      << client.height();
      }
    }
    X().KeepScreenshot("full screen");
  }));
}

}  // namespace
}  // namespace tavrel::e2e
