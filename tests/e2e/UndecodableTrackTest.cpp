// Files with a track the media library has no decoder for, in the real program: the player plays
// the rest. The files are a clip whose picture or sound description is renamed to a codec FFmpeg 5.1
// does not know (VVC pictures, AC-4 sound), or whose sound description counts no channels (MPEG-H,
// IAMF) or is missing, as scripts/patch-media.py writes them. Sound without a decoder is named in a
// warning, after which the pictures play.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "e2e/E2eTest.h"
#include "e2e/InProcessWidgets.h"
#include "e2e/Process.h"
#include "support/WaitLimit.h"

namespace tavrel::e2e {
namespace {

// The light marks of a transport-row grab (the read-outs' digits, the playhead, the track's outline)
// as a mask: the row's translucent face lets the moving picture through, the marks stay put.
std::vector<bool> LightMarksOfTheRow(const QImage& grab) {
  const QImage image = grab.convertToFormat(QImage::Format_RGB32);
  std::vector<bool> marks;
  marks.reserve(size_t(image.width()) * size_t(image.height()));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      marks.push_back(std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) > 170);
    }
  return marks;
}

class UndecodableTrackTest : public E2eTest {
 protected:
  // The clip with its first sample description of type `from` renamed `to`; "" (and a failure) when
  // the patch failed.
  std::string Renamed(const char* from, const char* to) { return Patched(to, {{"entry-type", from, to}}); }

  // The clip as scripts/patch-media.py's edits (each its name and arguments) leave it, one after the
  // other, as undecodable-<name>.mov; "" (and a failure) when an edit failed.
  std::string Patched(const std::string& name, const std::vector<std::vector<std::string>>& edits) {
    const std::string clip = Clip(spec_);
    if (clip.empty()) return {};
    const std::string path = std::string(TAVREL_E2E_CLIP_DIR) + "/undecodable-" + name + ".mov";
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) return path;
    std::string from = clip;
    for (size_t i = 0; i < edits.size(); ++i) {
      const std::string temporary = path + ".part" + std::to_string(i) + "-" + std::to_string(getpid()) + ".mov";
      std::vector<std::string> command = {"python3", std::string(TAVREL_SOURCE_DIR) + "/scripts/patch-media.py",
                                          edits[i].front(), from, temporary};
      command.insert(command.end(), edits[i].begin() + 1, edits[i].end());
      const CommandResult made = RunCommand(command, {}, std::chrono::seconds(60));
      if (from != clip) std::filesystem::remove(from, ignored);
      if (!made.Ok()) {
        ADD_FAILURE() << "patch-media.py could not make " << name << " (" << edits[i].front() << "): " << made.err;
        return {};
      }
      from = temporary;
    }
    std::filesystem::rename(from, path, ignored);
    return path;
  }

  // In process: the file opens with a warning that gives `message`; once it is dismissed, the player
  // shows the first picture and its play button moves it on.
  void ExpectWarningThenPictures(const std::string& file, const std::string& message) {
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(RunInProcess({file}, [&] {
      const ShownAlert alert = WaitForAlert("warning");
      EXPECT_EQ(alert.title, "Warning");
      EXPECT_EQ(alert.message, message);
      EXPECT_EQ(alert.informative, "No decoder reads its format. The movie plays without sound.");
      EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
      X().Key("Return");
      ASSERT_TRUE(X().WaitUntil([] { return AlertOnScreen().title.empty(); }, "the warning gone"));
      const WindowId window = X().WaitForWindow(PlayerTitle(file), tavrel::test::kWaitLimit).value_or(0);
      ASSERT_NE(window, 0u);
      // The window paints once the warning has gone from over it.
      ExpectFirstPictureThenPlay(window, file);
    }));
  }

  // The player shows the clip's first frame and its play button moves the picture on.
  void ExpectFirstPictureThenPlay(WindowId window, const std::string& file) {
    const ShownFrame opened = FrameShownOnceDrawn(window, file, spec_, 0, 2, "opened");
    EXPECT_EQ(opened.frame, 0) << "rmse " << opened.rmse;
    EXPECT_LT(opened.rmse, 0.05);
    const QRect picture = PictureOnScreen(window, QSize(spec_.width, spec_.height), X().GrabScreen());
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_TRUE(PlayUntilThePictureMoves(window, picture, "play"));
    X().KeepScreenshot("playing");
  }

  ClipSpec spec_ = SmallClip(4.0);
};

// AC-4 sound beside H.264: the player opens on the first picture and its play button moves it on.
TEST_F(UndecodableTrackTest, PicturesBesideSoundWithoutADecoderPlay) {
  const std::string file = Renamed("mp4a", "ac-4");
  ASSERT_FALSE(file.empty());
  auto run = StartProgram({file});
  const WindowId window = WaitForPlayer(run->Pid(), file);
  ASSERT_NE(window, 0u);
  ExpectFirstPictureThenPlay(window, file);
}

// Sound tracks FFmpeg lists with no channels or none at all, beside H.264, in the application run in
// this process: its warning names the track and its format, and once that is dismissed the pictures
// show from the first and play.
TEST_F(UndecodableTrackTest, MpegHSoundIsNamedInAWarningAndThePicturesPlay) {
  ExpectWarningThenPictures(Patched("mhm1", {{"entry-type", "mp4a", "mhm1", "esds", "mhaC"}, {"sound-channels", "0"}}),
                            "The audio track A (MPEG-H 3D Audio - 'mhm1') cannot be played.");
}

