// The support documents in the real application beside a player showing a movie: gathered as the
// application's command gathers them, their window comes up, and the archive put on the desktop of
// the test's HOME holds the texts and a screenshot equal to ffmpeg's x11grab of the same screen.

#include "e2e/CapturedDesktopE2eTest.h"

#include <QImage>
#include <QUrl>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/workspace/DWorkspace.h"
#include "core/util/DPath.h"
#include "shell/SAppController.h"
#include "shell/support/SSupportDocumentsController.h"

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

class SupportDocumentsE2eTest : public CapturedDesktopE2eTest {};

TEST_F(SupportDocumentsE2eTest, TheArchivesScreenshotIsTheScreenAsFfmpegGrabsIt) {
  const std::string clip = Clip(SmallClip(2.0));
  ASSERT_FALSE(clip.empty());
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

}  // namespace
}  // namespace tavrel::e2e
