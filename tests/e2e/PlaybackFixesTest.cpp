// The real program with the playback fixes a user meets: a 5.1 fold-down that never clips on the
// sink, the chapter keys, the last frame held while the audio plays on, and the frame steps right
// after a pause, and quick Shift+period taps that each step ten frames.

#include "e2e/E2eTest.h"
#include "e2e/SinkRecorder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

namespace tavrel::e2e {
namespace {

using namespace std::chrono_literals;

// A stereo recording of the sink measured for clipping: the sink's own full scale shows in either
// channel.
struct FoldMeasure {
  double level = 0.0;    // the median RMS of the 10 ms blocks with sound, 0..1 of full scale
  double peak = 0.0;     // 0..1 of full scale
  size_t fullScale = 0;  // samples at the 16-bit limit
  size_t loud = 0;       // samples in the blocks with sound
};

FoldMeasure MeasureFold(const std::vector<short>& samples) {
  FoldMeasure m;
  constexpr size_t kBlock = 960;  // 10 ms of both channels
  std::vector<double> levels;
  int peak = 0;
  for (size_t from = 0; from + kBlock <= samples.size(); from += kBlock) {
    double squares = 0;
    for (size_t n = from; n < from + kBlock; ++n) squares += double(samples[n]) * samples[n];
    const double level = std::sqrt(squares / kBlock) / 32768.0;
    if (level < 0.01) continue;  // below -40 dB: no sound
    levels.push_back(level);
    m.loud += kBlock;
    for (size_t n = from; n < from + kBlock; ++n) {
      peak = std::max(peak, std::abs(int(samples[n])));
      if (std::abs(int(samples[n])) >= 32767) ++m.fullScale;
    }
  }
  m.peak = peak / 32768.0;
  if (levels.empty()) return m;
  std::nth_element(levels.begin(), levels.begin() + long(levels.size() / 2), levels.end());
  m.level = levels[levels.size() / 2];
  return m;
}

class PlaybackFixesTest : public E2eTest {
 protected:
  // Opens the clip in the program and gives its player window the focus; 0 with a failure. The tests
  // play with L, pause with K and step with period and comma: Space and the arrows go to the size
  // button of the menu strip while it holds the focus.
  WindowId Open(const std::string& clip) {
    run_ = StartProgram({clip});
    const WindowId window = WaitForPlayer(run_->Pid(), clip);
    if (window != 0) {
      EXPECT_TRUE(X().Activate(window));
    }
    return window;
  }
  // Waits until the window shows the clip's frame `frame` (looked for among first..last).
  bool WaitForFrame(WindowId window, const std::string& clip, const ClipSpec& spec, int frame, int first, int last,
                    const std::string& what) {
    ShownFrame shown;
    const bool reached = X().WaitUntil(
        [&] {
          shown = FrameShown(window, clip, spec, first, last, what);
          return shown.frame == frame && shown.rmse < 0.05;
        },
        what);
    if (!reached) ADD_FAILURE() << what << ": frame " << shown.frame << " rmse " << shown.rmse;
    return reached;
  }

