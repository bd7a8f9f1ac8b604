// The support documents in the real application: beside a player showing a movie, gathered as the
// application's command gathers them, their window comes up, and the archive put on the desktop of
// the test's HOME holds the texts and a screenshot equal to ffmpeg's x11grab of the same screen; and
// on a German desktop, the window filled as a person fills it (a case number typed, files added
// through the open panel, one taken off again, one dropped from another program) makes an archive
// named in the C library's English form that holds those files and the whole system profile.

#include "e2e/CapturedDesktopE2eTest.h"

#include <QAbstractItemView>
#include <QImage>
#include <QUrl>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "app/workspace/DWorkspace.h"
#include "core/util/DPath.h"
#include "e2e/InProcessWidgets.h"
#include "shell/SAppController.h"
#include "shell/support/SSupportDocumentsController.h"
#include "support/TemporaryFolder.h"
#include "views/view/DBaseView.h"

namespace tavrel::e2e {
namespace {

namespace fs = std::filesystem;

// The mean absolute difference of each channel, 0..255; a large value when the sizes differ.
MeanColour MeanDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return {255, 255, 255};
  const QImage left = a.convertToFormat(QImage::Format_RGB32);
  const QImage right = b.convertToFormat(QImage::Format_RGB32);
  double red = 0, green = 0, blue = 0;
  for (int y = 0; y < left.height(); ++y) {
    const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
    const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
    for (int x = 0; x < left.width(); ++x) {
      red += std::abs(qRed(l[x]) - qRed(r[x]));
      green += std::abs(qGreen(l[x]) - qGreen(r[x]));
      blue += std::abs(qBlue(l[x]) - qBlue(r[x]));
    }
  }
  const double count = double(left.width()) * left.height();
  return {red / count, green / count, blue / count};
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A coredumpctl on the PATH, first, that lists no dump: the system keeps none of the program's.
class NoSystemDumps {
 public:
  NoSystemDumps() {
    const std::string standIn = bin_.Write("coredumpctl", "#!/bin/sh\nexit 0\n");
    fs::permissions(standIn, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    previous_ = path ? path : "";
    setenv("PATH", (bin_.Path() + ":" + previous_).c_str(), 1);
  }
  ~NoSystemDumps() { setenv("PATH", previous_.c_str(), 1); }
  NoSystemDumps(const NoSystemDumps&) = delete;
  NoSystemDumps& operator=(const NoSystemDumps&) = delete;

 private:
  tavrel::test::TemporaryFolder bin_{"tavrel-e2e-coredumpctl"};
  std::string previous_;
};

class SupportDocumentsE2eTest : public CapturedDesktopE2eTest {};

TEST_F(SupportDocumentsE2eTest, TheArchivesScreenshotIsTheScreenAsFfmpegGrabsIt) {
  const std::string clip = Clip(SmallClip(2.0));
  ASSERT_FALSE(clip.empty());
  const NoSystemDumps noDumps;
  ASSERT_TRUE(RunInProcess({clip}, [&] {
    ASSERT_NE(WaitForPlayer(getpid(), clip), 0u);
    ASSERT_TRUE(InProcessApplication::OnMain([] {
      auto application = SAppController::Instance();
      if (!application) return false;
      application->ShowSupportDocuments();
      return application->SupportDocumentsController() != nullptr;
    }));
    const auto window = DrawnWindow("Support Documents", "support-documents");
    ASSERT_TRUE(window);
    // The window says that the system keeps no crash dump of the program.
    const std::vector<std::string> labels = LabelsOf("Support Documents");
    EXPECT_NE(std::find(labels.begin(), labels.end(), "The system keeps no crash dumps of Tavrel."), labels.end());
    // The screen settled: two grabs a moment apart alike.
    ASSERT_TRUE(X().WaitUntil(
        [&] {
          const QImage first = X().GrabScreen();
          const MeanColour change = MeanDifference(first, X().GrabScreen());
          return change.red + change.green + change.blue < 0.01;
        },
        "the screen at rest"));

    const fs::path grab =
        fs::path(X().ScreenshotFolder()).parent_path() / ("x11grab-" + std::to_string(getpid()) + ".png");
    const CommandResult grabbed =
        RunCommand({"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-draw_mouse", "0", "-video_size",
                    std::to_string(XSession::kWidth) + "x" + std::to_string(XSession::kHeight), "-i", X().Display(),
                    "-frames:v", "1", grab.string()},
                   X().DisplayEnvironment());
    ASSERT_TRUE(grabbed.Ok()) << grabbed.err;
    const QImage reference(QString::fromStdString(grab.string()));
    fs::remove(grab);
    ASSERT_FALSE(reference.isNull());

    const std::string archive = InProcessApplication::OnMain([] {
      auto controller = SAppController::Instance()->SupportDocumentsController();
      auto command = controller ? controller->FindCommand(SSupportDocumentsController::kArchiveCommand) : nullptr;
      if (!command) return std::string();
      command->Execute(nullptr);
      return controller->archivePath_();
    });
    ASSERT_FALSE(archive.empty());
    const fs::path copy = fs::path(std::getenv("HOME")) / "Desktop" / fs::path(archive).filename();
    EXPECT_EQ(Revealed(), std::vector<std::string>{Zell::DWorkspace::FileAddress(copy.string())});
    EXPECT_TRUE(X().WaitUntil([&] { return X().FindWindows("Support Documents").empty(); }, "the window closed"));

    const std::string base = fs::path(archive).filename().string();
    const std::string prefix = base.substr(0, base.size() - std::string(" Support Files").size());
    const QImage screenshot(QString::fromStdString((copy / (prefix + " Screenshot.bmp")).string()), "BMP");
    ASSERT_FALSE(screenshot.isNull());
    X().KeepScreenshot("screenshot", screenshot);
    EXPECT_EQ(screenshot.size(), QSize(XSession::kWidth, XSession::kHeight));
    EXPECT_TRUE(NotBlank(screenshot));
    const MeanColour difference = MeanDifference(screenshot, reference);
    EXPECT_LT(difference.red, 2.0);
    EXPECT_LT(difference.green, 2.0);
    EXPECT_LT(difference.blue, 2.0);

    const std::string profile = ReadText(copy / (prefix + " ApplicationProfile.txt"));
    EXPECT_EQ(profile.rfind("Name: Tavrel\nIdentifier: com.quillmarsh.tavrel\nVersion: ", 0), 0u) << profile;
    EXPECT_NE(profile.find("\nPath: /"), std::string::npos) << profile;
    EXPECT_NE(ReadText(copy / (prefix + " SystemProfile.txt")).find("OPERATING SYSTEM SECTION"), std::string::npos);
    EXPECT_NE(ReadText(copy / (prefix + " Preferences.txt")).find("CheckForUpdateFrequence"), std::string::npos);
  }));
}

// The centre on the screen of the named view of the support documents window; null without one.
QPoint CentreOfSupportView(const std::string& name) {
  return InProcessApplication::OnMain([name] {
    auto application = SAppController::Instance();
    auto controller = application ? application->SupportDocumentsController() : nullptr;
    auto view = controller ? Zell::DCast<Zell::DBaseView>(controller->FindViewByName(name)) : nullptr;
    QWidget* widget = view ? view->Element() : nullptr;
    return widget && widget->isVisible() ? widget->mapToGlobal(widget->rect().center()) : QPoint();
  });
}

// The paths "OtherFilesToCollect" holds now, in order.
std::vector<std::string> OtherFiles() {
  return InProcessApplication::OnMain([] {
    std::vector<std::string> paths;
    auto application = SAppController::Instance();
    if (auto controller = application ? application->SupportDocumentsController() : nullptr)
      for (const auto& file : controller->otherFilesToCollect_()) paths.push_back(file->path_());
    return paths;
  });
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class GermanDesktopSupportDocumentsE2eTest : public CapturedDesktopE2eTest {
 protected:
  // Waits until "OtherFilesToCollect" holds the paths, in order, and the window's list shows each.
  bool WaitForListed(const std::vector<std::string>& paths, const std::string& what) {
    return X().WaitUntil([&] { return OtherFiles() == paths; }, what + " on the list") &&
           X().WaitUntil(
               [&] {
                 const std::vector<std::string> shown = LabelsOf("Support Documents");
                 return std::all_of(paths.begin(), paths.end(),
                                    [&](const auto& path) { return Contains(shown, path); });
               },
               "the window listing " + what);
  }

  void SetUp() override {
    const char* before = std::setlocale(LC_ALL, nullptr);
    const std::string previous = before ? before : "C";
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    std::setlocale(LC_ALL, previous.c_str());
    if (!german) GTEST_SKIP() << "de_DE.UTF-8 is not generated";
    // The application takes its locale from the environment when it starts, as the program does.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    CapturedDesktopE2eTest::SetUp();
  }
};

TEST_F(GermanDesktopSupportDocumentsE2eTest, FilesAddedThroughThePanelAndADropGoIntoTheArchiveOfTheCLocalesName) {
  const tavrel::test::TemporaryFolder files("tavrel-e2e-support-files");
  const std::string kept = files.Write("kept-notes.txt", "notes for support\n");
  const std::string removed = files.Write("removed-notes.txt", "not for support\n");
  const std::string dropped = files.Write("dropped folder/Caf\u00e9 run.log", "dropped log\n");
  ASSERT_TRUE(RunInProcess({}, [&] {
    // The program runs under German time names: a Thursday is "Do" to it.
    EXPECT_EQ(InProcessApplication::OnMain([] {
                std::tm thursday{};
                thursday.tm_year = 126, thursday.tm_mon = 11, thursday.tm_mday = 17, thursday.tm_wday = 4;
                char day[16] = "";
                std::strftime(day, sizeof day, "%a", &thursday);
                return std::string(day);
              }),
              "Do");
    const auto welcome = X().WaitForWindow("Tavrel");
    ASSERT_TRUE(welcome);
    ASSERT_TRUE(X().Activate(*welcome));

    // Help > Gather Support Documents...
    const QPoint help = MenuTitleOnScreen("Help", "Tavrel");
    ASSERT_FALSE(help.isNull());
    X().Click(help);
    QPoint gather;
    ASSERT_TRUE(X().WaitUntil([&] { return !(gather = OpenMenuEntryOnScreen("Gather Support Documents...")).isNull(); },
                              "the Help menu open"));
    X().Click(gather);
    const auto window = X().WaitForWindow("Support Documents");
    ASSERT_TRUE(window);
    ASSERT_TRUE(X().WaitUntil([&] { return !CentreOfSupportView("CaseNumberField").isNull(); }, "the window's views"));

    // The case number.
    X().Click(CentreOfSupportView("CaseNumberField"));
    EXPECT_TRUE(X().Run({"xdotool", "type", "--delay", "20", "77-de"}).Ok());

    // Two files through the open panel; the second taken off again.
    const QRect add = ButtonOnScreen("Support Documents", "Add Files...");
    ASSERT_FALSE(add.isEmpty());
    X().Click(add.center());
    ASSERT_TRUE(X().WaitUntil([] { return SavePanelHasFocus(); }, "the open panel with the focus"));
    X().KeepScreenshot("open panel");
    EXPECT_TRUE(X().Run({"xdotool", "type", "--delay", "10", files.Path() + "/"}).Ok());
    X().Key("Return");
    X().Key("ctrl+a");
    EXPECT_TRUE(X().Run({"xdotool", "type", "--delay", "10", "\"kept-notes.txt\" \"removed-notes.txt\""}).Ok());
    X().Key("Return");
    ASSERT_TRUE(WaitForListed({kept, removed}, "both files from the panel"));
    X().KeepScreenshot("two files added");
    // The second row, then "Remove".
    const QPoint second = InProcessApplication::OnMain([] {
      auto controller = SAppController::Instance()->SupportDocumentsController();
      auto table = controller ? Zell::DCast<Zell::DBaseView>(controller->FindViewByName("OtherFileList")) : nullptr;
      auto* list = table ? qobject_cast<QAbstractItemView*>(table->Element()) : nullptr;
      if (!list || list->model()->rowCount() < 2) return QPoint();
      return list->viewport()->mapToGlobal(list->visualRect(list->model()->index(1, 0)).center());
    });
    ASSERT_FALSE(second.isNull());
    X().Click(second);
    const QRect remove = ButtonOnScreen("Support Documents", "Remove");
    ASSERT_FALSE(remove.isEmpty());
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return InProcessApplication::OnMain([] {
            auto controller = SAppController::Instance()->SupportDocumentsController();
            return controller && controller->otherFilesController_()->selectionCount() == 1;
          });
        },
        "the second file selected"));
    X().Click(remove.center());
    ASSERT_TRUE(WaitForListed({kept}, "the first file alone"));

    // One file dragged from another program and dropped on the window.
    ChildProcess::Options options;
    options.environment = X().DisplayEnvironment();
    options.environment["QT_QPA_PLATFORM"] = "xcb";
    options.environment["LC_ALL"] = std::nullopt;
    options.logFile = files.At("drag-source.log");
    ChildProcess source({TAVREL_DRAG_SOURCE, dropped}, options);
    ASSERT_TRUE(source.Started());
    const auto sourceWindow = X().WaitForWindow("Drag Source");
    ASSERT_TRUE(sourceWindow);
    ASSERT_TRUE(X().Move(*sourceWindow, QPoint(60, 60)));
    const QPoint from = X().ClientGeometry(*sourceWindow).center();
    const QPoint to = CentreOfSupportView("OtherFileList");
    X().MoveMouse(from);
    X().ButtonDown();
    for (int step = 1; step <= 10; ++step) X().MoveMouse(from + (to - from) * step / 10);
    X().MoveMouse(to + QPoint(4, 4));
    X().MoveMouse(to);
    X().ButtonUp();
    ASSERT_TRUE(WaitForListed({kept, dropped}, "the dropped file"));
    // The other program was told that its drop was taken.
    EXPECT_TRUE(X().WaitUntil([&] { return ReadText(options.logFile).find("dropped\n") != std::string::npos; },
                              "the drag source told of the drop"));
    const QImage filled = X().GrabWindow(*window);
    X().KeepScreenshot("filled window", filled);
    EXPECT_TRUE(NotBlank(filled));
    source.Stop();

    const QRect archive = ButtonOnScreen("Support Documents", "Put on Desktop");
    ASSERT_FALSE(archive.isEmpty());
    X().Click(archive.center());
    ASSERT_TRUE(X().WaitUntil([&] { return !Revealed().empty(); }, "the archive revealed"));
    EXPECT_TRUE(X().WaitUntil([&] { return X().FindWindows("Support Documents").empty(); }, "the window closed"));

    // The one folder on the desktop, named in the C library's form whatever the locale.
    const fs::path desktop = fs::path(std::getenv("HOME")) / "Desktop";
    std::vector<fs::path> made;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(desktop, error)) made.push_back(entry.path());
    ASSERT_EQ(made.size(), 1u);
    const std::string name = made[0].filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex("Tavrel 77-de (Mon|Tue|Wed|Thu|Fri|Sat|Sun) "
                                                  "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                                  "[ 123][0-9] [0-9]{6} [0-9]{4} Support Files")))
        << name;
    const std::string prefix = name.substr(0, name.size() - std::string(" Support Files").size());
    EXPECT_EQ(Revealed(), std::vector<std::string>{Zell::DWorkspace::FileAddress(made[0].string())});

    // Every section of the system profile, in its order (the Linux profile adds the kernel, the
    // memory and the PCI devices).
    const std::string profile = ReadText(made[0] / (prefix + " SystemProfile.txt"));
    size_t after = 0;
    for (const char* section : {"OPERATING SYSTEM", "COMPUTER SYSTEM", "SYSTEM DRIVER", "VIRTUAL DRIVER",
                                "SYSTEM CODEC", "NETWORK ADAPTER", "CONNECTION", "CPU", "GRAPHICS ADAPTOR",
                                "PHYSICAL DISK", "LOGICAL DISK", "USB", "ON-BOARD DEVICE", "COM APPLICATION"}) {
      const size_t at = profile.find(std::string("\n") + section + " SECTION\n" + std::string(24, '-'), after);
      EXPECT_NE(at, std::string::npos) << section << " in\n" << profile;
      if (at != std::string::npos) after = at;
    }

    // The files the window was given, and not the one taken off.
    EXPECT_EQ(ReadText(made[0] / "kept-notes.txt"), "notes for support\n");
    EXPECT_EQ(ReadText(made[0] / "Caf\u00e9 run.log"), "dropped log\n");
    EXPECT_FALSE(fs::exists(made[0] / "removed-notes.txt"));
  }));
}

}  // namespace
}  // namespace tavrel::e2e
