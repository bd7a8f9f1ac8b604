// The audio meter window in the real application: shown beside a playing player as the application's
// "Show Audio Meters" shows it (without taking the keyboard focus), it draws the clip's levels, and a
// click on a channel's mute button silences that channel on the sink and a second click brings it
// back.

#include "e2e/E2eTest.h"

#include <QPoint>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "animation/layer/Layer.h"
#include "animation/view/AnimView.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "core/object/DCreate.h"
#include "document/document/SDocument.h"
#include "media/presentation/SPresentation.h"
#include "shell/SAppController.h"
#include "shell/meters/MeterWindowController.h"
#include "views/window/DWindow.h"

namespace tavrel::e2e {
namespace {

double Decibels(double level) { return level > 0 ? 20.0 * std::log10(level) : -200.0; }

class MeterWindowE2eTest : public E2eTest {
 protected:
  // Long enough that a busy machine, slow with every step, still records both seconds while it plays.
  static ClipSpec Stereo() {
    ClipSpec spec = SmallClip(20.0);
    spec.toneHz = 440;
    spec.rightToneHz = 880;
    return spec;
  }

  // The meters made, loaded and shown without activation, held by the application controller.
  static bool ShowMeters() {
    return InProcessApplication::OnMain([] {
      auto application = SAppController::Instance();
      if (!application) return false;
      auto meters = Zell::DCreate<MeterWindowController>();
      meters->LoadWindow();
      auto window = std::dynamic_pointer_cast<Zell::DWindow>(meters->Window());
      if (!window) return false;
      application->SetMetersController(meters);
      window->Show(false);
      return true;
    });
  }
  static std::shared_ptr<MeterWindowController> Meters() {
    return std::dynamic_pointer_cast<MeterWindowController>(SAppController::Instance()->MetersController());
  }
  // Whether the first shown meters have a green bar showing.
  static bool BarsShown() {
    return InProcessApplication::OnMain([] {
      auto meters = Meters();
      if (!meters || meters->ShownMeterCount() < 2) return false;
      return !meters->Meters()[0].greenBar->IsHidden() && !meters->Meters()[1].greenBar->IsHidden();
    });
  }
  // The centre of the first channel's mute button on the screen.
  static QPoint LeftMuteButton() {
    return InProcessApplication::OnMain([] {
      auto meters = Meters();
      const Zell::DRect frame = meters->Meters()[0].muteButton->AbsoluteFrame();
      return meters->MeterView()->Element()->mapToGlobal(
          QPoint(int(frame.origin.x + frame.size.width / 2), int(frame.origin.y + frame.size.height / 2)));
    });
  }
  static bool LeftMuted() {
    return InProcessApplication::OnMain([] {
      auto meters = Meters();
      auto presentation = meters ? meters->Presentation() : nullptr;
      auto matrix = presentation ? presentation->channelMatrix() : nullptr;
      return matrix && matrix->IsChannelMuted(meters->Meters()[0].trackName, meters->Meters()[0].channel);
    });
  }
  // What a second of the sink's monitor held on each side, after the mix has had a moment to take
  // the change.
  struct Sides {
    double leftLevel = 0, rightLevel = 0;
    // The frequency most 100 ms stretches hold, so that a dropout on a busy machine does not bend
    // it; 0 when most are silent.
    double leftFrequency = 0, rightFrequency = 0;
  };
  static double MedianFrequency(const std::vector<short>& interleaved, int channel) {
    constexpr size_t kStretch = SinkRecorder::kRate / 10;
    std::vector<double> found;
    std::vector<short> stretch;
    for (size_t at = size_t(channel); at < interleaved.size(); at += 2) {
      stretch.push_back(interleaved[at]);
      if (stretch.size() < kStretch) continue;
      found.push_back(SinkRecorder::Measure(stretch).frequency);
      stretch.clear();
    }
    if (found.empty()) return 0;
    std::sort(found.begin(), found.end());
    return found[found.size() / 2];
  }
  Sides RecordSecond() {
    SinkRecorder recorder(Pulse(), 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    Sides sides;
    sides.leftLevel = recorder.Stop(0.3).level;
    sides.rightLevel = recorder.MeasureChannel(1).level;
    sides.leftFrequency = MedianFrequency(recorder.Samples(), 0);
    sides.rightFrequency = MedianFrequency(recorder.Samples(), 1);
    return sides;
  }

  ClipSpec spec_ = Stereo();
};

TEST_F(MeterWindowE2eTest, TheMetersShowThePlayingChannelsAndAMuteClickSilencesOneSide) {
  const std::string clip = Clip(spec_);
  ASSERT_FALSE(clip.empty());
  ASSERT_TRUE(RunInProcess({clip}, [&] {
    const WindowId player = WaitForPlayer(getpid(), clip);
    ASSERT_NE(player, 0u);
    ASSERT_TRUE(X().Activate(player));
    ASSERT_TRUE(ShowMeters());
    const auto meters = X().WaitForWindow("Audio Meters");
    ASSERT_TRUE(meters.has_value());
    EXPECT_EQ(X().FocusedWindow(), player) << "the meters took the keyboard focus";

    // The play button at the left end of the player's transport row.
    const QRect client = X().ClientGeometry(player);
    X().Click(QPoint(client.left() + 20, client.bottom() - 36));
    ASSERT_TRUE(X().WaitUntil(BarsShown, "the meters showing the playing tones"));
    // Drawn a few frames after the first levels.
    QImage shown;
    int green = 0;
    X().WaitUntil(
        [&] {
          shown = X().GrabWindow(*meters);
          green = 0;
          for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
              const QRgb pixel = shown.pixel(x, y);
              if (qGreen(pixel) > 200 && qRed(pixel) < 80 && qBlue(pixel) < 80) ++green;
            }
          return green > 2 * 50 * 10;
        },
        "two green bars drawn");
    X().KeepScreenshot("meters", shown);
    EXPECT_GT(green, 2 * 50 * 10) << "two green bars";

    X().Click(LeftMuteButton());
    ASSERT_TRUE(X().WaitUntil(LeftMuted, "the left channel muted by the click"));
    X().KeepScreenshot("left-muted", X().GrabWindow(*meters));
    const Sides muted = RecordSecond();
    EXPECT_LT(Decibels(muted.leftLevel), -60.0) << "the left channel still sounds";
    EXPECT_NEAR(muted.rightFrequency, 880.0, 20.0) << "the right channel's tone";
    EXPECT_GT(muted.rightLevel, 0.02);

    X().Click(LeftMuteButton());
    ASSERT_TRUE(X().WaitUntil([] { return !LeftMuted(); }, "the left channel back after the second click"));
    const Sides again = RecordSecond();
    EXPECT_NEAR(again.leftFrequency, 440.0, 10.0) << "the left channel's tone";
    EXPECT_GT(again.leftLevel, 0.02);
    EXPECT_NEAR(again.rightFrequency, 880.0, 20.0);
  }));
}

}  // namespace
}  // namespace tavrel::e2e
