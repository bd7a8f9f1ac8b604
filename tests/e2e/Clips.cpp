#include "e2e/Clips.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "e2e/Process.h"

namespace tavrel::e2e {

std::string ClipSpec::Name() const {
  std::string name = "clip709-" + std::to_string(width) + "x" + std::to_string(height) + "-" +
                     std::to_string(int(seconds * 1000)) + "ms-" + std::to_string(fps) + "fps-g" + std::to_string(gop) +
                     "-" + std::to_string(toneHz) + "Hz";
  if (toneHz > 0 && rightToneHz > 0) name += "-R" + std::to_string(rightToneHz) + "Hz";
  if (!subtitle.empty()) name += "-sub" + std::to_string(std::hash<std::string>{}(subtitle) % 100000);
  return name + ".mov";
}

std::string Clip(const ClipSpec& spec) {
  const std::string folder = TAVREL_E2E_CLIP_DIR;
  const std::string path = folder + "/" + spec.Name();
  std::error_code ignored;
  if (std::filesystem::is_regular_file(path, ignored) && std::filesystem::file_size(path, ignored) > 0) return path;
  std::filesystem::create_directories(folder, ignored);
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
                                   "testsrc2=size=" + size + ":rate=" + std::to_string(spec.fps) +
                                       ":duration=" + duration + ",hue=H=2*PI*t/2.4:s=1.5"};
  if (spec.toneHz > 0 && spec.rightToneHz > 0) {
    // Each side at the sine source's own level (an eighth of full scale).
    const auto tone = [](int hz) { return "0.125*sin(2*PI*" + std::to_string(hz) + "*t)"; };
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
    std::ofstream(subtitles) << "1\n00:00:00,000 --> "
                             << "00:00:" << (spec.seconds < 10 ? "0" : "") << int(spec.seconds) << ",000\n"
                             << spec.subtitle << "\n";
    argv.insert(argv.end(), {"-i", subtitles});
  }
  argv.insert(argv.end(), {"-map", "0:v"});
  int input = 1;
  if (spec.toneHz > 0) argv.insert(argv.end(), {"-map", std::to_string(input++) + ":a"});
  if (!subtitles.empty()) argv.insert(argv.end(), {"-map", std::to_string(input++) + ":s"});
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
  argv.push_back(temporary);
  const CommandResult made = RunCommand(argv, {}, std::chrono::seconds(120));
  if (!subtitles.empty()) std::filesystem::remove(subtitles, ignored);
  if (!made.Ok()) {
    std::filesystem::remove(temporary, ignored);
    ADD_FAILURE() << "ffmpeg could not make " << path << ": " << made.err;
    return {};
  }
  std::filesystem::rename(temporary, path, ignored);
  return path;
}

}  // namespace tavrel::e2e
