// Launch to the first picture: the real program started on a 1080p file, beside mpv on the same file,
// display and sound server, in one run. The file: 30 s of 1920x1080 at 29.97 fps, H.264 (libx264
// veryfast, GOP 250) with AAC stereo, in MPEG-4, generated with ffmpeg into a temporary folder.
//
// The display is the end-to-end tests' own: an Xvfb (1920x1080x24) with openbox managing it, and the
// run's PulseAudio server (PULSE_SERVER, else a private one started for the run).
//
// Ours: `tavrel FILE` with a home of its own that a returning user would have: the settings file
// holds the log level 1 (so that the program writes its lines) and a recent list of three other
// 1080p files, whose thumbnails a welcome window would read; it is written once, before a launch of
// each program that is not counted (and warms the caches). The time runs from just before the
// program is started to the monotonic time in its line "VideoView: first frame drawn at T ms
// monotonic", written when its video view first paints a decoded picture.
// mpv: `mpv --no-config --vo=x11 --ao=pulse --pause FILE`, with its IPC on a descriptor it is handed
// (so that no event comes before the bench listens); the time runs to its "playback-restart" event.
//
// Each time is checked on the screen: once the signal came, the program's window is grabbed and the
// picture in it compared with ffmpeg's first frame (not blank, RMSE below 0.08). When it does not show
// yet, the screen is grabbed until it does, and that grab's time counts instead of the signal's.
//
// Rounds alternate which program starts first (7 each unless TAVREL_LAUNCH_ROUNDS says otherwise); the
// figures are the medians. Goal: ours at most mpv's. Exit status 1 when the goal is missed or a round
// failed. TAVREL_LAUNCH_SHOTS=FOLDER keeps each program's last check grab there as PNG, with its
// output.

#include <sys/socket.h>
#include <unistd.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchTools.h"
#include "e2e/Pictures.h"
#include "e2e/ProgramRun.h"
#include "e2e/SinkRecorder.h"
#include "e2e/XSession.h"
#include "playback/MpvSocket.h"