  std::unique_ptr<ProgramRun> run_;
};

// A -6 dBFS tone in all six channels of 5.1 PCM, played on the stereo sink: no sample reaches the
// sink's full scale, and the level is mpv's on the same sink or below it.
TEST_F(PlaybackFixesTest, AFivePointOneToneFoldsDownWithoutClippingOnTheSink) {
  const ClipSpec spec = SmallClip(2.0);
  const std::string picture = Clip(spec);
  ASSERT_FALSE(picture.empty());
  const std::string clip = DerivedClip(
      "fold-51-6db.mov", {"-i", picture, "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=2",
                          "-filter:a", "volume=4,pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0", "-map", "0:v", "-map",
                          "1:a", "-c:v", "copy", "-c:a", "pcm_s24le"});
  ASSERT_FALSE(clip.empty());
  const WindowId window = Open(clip);
  ASSERT_NE(window, 0u);
  SinkRecorder ours(Pulse(), 2);
  ASSERT_TRUE(ours.Started());
  X().Key("l");
  // Recorded until most of the 2 s tone has reached the sink: a busy machine may start the play late.
  X().WaitUntil([&] { return ours.SoFar().sounding >= 1.5; }, "the tone sounding on the sink");
  ours.Stop();
  const FoldMeasure played = MeasureFold(ours.Samples());
  ASSERT_GT(played.loud, size_t(48000)) << "the tone did not reach the sink";
  EXPECT_EQ(played.fullScale, 0u) << "of " << played.loud << " samples";
  EXPECT_LT(played.peak, 0.9);

  if (FindProgram("mpv").empty()) GTEST_SKIP() << "no mpv to compare the level with";
  SinkRecorder peer(Pulse(), 2);
  ASSERT_TRUE(peer.Started());
  const CommandResult mpv = RunCommand({"mpv", "--no-config", "--really-quiet", "--vo=null", "--ao=pulse", clip},
                                       Pulse().ClientEnvironment(), 20s);
  ASSERT_TRUE(mpv.Ok()) << mpv.err;
  peer.Stop();
  const FoldMeasure theirs = MeasureFold(peer.Samples());
  const double difference = 20.0 * std::log10(played.level / theirs.level);
  std::cout << "[ e2e      ] fold-down level " << 20.0 * std::log10(played.level) << " dBFS, mpv's "
            << 20.0 * std::log10(theirs.level) << " dBFS" << std::endl;
  EXPECT_LE(difference, 0.5);
  EXPECT_GE(difference, -3.5);
}

// A clip with chapters at 0, 2 and 4 s: "]" goes to the next chapter and "[" to the one before.
TEST_F(PlaybackFixesTest, TheBracketKeysGoToTheChapters) {
  const ClipSpec spec = SmallClip(6.0);
  const std::string picture = Clip(spec);
  ASSERT_FALSE(picture.empty());
  const std::string metadata = std::string(TAVREL_E2E_CLIP_DIR) + "/chapters-0-2-4.ffmeta";
  std::ofstream(metadata) << ";FFMETADATA1\n"
                          << "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\ntitle=One\n"
                          << "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=4000\ntitle=Two\n"
                          << "[CHAPTER]\nTIMEBASE=1/1000\nSTART=4000\nEND=6000\ntitle=Three\n";
  const std::string clip = DerivedClip(
      "chapters-0-2-4.mov", {"-i", picture, "-i", metadata, "-map", "0", "-map_metadata", "1", "-c", "copy"});
  ASSERT_FALSE(clip.empty());
  const WindowId window = Open(clip);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(WaitForFrame(window, clip, spec, 0, 0, 2, "opened"));
  X().Key("bracketright");
  EXPECT_TRUE(WaitForFrame(window, clip, spec, 50, 48, 52, "the second chapter"));
  X().Key("bracketright");
  EXPECT_TRUE(WaitForFrame(window, clip, spec, 100, 98, 102, "the third chapter"));
  X().Key("bracketleft");
  EXPECT_TRUE(WaitForFrame(window, clip, spec, 50, 48, 52, "back to the second chapter"));
  X().Key("bracketleft");
  EXPECT_TRUE(WaitForFrame(window, clip, spec, 0, 0, 2, "back to the first chapter"));
}

// One second of picture under two of sound: past the picture's end the last frame stays on screen,
// and after the end a step back shows it again.
TEST_F(PlaybackFixesTest, WhenTheSoundOutlastsThePictureTheLastFrameHolds) {
  const ClipSpec spec = SmallClip(2.0);
  const std::string picture = Clip(spec);
  ASSERT_FALSE(picture.empty());
  const std::string clip =
      DerivedClip("video-1s-audio-2s.mov",
                  {"-t", "1", "-i", picture, "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2",
                   "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac"});
  ASSERT_FALSE(clip.empty());
  const WindowId window = Open(clip);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(WaitForFrame(window, clip, spec, 0, 0, 2, "opened"));
  X().Key("l");
  ASSERT_TRUE(WaitForFrame(window, clip, spec, 24, 20, 24, "the last frame"));
  // Half a second into the sound past the picture, and after the end.
  for (const char* when : {"past the picture", "at the end"}) {
    std::this_thread::sleep_for(600ms);
    const ShownFrame held = FrameShown(window, clip, spec, 20, 24, when);
    EXPECT_EQ(held.frame, 24) << when;
    EXPECT_LT(held.rmse, 0.05) << when;
  }
  X().Key("comma");
  std::this_thread::sleep_for(300ms);
  const ShownFrame back = FrameShown(window, clip, spec, 20, 24, "a step back");
  EXPECT_EQ(back.frame, 24);
  EXPECT_LT(back.rmse, 0.05);
}

// Played and paused: a step forward shows the next frame, a step back the one before. The pause comes
// as soon as the picture moves, and the step is judged from where it rested: a slow machine may take
// long to deliver the key, and the clip leaves it seconds of room before its last frame.
TEST_F(PlaybackFixesTest, TheStepsRightAfterAPauseShowTheNeighbouringFrames) {
  ClipSpec spec = SmallClip(6.0);
  spec.gop = 150;  // the whole clip one group of pictures: a step back decodes from its start
  const std::string clip = Clip(spec);
  ASSERT_FALSE(clip.empty());
  const int lastFrame = int(spec.seconds * spec.fps) - 1;
  const WindowId window = Open(clip);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(WaitForFrame(window, clip, spec, 0, 0, 2, "opened"));
  // The frames a pause is looked for among are decoded now: on a busy machine that takes seconds,
  // which must not count against the wait for the picture to rest.
  FrameShown(window, clip, spec, 0, lastFrame, "");
  int resting = 0;
  for (const char* step : {"period", "comma"}) {
    SCOPED_TRACE(step);
    X().Key("l");
    // A first play may start late on a busy machine: the pause waits for the picture to leave the
    // frame it rested on.
    ASSERT_TRUE(X().WaitUntil(
        [&] {
          const ShownFrame now = FrameShown(window, clip, spec, resting, resting, "");
          return now.frame >= 0 && now.rmse >= 0.05;
        },
        "the picture playing on from frame " + std::to_string(resting)));
    X().Key("k");
    ShownFrame paused;
    ASSERT_TRUE(X().WaitUntil(
        [&] {
          const ShownFrame now = FrameShown(window, clip, spec, resting, lastFrame, "paused");
          const bool still = now.frame >= 0 && now.frame == paused.frame && now.rmse < 0.05;
          paused = now;
          return still;
        },
        "the picture resting after the pause"));
    ASSERT_GT(paused.frame, resting) << "the pause came before the picture moved on";
    ASSERT_LT(paused.frame, lastFrame) << "the play reached the last frame before the pause: no next frame";
    const int expected = paused.frame + (std::string(step) == "period" ? 1 : -1);
    X().Key(step);
    EXPECT_TRUE(WaitForFrame(window, clip, spec, expected, expected - 2, expected + 2, "the step"));
    resting = expected;
  }
}

// Shift held and period tapped three times as fast as XTest gives them: the server stamps a tap's
// release and the next tap's press with the same millisecond, which Qt takes for a key repeat, and
// the program gets to the taps after Shift has come up. Each tap steps ten frames all the same, and
// the picture rests at the thirtieth.
TEST_F(PlaybackFixesTest, QuickShiftPeriodTapsEachStepTenFrames) {
  const ClipSpec spec = SmallClip(6.0);
  const std::string clip = Clip(spec);
  ASSERT_FALSE(clip.empty());
  const WindowId window = Open(clip);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(WaitForFrame(window, clip, spec, 0, 0, 2, "opened"));
  ASSERT_TRUE(
      X().Run({"xdotool", "keydown", "shift", "key", "--delay", "0", "period", "period", "period", "keyup", "shift"})
          .Ok());
  const int last = int(spec.seconds * spec.fps) - 1;
  EXPECT_TRUE(WaitForFrame(window, clip, spec, 30, 0, last, "three steps of ten frames"));
  ShownFrame shown;
  EXPECT_TRUE(X().WaitUntil(
      [&] {
        const ShownFrame now = FrameShown(window, clip, spec, 0, last, "resting");
        const bool still = now.frame == 30 && shown.frame == 30 && now.rmse < 0.05;
        shown = now;
        return still;
      },
      "the picture resting at frame 30"))
      << "frame " << shown.frame;
}

}  // namespace
}  // namespace tavrel::e2e
