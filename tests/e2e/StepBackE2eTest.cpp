// Stepping back frame by frame as a user does, over files whose time bases differ: WebM and Matroska
// counted in nanoseconds (as libwebm writes them; ffmpeg writes milliseconds) in VP9, VP8, AV1 and
// H.264, the same VP9 in milliseconds, and an MP4 on MPEG's 90 kHz with reordered pictures. (Frame
// rates that are no whole number, and other time bases, are the player's unit tests'.) From End,
// Comma and Left step back one frame each; from the start, Period steps on and Comma back. Every step
// shows the neighbouring frame, and no seek is asked for while one runs.

#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/E2eTest.h"
#include "support/LogCapture.h"

namespace tavrel::e2e {
namespace {

struct StepClip {
  const char* name;
  int fps;
  std::string (*make)();
};

void PrintTo(const StepClip& clip, std::ostream* out) { *out << clip.name; }

const std::vector<std::string> kVp9 = {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",
                                       "-b:v", "400k",       "-g",        "30",       "-pix_fmt",  "yuv420p"};
const std::vector<std::string> kH264 = {"-c:v", "libx264", "-preset", "ultrafast", "-g",
                                        "12",   "-bf",     "2",       "-pix_fmt",  "yuv420p"};

std::string Vp9Nanoseconds() { return TimeBaseClip("step-vp9-ns.webm", 30, kVp9, true); }
std::string Vp9Milliseconds() { return TimeBaseClip("step-vp9-ms.webm", 30, kVp9, false); }
std::string Vp8Nanoseconds() {
  return TimeBaseClip("step-vp8-ns.webm", 25,
                      {"-c:v", "libvpx", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "400k", "-g", "25"}, true);
}
std::string Av1Nanoseconds() {
  return TimeBaseClip(
      "step-av1-ns.mkv", 24,
      {"-c:v", "libaom-av1", "-cpu-used", "8", "-row-mt", "1", "-b:v", "200k", "-g", "24", "-pix_fmt", "yuv420p"},
      true);
}
// Without reordered pictures: a block's offset from its cluster's time, counted in nanoseconds, could
// not reach a picture shown frames later.
std::string H264Nanoseconds() {
  return TimeBaseClip("step-h264-ns.mkv", 30,
                      {"-c:v", "libx264", "-preset", "ultrafast", "-g", "12", "-bf", "0", "-pix_fmt", "yuv420p"}, true);
}
std::string H264Mpeg() {
  std::vector<std::string> arguments = {"-f", "lavfi", "-i",
                                        "testsrc2=size=320x240:rate=25:duration=2,hue=H=2*PI*t/2.4:s=1.5"};
  arguments.insert(arguments.end(), kH264.begin(), kH264.end());
  arguments.insert(arguments.end(), {"-video_track_timescale", "90000", "-f", "mp4"});
  return DerivedClip("step-h264-90k.mp4", arguments);
}

class StepBackE2eTest : public E2eTest, public testing::WithParamInterface<StepClip> {
 protected:
  ClipSpec Spec() const {
    ClipSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.seconds = 2.0;
    spec.fps = GetParam().fps;
    spec.toneHz = 0;
    return spec;
  }
};

TEST_P(StepBackE2eTest, EachStepShowsTheNeighbouringFrame) {
  const std::string clip = GetParam().make();
  ASSERT_FALSE(clip.empty());
  const ClipSpec spec = Spec();
  const int last = int(spec.seconds * spec.fps) - 1;
  ASSERT_TRUE(RunInProcess({clip}, [&] {
    tavrel::test::LogCapture log;
    const WindowId player = WaitForPlayer(getpid(), clip);
    ASSERT_NE(player, 0u);
    ASSERT_TRUE(X().Activate(player));
    // Every frame a step is looked for among, decoded now: on a busy machine that takes seconds.
    FrameShown(player, clip, spec, 0, last, "");
    ASSERT_TRUE(ExpectExactFrame(player, clip, spec, 0, "opened"));

    X().Key("End");
    ASSERT_TRUE(ExpectExactFrame(player, clip, spec, last, "the end"));
    int frame = last;
    for (const char* key : {"comma", "Left", "comma", "Left", "comma"}) {
      X().Key(key);
      --frame;
      ASSERT_TRUE(ExpectExactFrame(player, clip, spec, frame, std::string(key) + " to " + std::to_string(frame)));
    }

    X().Key("Home");
    ASSERT_TRUE(ExpectExactFrame(player, clip, spec, 0, "home"));
    for (frame = 1; frame <= 3; ++frame) {
      X().Key("period");
      ASSERT_TRUE(ExpectExactFrame(player, clip, spec, frame, "period to " + std::to_string(frame)));
    }
    for (frame = 2; frame >= 0; --frame) {
      X().Key("comma");
      ASSERT_TRUE(ExpectExactFrame(player, clip, spec, frame, "comma to " + std::to_string(frame)));
    }
    EXPECT_FALSE(log.Contains("attempt to seek while seeking")) << log.Text();
  }));
}

INSTANTIATE_TEST_SUITE_P(TimeBases, StepBackE2eTest,
                         testing::Values(StepClip{"WebmVp9Nanoseconds", 30, Vp9Nanoseconds},
                                         StepClip{"WebmVp9Milliseconds", 30, Vp9Milliseconds},
                                         StepClip{"WebmVp8Nanoseconds", 25, Vp8Nanoseconds},
                                         StepClip{"MatroskaAv1Nanoseconds", 24, Av1Nanoseconds},
                                         StepClip{"MatroskaH264Nanoseconds", 30, H264Nanoseconds},
                                         StepClip{"Mp4H264Mpeg", 25, H264Mpeg}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrel::e2e