namespace {

using tavrel::bench::Clock;
namespace e2e = tavrel::e2e;

constexpr int kVideoWidth = 1920;
constexpr int kVideoHeight = 1080;
// The band under the player's picture: its transport row.
constexpr int kRowHeight = 56;
constexpr double kMostRmse = 0.08;
constexpr auto kSignalWait = std::chrono::seconds(30);
constexpr auto kScreenWait = std::chrono::seconds(5);
constexpr char kFrameLine[] = "VideoView: first frame drawn at ";

double MonotonicMs(Clock::time_point at) {
  return std::chrono::duration<double, std::milli>(at.time_since_epoch()).count();
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first line of the machine's load, as uptime prints it.
std::string Uptime() {
  const e2e::CommandResult result = e2e::RunCommand({"uptime"});
  std::string text = result.out;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

struct Round {
  bool ok = false;
  double ms = -1;
  // Whether the screen showed the picture at the first grab after the signal.
  bool shownAtSignal = false;
  double rmse = 1;
  std::string error;
};

class Launcher {
 public:
  Launcher(e2e::XSession& x, e2e::PulseServer& pulse, std::string folder, std::string clip)
      : x_(x), pulse_(pulse), folder_(std::move(folder)), clip_(std::move(clip)) {
    firstFrame_ = e2e::FfmpegFrame(clip_, 0.0, QSize(480, 270));
  }

  bool Ready() const { return !firstFrame_.isNull(); }

  // The settings a returning user has: the log level, the recent files. Written once: the program
  // rewrites them in its own form at the first launch, as it would for that user.
  void SetRecentFiles(const std::vector<std::string>& files) { WriteSettings(folder_ + "/home", files); }

  Round Ours(int number) {
    Round round;
    const std::string home = folder_ + "/home";
    const e2e::Environment environment = e2e::ApplicationEnvironment(home, x_, pulse_);
    const std::string log = folder_ + "/ours-" + std::to_string(number) + ".log";
    e2e::ChildProcess::Options options;
    options.environment = environment;
    options.logFile = log;
    const auto start = Clock::now();
    e2e::ChildProcess program({TAVREL_PROGRAM, clip_}, options);
    if (!program.Started()) return Failed(round, "the program did not start");
    std::optional<double> drawnAt;
    while (!drawnAt) {
      const std::string text = FileText(log);
      const auto at = text.find(kFrameLine);
      if (at != std::string::npos && text.find('\n', at) != std::string::npos)
        drawnAt = std::strtod(text.c_str() + at + sizeof kFrameLine - 1, nullptr);
      else if (!program.Running())
        return Failed(round, "the program ended before its first frame (see " + log + ")");
      else if (Clock::now() - start > kSignalWait)
        return Failed(round, "no first-frame line within 30 s (see " + log + ")");
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    round.ms = *drawnAt - MonotonicMs(start);
    Check(round, program.Pid(), start, true, "tavrel", log);
    program.Stop();
    return round;
  }

  Round Theirs(int number) {
    Round round;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return Failed(round, "no socket pair");
    e2e::ChildProcess::Options options;
    options.environment = e2e::ApplicationEnvironment(folder_ + "/mpv-home", x_, pulse_);
    options.logFile = folder_ + "/mpv-" + std::to_string(number) + ".log";
    options.passedFd = pair[1];
    options.passedFdNumber = 3;
    const auto start = Clock::now();
    e2e::ChildProcess mpv({"mpv", "--no-config", "--vo=x11", "--ao=pulse", "--pause", "--autofit-larger=90%x90%",
                           "--input-ipc-client=fd://3", clip_},
                          options);
    close(pair[1]);
    tavrel::bench::MpvSocket socket;
    socket.Adopt(pair[0]);
    if (!mpv.Started()) return Failed(round, "mpv did not start");
    if (!socket.WaitFor("\"event\":\"playback-restart\"", int(kSignalWait / std::chrono::milliseconds(1))))
      return Failed(round, "no playback-restart from mpv within 30 s (see " + options.logFile + ")");
    round.ms = tavrel::bench::Ms(start);
    Check(round, mpv.Pid(), start, false, "mpv", options.logFile);
    socket.Send("{\"command\":[\"quit\"]}");
    if (!mpv.Wait(std::chrono::seconds(2))) mpv.Stop();
    return round;
  }

 private:
  Round Failed(Round& round, const std::string& error) {
    round.ok = false;
    round.error = error;
    return round;
  }

  static void WriteSettings(const std::string& home, const std::vector<std::string>& files) {
    const std::string folder = home + "/.config/Quillmarsh/Tavrel";
    std::filesystem::create_directories(folder);
    std::string list = "&lt;List&gt;";
    for (const auto& file : files) list += "&lt;Item Path=&quot;" + file + "&quot;/&gt;";
    list += "&lt;/List&gt;";
    std::ofstream out(folder + "/com.quillmarsh.tavrel.xml", std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Preferences LogLevel=\"1\" RecentList=\"" << list << "\"/>\n";
  }

  // The picture in the window against ffmpeg's first frame; until it shows (at most 5 s), the time
  // of the grab that first shows it replaces the signal's.
  void Check(Round& round, pid_t pid, Clock::time_point start, bool player, const std::string& name,
             const std::string& log) {
    const auto limit = Clock::now() + kScreenWait;
    bool first = true;
    QImage shown;
    while (true) {
      const QRect client = x_.LargestWindowOfProcess(pid);
      const auto grabbed = Clock::now();
      const QImage screen = x_.GrabScreen();
      QRect picture;
      if (!client.isEmpty() && !screen.isNull()) {
        const int menu = player ? e2e::MenuStripHeight(screen.copy(client)) : 0;
        picture = e2e::FittedPicture(client.adjusted(0, menu, 0, 0), QSize(kVideoWidth, kVideoHeight),
                                     player ? kRowHeight : 0);
      }
      if (!picture.isEmpty()) {
        shown = screen.copy(picture);
        round.rmse = e2e::Rmse(shown, firstFrame_);
        if (e2e::NotBlank(shown) && round.rmse < kMostRmse) {
          round.ok = true;
          round.shownAtSignal = first;
          if (!first) round.ms = std::chrono::duration<double, std::milli>(grabbed - start).count();
          break;
        }
      }
      first = false;
      if (Clock::now() > limit) {
        round.error = "the window did not show the first frame within 5 s of the signal (RMSE " +
                      std::to_string(round.rmse) + ")";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (const char* shots = std::getenv("TAVREL_LAUNCH_SHOTS"); shots && *shots) {
      std::filesystem::create_directories(shots);
      x_.GrabScreen().save(QString::fromStdString(std::string(shots) + "/" + name + "-screen.png"));
      if (!shown.isNull()) shown.save(QString::fromStdString(std::string(shots) + "/" + name + "-picture.png"));
      std::error_code ignored;
      std::filesystem::copy_file(log, std::string(shots) + "/" + name + ".log",
                                 std::filesystem::copy_options::overwrite_existing, ignored);
    }
  }

  e2e::XSession& x_;
  e2e::PulseServer& pulse_;
  std::string folder_;
  std::string clip_;
  QImage firstFrame_;
};

void PrintRound(const char* who, int number, const Round& round) {
  if (round.ok)
    std::printf("  round %d %-6s %8.1f ms  (RMSE %.3f%s)\n", number, who, round.ms, round.rmse,
                round.shownAtSignal ? "" : ", the screen's time: not shown at the signal");
  else
    std::printf("  round %d %-6s failed: %s\n", number, who, round.error.c_str());
  std::fflush(stdout);
}

}  // namespace

int main() {
  int rounds = 7;
  if (const char* text = std::getenv("TAVREL_LAUNCH_ROUNDS"); text && std::atoi(text) > 0) rounds = std::atoi(text);

  char pattern[] = "/tmp/tavrel-launch-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::printf("no temporary folder\n");
    return 1;
  }
  const std::string folder = pattern;
  const std::string clip = folder + "/launch-1080p.mp4";
  const std::string recentClip = folder + "/recent-1080p.mp4";
  const std::string source = "-f lavfi -i testsrc2=size=1920x1080:rate=30000/1001 -f lavfi -i sine=frequency=440 ";
  const bool made = tavrel::bench::Make(clip, source +
                                                  "-t 30 -c:v libx264 -preset veryfast -g 250 -pix_fmt yuv420p "
                                                  "-c:a aac -ac 2 -b:a 128k") &&
                    tavrel::bench::Make(recentClip,
                                        "-f lavfi -i mandelbrot=size=1920x1080:rate=25 -t 5 -c:v libx264 -preset "
                                        "veryfast -pix_fmt yuv420p");
  std::vector<std::string> recent;
  for (int n = 1; made && n <= 3; ++n) {
    const std::string link = folder + "/recent-" + std::to_string(n) + ".mp4";
    std::error_code error;
    std::filesystem::create_hard_link(recentClip, link, error);
    if (!error) recent.push_back(link);
  }
  int status = 0;
  {
    e2e::XSession x(folder + "/x");
    e2e::PulseServer pulse;
    Launcher launcher(x, pulse, folder, clip);
    launcher.SetRecentFiles(recent);
    if (!made || recent.size() != 3) {
      std::printf("the files could not be made with ffmpeg\n");
      status = 1;
    } else if (!x.Ready()) {
      std::printf("no display: %s\n", x.Error().c_str());
      status = 1;
    } else if (!pulse.Ready()) {
      std::printf("no PulseAudio server: set PULSE_SERVER or install pulseaudio\n");
      status = 1;
    } else if (!launcher.Ready()) {
      std::printf("ffmpeg gave no first frame of %s\n", clip.c_str());
      status = 1;
    } else {
      std::printf("Launch to the first picture, 1080p H.264, %d rounds each on %s\n", rounds, x.Display().c_str());
      std::printf("  load before: %s\n", Uptime().c_str());
      std::fflush(stdout);
      // A first launch of each, not counted: the page cache and the font caches are then warm for both.
      launcher.Ours(0);
      launcher.Theirs(0);
      std::vector<double> ours, theirs;
      for (int n = 1; n <= rounds; ++n) {
        const bool oursFirst = n % 2 == 1;
        for (int turn = 0; turn < 2; ++turn) {
          const bool mine = (turn == 0) == oursFirst;
          const Round round = mine ? launcher.Ours(n) : launcher.Theirs(n);
          PrintRound(mine ? "tavrel" : "mpv", n, round);
          if (!round.ok) status = 1;
          if (round.ok) (mine ? ours : theirs).push_back(round.ms);
        }
      }
      const double oursMs = tavrel::bench::Median(ours);
      const double theirsMs = tavrel::bench::Median(theirs);
      std::printf("  load after:  %s\n", Uptime().c_str());
      std::printf("  median  tavrel %.1f ms  mpv %.1f ms  (%.2fx mpv's time)\n", oursMs, theirsMs,
                  theirsMs > 0 ? oursMs / theirsMs : 0.0);
      const bool met = oursMs > 0 && theirsMs > 0 && oursMs <= theirsMs;
      std::printf("  goal    at most mpv's time %s\n", met ? "met" : "MISSED");
      if (!met) status = 1;
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}
