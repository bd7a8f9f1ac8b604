// The inspector's editing of a real movie in the real application on a real X server: a 640x360 movie
// whose 5.1 sound holds a tone in the left back channel alone is put into edit mode with both export
// modes transcoding, cropped by 40 pixels left and right and given the 5.1-to-stereo matrix mix, all
// through XTest in the inspector; its export is then 560x360 with two channels in which the tone is
// about 5 dB louder on the left than on the right and of the opposite polarity, as the matrix turns
// the back channels a quarter turn each way.

#include "e2e/E2eTest.h"
#include "e2e/InProcessWidgets.h"

#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SAppController.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "document/document/SDocument.h"
#include "e2e/ClickIntoEditMode.h"
#include "document/export/SExportSession.h"
#include "e2e/Process.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxAudioTrack.h"
#include "media/tracks/MoxVideoTrack.h"

namespace tavrel::e2e {
namespace {

using Mode = SPresentation::ExportModes;

// 4 s of a 640x360 picture with 5.1 sound, a 440 Hz tone in the left back channel, the others silent.
std::string SurroundClip() {
  const std::string folder = TAVREL_E2E_CLIP_DIR;
  const std::string path = folder + "/inspector-51-left-back.mov";
  std::error_code ignored;
  // A clip already there is reused without a look at its contents, so a change to the ffmpeg
  // arguments below shows only under a new file name or once the old file is deleted.
  if (std::filesystem::is_regular_file(path, ignored) && std::filesystem::file_size(path, ignored) > 0) return path;
  std::filesystem::create_directories(folder, ignored);
  // ffmpeg writes under a name of this process and the rename below puts the whole file in place,
  // so a half-made clip is never taken for a finished one. The name still ends in .mov because
  // ffmpeg picks the container by it.
  const std::string temporary = path + ".part-" + std::to_string(getpid()) + ".mov";
  // In ffmpeg's 5.1 order, counted from 0, channel 4 is back left; the channels the pan filter
  // does not name stay silent. PCM keeps a lossy codec from altering the tone before the export
  // does.
  const CommandResult made = RunCommand({"ffmpeg",
                                         "-nostdin",
                                         "-v",
                                         "error",
                                         "-y",
                                         "-f",
                                         "lavfi",
                                         "-i",
                                         "testsrc2=size=640x360:rate=25:duration=4",
                                         "-f",
                                         "lavfi",
                                         "-i",
                                         "sine=frequency=440:sample_rate=48000:duration=4",
                                         "-filter_complex",
                                         "[1:a]pan=5.1|c4=c0[a]",
                                         "-map",
                                         "0:v",
                                         "-map",
                                         "[a]",
                                         "-c:v",
                                         "libx264",
                                         "-preset",
                                         "ultrafast",
                                         "-pix_fmt",
                                         "yuv420p",
                                         "-g",
                                         "25",
                                         "-c:a",
                                         "pcm_s16le",
                                         temporary},
                                        {}, std::chrono::seconds(120));
  if (!made.Ok()) {
    ADD_FAILURE() << "ffmpeg could not make " << path << ": " << made.err;
    std::filesystem::remove(temporary, ignored);
    return {};
  }
  std::filesystem::rename(temporary, path, ignored);
  return path;
}

// Looks the document up afresh on each call and gives null while there is none, so the polls below
// can call it at any moment. They do so inside OnMain.
std::shared_ptr<SPresentation> Presentation() {
  auto document = SAppController::FrontmostDocument();
  return document ? document->presentation() : nullptr;
}

// Levels are mean power in dB against a sample value of 1.0. The correlation runs from -1 for
// opposite polarity to 1 for the same, and frames counts left and right pairs.
struct Levels {
  double leftDb = 0, rightDb = 0, correlation = 0;
  size_t frames = 0;
};

// The two channels of the movie's sound from 0.5 s to 3.5 s, decoded by ffmpeg.
Levels MeasureStereo(const std::string& movie) {
  Levels levels;
  // Half a second is left out at each end of the 4 s movie, which keeps the start and the end of
  // the tone out of the measurement. The output is raw 32-bit floats, and no channel count is
  // asked for, so the movie itself must be stereo.
  const CommandResult decoded = RunCommand(
      {"ffmpeg", "-nostdin", "-v", "error", "-ss", "0.5", "-t", "3", "-i", movie, "-map", "0:a:0", "-f", "f32le", "-"},
      {}, std::chrono::seconds(60));
  if (!decoded.Ok()) {
    ADD_FAILURE() << "ffmpeg could not decode " << movie << ": " << decoded.err;
    return levels;
  }
  std::vector<float> samples(decoded.out.size() / sizeof(float));
  // Copying the bytes avoids reading floats through a character buffer, which promises neither
  // their type nor their alignment.
  std::memcpy(samples.data(), decoded.out.data(), samples.size() * sizeof(float));
  double ll = 0, rr = 0, lr = 0;
  // The samples alternate left and right. A single pair of 0.5 and -0.25 gives ll 0.25, rr 0.0625
  // and lr -0.125, hence about -6 dB, -12 dB and a correlation of -1. The bound skips a last
  // sample without a partner.
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    ll += double(samples[i]) * samples[i];
    rr += double(samples[i + 1]) * samples[i + 1];
    lr += double(samples[i]) * samples[i + 1];
  }
  levels.frames = samples.size() / 2;
  // Leaves before the division by zero; the caller's check of the frame count then fails.
  if (levels.frames == 0) return levels;
  // The small term turns silence into -200 dB instead of minus infinity, and the one under the
  // root below makes its correlation 0 instead of 0 divided by 0.
  levels.leftDb = 10 * std::log10(ll / double(levels.frames) + 1e-20);
  levels.rightDb = 10 * std::log10(rr / double(levels.frames) + 1e-20);
  levels.correlation = lr / std::sqrt(ll * rr + 1e-30);
  return levels;
}

class InspectorMatrixExportTest : public E2eTest {
 protected:
  // Clicks the pop-up and takes the item after the current one with the keyboard.
  void ChooseNextItem(const std::string& popup) {
    // A failed ASSERT here leaves only this helper, not the test; the wait that follows the call
    // in the test body is what stops it.
    const QPoint at = InspectorViewOnScreen(popup);
    ASSERT_FALSE(at.isNull()) << popup;
    X().Click(at);
    X().Key("Down");
    X().Key("Return");
  }
  // Types the number into the field and commits it with Return.
  void TypeInto(const std::string& field, const std::string& number) {
    const QPoint at = InspectorViewOnScreen(field);
    ASSERT_FALSE(at.isNull()) << field;
    X().Click(at);
    // Selects the old number so that the typed one replaces it instead of being added to its
    // digits.
    X().Key("ctrl+a");
    X().Run({"xdotool", "type", "--delay", "40", number});
    X().Key("Return");
  }
};

// After changing a mode, the crop or the layout, the test waits until the presentation itself
// holds the new value before it sends more input, so clicks do not run ahead of the application.
// The file is judged only after RunInProcess has returned, by ffprobe for its shape and by
// MeasureStereo for its sound.
TEST_F(InspectorMatrixExportTest, ACroppedMovieWithTheSurroundMixExportsTheMatrixedBackChannel) {
  const std::string clip = SurroundClip();
  ASSERT_FALSE(clip.empty());
  const std::string exported = std::filesystem::path(clip).parent_path().string() + "/inspector-matrix-export-" +
                               std::to_string(getpid()) + ".mov";
  ASSERT_TRUE(RunInProcess({clip}, [&] {
    ASSERT_NE(WaitForPlayer(getpid(), clip), 0u);
    // The inspector on its video tab, as the menu entry of "cmd_show_inspector_video" shows it.
    InProcessApplication::OnMain([] {
      // The zero timer leaves the command to the event loop, so OnMain returns without waiting for
      // it to be performed.
      QTimer::singleShot(0, [] {
        EXPECT_TRUE(Zell::DApp()->PerformCommand(nullptr, "cmd_show_inspector_video"))
            << "cmd_show_inspector_video was not performed";
      });
    });
    const auto window = X().WaitForWindow(std::filesystem::path(clip).filename().string());
    ASSERT_TRUE(window);
    ASSERT_TRUE(X().Activate(*window));

    const QPoint toggle = InspectorViewOnScreen("EditModeToggle");
    ASSERT_FALSE(toggle.isNull());
    ASSERT_TRUE(ClickIntoEditMode(X(), toggle));

    ChooseNextItem("VideoModePopup");
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return InProcessApplication::OnMain([] {
            auto presentation = Presentation();
            return presentation && presentation->videoExportMode() == Mode::Transcode;
          });
        },
        "the video transcoded"));
    TypeInto("CropLeft", "40");
    TypeInto("CropRight", "40");
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return InProcessApplication::OnMain([] {
            auto presentation = Presentation();
            auto track = presentation ? presentation->VideoTrack() : nullptr;
            // 640 less 40 on each side is 560, and the height stays 360. This holds only once both
            // fields have been committed.
            return track && track->croppedSize() == Zell::DSize(560, 360);
          });
        },
        "the picture cropped to 560 x 360"));
    X().KeepScreenshot("video tab");

    const QPoint audioTab = InspectorViewOnScreen("AudioTabButton");
    ASSERT_FALSE(audioTab.isNull());
    X().Click(audioTab);
    // The lookup gives a null point while a view is hidden, so a point for this pop-up shows that
    // the tab has changed.
    ASSERT_TRUE(X().WaitUntil([] { return !InspectorViewOnScreen("AudioModePopup").isNull(); }, "the audio tab"));
    ChooseNextItem("AudioModePopup");
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return InProcessApplication::OnMain([] {
            auto presentation = Presentation();
            return presentation && presentation->audioExportMode() == Mode::Transcode;
          });
        },
        "the audio transcoded"));
    const QPoint row = InspectorCellOnScreen("AudioTrackTable", 0);
    ASSERT_FALSE(row.isNull());
    // Selects the track; the wait for the layout pop-up has to come before the click on it, as its
    // place is null until it shows.
    X().Click(row);
    ASSERT_TRUE(X().WaitUntil([] { return !InspectorViewOnScreen("ProgramPopup").isNull(); }, "the layout pop-up"));
    X().Click(InspectorViewOnScreen("ProgramPopup"));
    // The item is picked by the start of its name instead of by a count of Down presses; the wait
    // below confirms that it was the stereo mix.
    X().Run({"xdotool", "type", "--delay", "40", "5.1 Surround to"});
    X().Key("Return");
    ASSERT_TRUE(X().WaitUntil(
        [] {
          return InProcessApplication::OnMain([] {
            auto presentation = Presentation();
            auto tracks = presentation ? presentation->audioTracks() : std::vector<std::shared_ptr<MoxAudioTrack>>();
            return tracks.size() == 1 && tracks[0]->program() == MoxAudioProgram::Surround51ToStereoMix &&
                   tracks[0]->channels().size() == 2;
          });
        },
        "the track mixed to stereo"));
    // One grab serves both the saved screenshot and the blank check, so the picture on disk is the
    // one that was tested.
    const QImage shown = X().GrabWindow(*window);
    X().KeepScreenshot("audio tab", shown);
    EXPECT_TRUE(NotBlank(shown));

    // The movie export refuses a transcoded picture (it offers the store package instead), so the
    // export starts as its save panel's answer starts it.
    InProcessApplication::OnMain([&] {
      // Without a document nothing starts, and the wait below runs into its time limit.
      if (auto document = SAppController::FrontmostDocument()) document->BeginExport(exported);
    });
    // An EXPECT is enough for this last step: if the export does not end in time, the checks on
    // the file still run and say what is there.
    EXPECT_TRUE(X().WaitUntil(
        [] {
          return InProcessApplication::OnMain([] {
            auto controller = SAppController::Instance();
            auto sessions = controller ? Zell::DCast<Zell::DDataController>(
                                             controller->AsObjectForKeyPath(SAppController::kExportSessions))
                                       : nullptr;
            // The first session is the one this test started. Until it exists the condition is
            // false and the polling goes on.
            auto session = sessions ? Zell::DCast<SExportSession>(sessions->ArrangedObjectByIndex(0)) : nullptr;
            return session && session->currentState() == SExportSession::ExportState::Ended;
          });
        },
        "the export ended", std::chrono::seconds(60)));
  }));

  const CommandResult probe = RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                          "stream=width,height", "-of", "csv=p=0", exported});
  ASSERT_TRUE(probe.Ok()) << probe.err;
  // The csv form without section names prints the bare values, and the cut at the first line end
  // drops the newline or any further lines.
  EXPECT_EQ(probe.out.substr(0, probe.out.find_first_of("\r\n")), "560,360");
  const CommandResult channels = RunCommand({"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                                             "stream=channels", "-of", "csv=p=0", exported});
  ASSERT_TRUE(channels.Ok()) << channels.err;
  EXPECT_EQ(channels.out.substr(0, channels.out.find_first_of("\r\n")), "2");
  const Levels levels = MeasureStereo(exported);
  // Three seconds at the clip's 48000 Hz are 144000 frames, so the bound allows some loss but not
  // a movie cut to two seconds.
  ASSERT_GT(levels.frames, 100000u);
  EXPECT_GT(levels.leftDb, -40.0) << "the tone on the left";
  // 5 dB is an amplitude ratio of about 1.78, and the tolerance admits 4 to 6 dB. A plain downmix
  // that sent the back left channel to the left side alone would leave the right near silence and
  // the difference far larger.
  EXPECT_NEAR(levels.leftDb - levels.rightDb, 5.0, 1.0);
  // The same tone in both channels gives about -1 only in opposite polarity; a plain copy would
  // give 1, and a quarter turn between the two sides about 0.
  EXPECT_LT(levels.correlation, -0.95);
  std::error_code ignored;
  // A failed run keeps its export for a look at it. The source clip stays in either case, for the
  // next run to reuse.
  if (!HasFailure()) std::filesystem::remove(exported, ignored);
}

}  // namespace
}  // namespace tavrel::e2e
