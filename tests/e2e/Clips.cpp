/*
 * Makes the media clips the tests play, by running ffmpeg on synthetic sources, and keeps them in
 * a clip folder for later runs. Each maker returns the path at once if a non-empty file of that
 * name exists. Otherwise it writes to a temporary name, which Kept renames on success or removes
 * on failure, so an empty path means a failure already reported. Some clips are derived from
 * others. Names are the only key to the stored files: after a change to a recipe, old files stay
 * in use until they are deleted or the name changes.
 */
#include "e2e/Clips.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "e2e/Process.h"

namespace tavrel::e2e {
namespace {

// The clip ffmpeg wrote under its temporary name, renamed to its own; "" (with a failure) when ffmpeg
// failed.
std::string Kept(const CommandResult& made, const std::string& temporary, const std::string& path) {
  // With an error code the file calls report errors there instead of throwing, so a temporary file
  // that was never written does no harm.
  std::error_code ignored;
  if (!made.Ok()) {
    std::filesystem::remove(temporary, ignored);
    ADD_FAILURE() << "ffmpeg could not make " << path << ": " << made.err;
    return {};
  }
  // Both names are in the same folder, so the final name appears in one step and never stands for
  // a half-written clip.
  std::filesystem::rename(temporary, path, ignored);
  return path;
}

}  // namespace

// The name spells out the spec, so that different specs get files of their own. For 640x360, 2 s,
// 30 fps, a keyframe distance of 30 and 440 Hz it is "clip709-640x360-2000ms-30fps-g30-440Hz.mov".
std::string ClipSpec::Name() const {
  std::string name = "clip709-" + std::to_string(width) + "x" + std::to_string(height) + "-" +
                     std::to_string(int(seconds * 1000)) + "ms-" + std::to_string(fps) + "fps-g" + std::to_string(gop) +
                     "-" + std::to_string(toneHz) + "Hz";
  // A right tone without a left one is left out, just as Clip ignores it when it makes the sound.
  if (toneHz > 0 && rightToneHz > 0) name += "-R" + std::to_string(rightToneHz) + "Hz";
  // The hue is written in thousandths, so 0.25 becomes "-hue250".
  if (hueStart != 0.0) name += "-hue" + std::to_string(int(hueStart * 1000));
  // A hash stands in for the text, which could hold characters that do not belong in a file name.
  if (!subtitle.empty()) name += "-sub" + std::to_string(std::hash<std::string>{}(subtitle) % 100000);
  return name + ".mov";
}

std::string Clip(const ClipSpec& spec) {
  const std::string folder = TAVREL_E2E_CLIP_DIR;
  const std::string path = folder + "/" + spec.Name();
  std::error_code ignored;
  if (std::filesystem::is_regular_file(path, ignored) && std::filesystem::file_size(path, ignored) > 0) return path;
  std::filesystem::create_directories(folder, ignored);
  // The process id keeps test processes that make the same clip at once apart. The name must still
  // end in ".mov", because ffmpeg picks the container from it.
  const std::string temporary = path + ".part-" + std::to_string(getpid()) + ".mov";
  const std::string size = std::to_string(spec.width) + "x" + std::to_string(spec.height);
  const std::string duration = std::to_string(spec.seconds);
  // A hue that turns once in 2.4 s changes every pixel of colour from one frame to the next.
  std::vector<std::string> argv = {"ffmpeg",
                                   "-nostdin",
                                   "-v",
                                   "error",
                                   "-y",
                                   "-f",
                                   "lavfi",
                                   "-i",
                                   "testsrc2=size=" + size + ":rate=" + std::to_string(spec.fps) + ":duration=" +
                                       duration + ",hue=H=2*PI*(t/2.4+" + std::to_string(spec.hueStart) + "):s=1.5"};
  if (spec.toneHz > 0 && spec.rightToneHz > 0) {
    // Each side at the sine source's own level (an eighth of full scale).
    const auto tone = [](int hz) { return "0.125*sin(2*PI*" + std::to_string(hz) + "*t)"; };
    // The two expressions split by "|" become the left and right channels.
    argv.insert(argv.end(), {"-f", "lavfi", "-i",
                             "aevalsrc=" + tone(spec.toneHz) + "|" + tone(spec.rightToneHz) +
                                 ":channel_layout=stereo:sample_rate=48000:duration=" + duration});
  } else if (spec.toneHz > 0) {
    argv.insert(argv.end(),
                {"-f", "lavfi", "-i",
                 "sine=frequency=" + std::to_string(spec.toneHz) + ":sample_rate=48000:duration=" + duration});
  }
  std::string subtitles;
  if (!spec.subtitle.empty()) {
    subtitles = temporary + ".srt";
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before ffmpeg reads it. The one cue runs from zero to the whole seconds of the clip: 4.5 s
    // gives an end of 00:00:04,000.
    std::ofstream(subtitles) << "1\n00:00:00,000 --> "
                             << "00:00:" << (spec.seconds < 10 ? "0" : "") << int(spec.seconds) << ",000\n"
                             << spec.subtitle << "\n";
    argv.insert(argv.end(), {"-i", subtitles});
  }
  argv.insert(argv.end(), {"-map", "0:v"});
  // Input 0 is the picture, and the others count in the order they were added above. With a tone
  // and a subtitle they are 1:a and 2:s, without a tone the subtitle is 1:s.
  int input = 1;
  if (spec.toneHz > 0) argv.insert(argv.end(), {"-map", std::to_string(input++) + ":a"});
  if (!subtitles.empty()) argv.insert(argv.end(), {"-map", std::to_string(input++) + ":s"});
  // Equal -g and -keyint_min with scene-cut detection off put a keyframe exactly every gop frames.
  // Without B-frames, frames are stored in the order they are shown.
  argv.insert(argv.end(), {"-c:v",
                           "libx264",
                           "-preset",
                           "ultrafast",
                           "-pix_fmt",
                           "yuv420p",
                           "-g",
                           std::to_string(spec.gop),
                           "-keyint_min",
                           std::to_string(spec.gop),
                           "-sc_threshold",
                           "0",
                           "-bf",
                           "0",
                           "-colorspace",
                           "bt709",
                           "-color_primaries",
                           "bt709",
                           "-color_trc",
                           "bt709"});
  if (spec.toneHz > 0) argv.insert(argv.end(), {"-c:a", "aac", "-b:a", "96k"});
  if (!subtitles.empty()) argv.insert(argv.end(), {"-c:s", "mov_text"});
  // The output comes last, since ffmpeg applies options to the file that follows them.
  argv.push_back(temporary);
  const CommandResult made = RunCommand(argv, {}, std::chrono::seconds(120));
  if (!subtitles.empty()) std::filesystem::remove(subtitles, ignored);
  return Kept(made, temporary, path);
}

// Makes a 20 s clip of 500 frames, each with its number drawn in, with a stereo and a mono sound
// track, two subtitle cues, three chapters and a start timecode. Keyframes may be 250 frames apart
// and B-frames are allowed, so reaching a frame can mean decoding many others.
std::string InspectClip() {
  const std::string folder = TAVREL_E2E_CLIP_DIR;
  const std::string path = folder + "/inspect.mp4";
  std::error_code ignored;
  if (std::filesystem::is_regular_file(path, ignored) && std::filesystem::file_size(path, ignored) > 0) return path;
  std::filesystem::create_directories(folder, ignored);
  const std::string temporary = path + ".part-" + std::to_string(getpid()) + ".mp4";
  const std::string subtitles = temporary + ".srt", chapters = temporary + ".ffmeta";
  std::ofstream(subtitles) << "1\n00:00:01,000 --> 00:00:05,000\nBonjour\n\n2\n00:00:08,000 --> 00:00:12,000\nHello\n";
  // Times are in milliseconds. Each chapter starts where the one before ends, and the last ends
  // with the clip at 20 s.
  std::ofstream(chapters) << ";FFMETADATA1\n"
                          << "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=7000\ntitle=One\n"
                          << "[CHAPTER]\nTIMEBASE=1/1000\nSTART=7000\nEND=14000\ntitle=Two\n"
                          << "[CHAPTER]\nTIMEBASE=1/1000\nSTART=14000\nEND=20000\ntitle=Three\n";
  const auto tone = [](int hz) { return "0.125*sin(2*PI*" + std::to_string(hz) + "*t)"; };
  // The -map numbers follow the order of the inputs: 0 picture, 1 stereo sound, 2 mono sound, 3
  // subtitles, 4 chapters. A new input in between shifts all that follow.
  const std::vector<std::string> argv = {
      "ffmpeg",
      "-nostdin",
      "-v",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      "testsrc2=size=1280x720:rate=25:duration=20,hue=H=2*PI*t/2.4:s=1.5,"
      "drawtext=text='%{frame_num}':fontsize=96:fontcolor=white:box=1:boxcolor=black:x=40:y=40",
      "-f",
      "lavfi",
      "-i",
      "aevalsrc=" + tone(440) + "|" + tone(880) + ":channel_layout=stereo:sample_rate=48000:duration=20",
      "-f",
      "lavfi",
      "-i",
      "sine=frequency=660:sample_rate=48000:duration=20",
      "-i",
      subtitles,
      "-i",
      chapters,
      "-map",
      "0:v",
      "-map",
      "1:a",
      "-map",
      "2:a",
      "-map",
      "3:s",
      "-map_metadata",
      "4",
      "-map_chapters",
      "4",
      "-c:v",
      "libx264",
      "-preset",
      "veryfast",
      "-pix_fmt",
      "yuv420p",
      "-g",
      "250",
      "-bf",
      "3",
      "-colorspace",
      "bt709",
      "-color_primaries",
      "bt709",
      "-color_trc",
      "bt709",
      "-c:a",
      "aac",
      "-b:a",
      "96k",
      "-c:s",
      "mov_text",
      "-metadata:s:a:0",
      "language=eng",
      "-metadata:s:a:1",
      "language=fra",
      "-metadata:s:s:0",
      "language=fra",
      "-timecode",
      "01:00:00:00",
      "-f",
      "mp4",
      temporary};
  const CommandResult made = RunCommand(argv, {}, std::chrono::seconds(300));
  std::filesystem::remove(subtitles, ignored);
  std::filesystem::remove(chapters, ignored);
  return Kept(made, temporary, path);
}

// The arguments hold the inputs and the encoding but not the output, which is added here. The name
// alone decides whether a stored file is reused, so two recipes must not share one.
std::string DerivedClip(const std::string& name, const std::vector<std::string>& arguments) {
  const std::string folder = TAVREL_E2E_CLIP_DIR;
  const std::string path = folder + "/" + name;
  std::error_code ignored;
  if (std::filesystem::is_regular_file(path, ignored) && std::filesystem::file_size(path, ignored) > 0) return path;
  std::filesystem::create_directories(folder, ignored);
  // The extension is repeated at the end so that ffmpeg can still tell the container when the
  // arguments name none.
  const std::string temporary =
      path + ".part-" + std::to_string(getpid()) + std::filesystem::path(name).extension().string();
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  argv.push_back(temporary);
  const CommandResult made = RunCommand(argv, {}, std::chrono::seconds(120));
  return Kept(made, temporary, path);
}

std::string InspectMatroskaClip() {
  const std::string source = InspectClip();
  if (source.empty()) return {};
  // Picture and sound are copied without encoding again. The later -c:s overrides the copy for
  // subtitles, because Matroska does not take the mov_text form used in the MP4.
  return DerivedClip("inspect.mkv", {"-i", source, "-map", "0:v", "-map", "0:a", "-map", "0:s", "-c", "copy", "-c:s",
                                     "srt", "-f", "matroska"});
}

std::string Vp9WebmClip() {
  // The clip has 60 frames and a keyframe at least every 30, so there are two or more places to
  // start decoding.
  return DerivedClip("vp9-642.webm",
                     {"-f",
                      "lavfi",
                      "-i",
                      "testsrc2=size=642x642:rate=30:duration=2,hue=H=2*PI*t/2.4:s=1.5,"
                      "drawtext=text='%{frame_num}':fontsize=96:fontcolor=white:box=1:boxcolor=black:x=40:y=40",
                      "-f",
                      "lavfi",
                      "-i",
                      "sine=frequency=440:sample_rate=48000:duration=2",
                      "-c:v",
                      "libvpx-vp9",
                      "-deadline",
                      "realtime",
                      "-cpu-used",
                      "8",
                      "-b:v",
                      "768k",
                      "-g",
                      "30",
                      "-pix_fmt",
                      "yuv420p",
                      "-c:a",
                      "libopus",
                      "-b:a",
                      "64k",
                      "-f",
                      "webm"});
}

// Matroska and WebM timestamps are whole milliseconds by default, so at 30 fps the frames lie 33
// or 34 ms apart. With nanoseconds set, a script then makes a second file from that one. Both
// forms end up under the given name, so a name must stay with one setting.
std::string TimeBaseClip(const std::string& name, int fps, const std::vector<std::string>& encode, bool nanoseconds) {
  const std::string extension = std::filesystem::path(name).extension().string();
  std::vector<std::string> arguments = {
      "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=" + std::to_string(fps) + ":duration=2,hue=H=2*PI*t/2.4:s=1.5"};
  arguments.insert(arguments.end(), encode.begin(), encode.end());
  // Without CRC-32 elements, the file holds no checksums that a later change to its bytes would
  // invalidate.
  arguments.insert(arguments.end(),
                   {"-cluster_time_limit", "0", "-write_crc32", "0", "-f", extension == ".webm" ? "webm" : "matroska"});
  // For "a.webm" with nanoseconds, this step makes "ms-a.webm" and the script writes "a.webm".
  // Without nanoseconds this step makes "a.webm" itself.
  const std::string milliseconds = DerivedClip((nanoseconds ? "ms-" : "") + name, arguments);
  if (!nanoseconds || milliseconds.empty()) return milliseconds;
  const std::string path = std::string(TAVREL_E2E_CLIP_DIR) + "/" + name;
  std::error_code ignored;
  if (std::filesystem::is_regular_file(path, ignored) && std::filesystem::file_size(path, ignored) > 0) return path;
  const std::string temporary = path + ".part-" + std::to_string(getpid()) + extension;
  return Kept(RunCommand({"python3", std::string(TAVREL_SOURCE_DIR) + "/scripts/patch-media.py",
                          "nanosecond-timestamps", milliseconds, temporary, std::to_string(fps)}),
              temporary, path);
}

}  // namespace tavrel::e2e