TEST_F(UndecodableTrackTest, IamfSoundIsNamedInAWarningAndThePicturesPlay) {
  ExpectWarningThenPictures(Patched("iamf", {{"entry-type", "mp4a", "iamf", "esds", "iacb"}, {"sound-channels", "0"}}),
                            "The audio track A (Immersive Audio (IAMF) - 'iamf') cannot be played.");
}

TEST_F(UndecodableTrackTest, SoundWithoutADescriptionIsNamedInAWarningAndThePicturesPlay) {
  ExpectWarningThenPictures(Patched("no-stsd", {{"no-sample-descriptions", "2"}}),
                            "The audio track A (no format described) cannot be played.");
}

// VVC pictures beside AAC: the player says it cannot read the pictures, and once that is dismissed
// its play button plays the sound.
TEST_F(UndecodableTrackTest, SoundBesidePicturesWithoutADecoderPlays) {
  const std::string file = Renamed("avc1", "vvc1");
  ASSERT_FALSE(file.empty());
  auto run = StartProgram({file});
  ASSERT_TRUE(X().WaitForWindowOfProcess(run->Pid()));
  X().KeepScreenshot("alert");
  // The alert has the focus; Return takes its one button.
  WindowId window = 0;
  ASSERT_TRUE(X().WaitUntil(
      [&] {
        const std::vector<WindowId> players = X().FindWindows(PlayerTitle(file));
        if (!players.empty()) window = players.front();
        if (window) return true;
        X().Key("Return");
        return false;
      },
      "the player window after the alert"));
  X().KeepScreenshot("player");
  SinkRecorder recorder(Pulse());
  X().Click(PlayButton(window));
  // The first play may start late on a busy machine: recorded until the tone has sounded a while.
  X().WaitUntil([&] { return recorder.SoFar().sounding >= 0.5; }, "the tone on the sink's monitor");
  const SoundMeasure sound = recorder.Stop();
  X().KeepScreenshot("played");
  EXPECT_GT(sound.level, 0.05) << "the tone on the sink's monitor";
  EXPECT_NEAR(sound.frequency, 440.0, 10.0);
}

}  // namespace
}  // namespace tavrel::e2e

namespace tavrel::e2e {
namespace {

// The alert of a file handed to a program whose player window plays: it shows over the moving
// picture with its whole content drawn, not as a black box, and the player's scrubber and time
// read-outs go on moving below it.
TEST_F(UndecodableTrackTest, ItsAlertOverAPlayingWindowShowsItsContent) {
  const std::string file = Renamed("avc1", "vvc1");
  ASSERT_FALSE(file.empty());
  // Long enough to play on under the alert however long a busy machine takes to start the second
  // program and show it (half the default clip's 10 s at a load of 18 on 8 cores).
  ClipSpec spec;
  spec.seconds = 30.0;
  const std::string clip = Clip(spec);
  ASSERT_FALSE(clip.empty());
  auto run = StartProgram({clip});
  const WindowId player = WaitForPlayer(run->Pid(), clip);
  ASSERT_NE(player, 0u);
  const QRect picture = PictureOnScreen(player, QSize(spec.width, spec.height), X().GrabScreen());
  ASSERT_TRUE(PlayUntilThePictureMoves(player, picture, "play"));

  // A second start hands the file to the running program, which shows its alert over the player.
  ChildProcess::Options options;
  options.environment = run->ProgramEnvironment();
  options.logFile = X().ScreenshotFolder() + "/second-program.log";
  ChildProcess second({TAVREL_PROGRAM, file}, options);
  WindowId alert = 0;
  ASSERT_TRUE(X().WaitUntil(
      [&] {
        for (WindowId window : X().WindowsOfProcess(run->Pid()))
          if (window != player && picture.intersects(X().ClientGeometry(window))) alert = window;
        return alert != 0;
      },
      "an alert over the player window"));
  // The dialog's light face with its text, drawn while the picture goes on moving below it.
  QRect face;
  const bool drawn = X().WaitUntil(
      [&] {
        face = X().ClientGeometry(alert);
        const QImage shown = X().GrabRegion(face);
        const MeanColour mean = Mean(shown);
        return std::min({mean.red, mean.green, mean.blue}) > 180 && NotBlank(shown, 4.0);
      },
      "the alert's content drawn");
  X().KeepScreenshot("alert");
  EXPECT_TRUE(drawn) << "alert at " << face.x() << "," << face.y() << " " << face.width() << "x" << face.height();

  // The transport row right of the play button: the playhead and the read-outs, nothing else moving.
  const QRect client = X().ClientGeometry(player);
  const QRect row(client.left() + 48, client.bottom() - kRowHeight + 1, client.width() - 48, kRowHeight);
  ASSERT_FALSE(row.intersects(face)) << "the alert covers the transport row";
  const QImage before = X().GrabRegion(row);
  X().KeepScreenshot("row-before", before);
  const std::vector<bool> marks = LightMarksOfTheRow(before);
  EXPECT_TRUE(X().WaitUntil([&] { return LightMarksOfTheRow(X().GrabRegion(row)) != marks; },
                            "the read-outs moving under the alert"));
  X().KeepScreenshot("row-after", X().GrabRegion(row));
}

}  // namespace
}  // namespace tavrel::e2e
