// Playing in an ordinary window: the real program's player window (menu strip, picture, transport row
// over the blurred strip below it) at a scaled size, beside mpv in a window of the same size, on one
// X server and sound server, taking turns in one run. The file: 30 s of 1920x1080 at 29.97 fps, H.264
// (libx264 veryfast, GOP 250) with AAC stereo, in QuickTime, generated with ffmpeg.
//
// The X server is an Xvfb of 2400x1500x24 with openbox. Each side is started paused on the file with a home of its own,
// its window sized so that the picture shows at the scale (TAVREL_WINDOW_SCALES, percents, "90,50" unless given: ours
// as wide as the picture, and as tall as its menu strip, the picture and the 56-pixel row; mpv's window the same size,
// the picture fitted in it), and focused. Once the paused picture has stayed the same for 0.5 s, Space is sent through
// XTest (xdotool, whose start counts on both sides) and the time to the first grab whose picture differs from the
// paused one is the start latency; from 2 s after that the process's CPU time (user and system, all threads) is read
// over 15 s of playing and given as a share of one core; the peak resident size is read at the end.
// The sink runs at a desktop sink's latency throughout: a recording of its monitor asks for 20 ms, and the
// rounds begin once the sink reports it. Idle, the null sink renders two seconds ahead, and a stream
// that starts then is not played until that block has run out, which the start latency would count.
// Ours: `tavrel FILE`. mpv: `mpv --no-config --vo=x11 --ao=pulse --pause --geometry=WxH FILE`
// (software conversion and scaling, an XShm put).
//
// Rounds alternate which program goes first (3 unless TAVREL_WINDOW_ROUNDS says otherwise); the
// figures are medians, with the load average before and after. Goal: our CPU share at most mpv's at
// each scale. Exit status 1 when a goal is missed or a round failed. TAVREL_WINDOW_SHOTS=FOLDER keeps
// a grab of each side's window while playing.

#include <unistd.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchTools.h"
#include "e2e/Pictures.h"
#include "e2e/ProgramRun.h"
#include "e2e/SinkRecorder.h"
#include "e2e/XSession.h"

namespace {

using tavrel::bench::Clock;
namespace e2e = tavrel::e2e;

const QSize kVideo(1920, 1080);
// The band under the player's picture: its transport row.
constexpr int kRowHeight = 56;
constexpr auto kWarmUp = std::chrono::seconds(2);
constexpr auto kMeasured = std::chrono::seconds(15);
constexpr auto kWait = std::chrono::seconds(20);
// How long the paused picture must stay the same before Space.
constexpr auto kSettled = std::chrono::milliseconds(500);

// A command's output without its closing line feeds.
std::string Output(const std::vector<std::string>& argv, const e2e::Environment& environment = {}) {
  std::string text = e2e::RunCommand(argv, environment).out;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string Uptime() { return Output({"uptime"}); }

// User and system CPU seconds of the process, all its threads.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double utime = -1, stime = -1;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::atof(field.c_str());
    if (n == 15) stime = std::atof(field.c_str());
  }
  return utime < 0 || stime < 0 ? -1 : (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The default sink's present latency as the server reports it, -1 if unknown.
long SinkLatencyUs(const e2e::PulseServer& pulse) {
  const std::string sink = Output({"pactl", "get-default-sink"}, pulse.ClientEnvironment());
  if (sink.empty()) return -1;
  const std::string text = e2e::RunCommand({"pactl", "list", "sinks"}, pulse.ClientEnvironment()).out;
  const auto named = text.find("Name: " + sink + "\n");
  const auto at = named == std::string::npos ? named : text.find("Latency: ", named);
  return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + 9, nullptr, 10);
}

long PeakKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

struct Round {
  bool ok = false;
  std::string error;
  double latencyMs = -1;
  double cpuShare = -1;  // of one core
  long peakKiB = -1;
  QSize window, picture;
};

class Bench {
 public:
  Bench(e2e::XSession& x, e2e::PulseServer& pulse, std::string folder, std::string clip)
      : x_(x), pulse_(pulse), folder_(std::move(folder)), clip_(std::move(clip)) {}

  Round Ours(int scale, int number) {
    Round round;
    e2e::ChildProcess::Options options;
    options.environment = e2e::ApplicationEnvironment(folder_ + "/home-" + std::to_string(number), x_, pulse_);
    options.logFile = folder_ + "/tavrel-" + std::to_string(scale) + "-" + std::to_string(number) + ".log";
    e2e::ChildProcess program({TAVREL_PROGRAM, clip_}, options);
    if (!program.Started()) return Failed(round, "the program did not start");
    Play(round, program.Pid(), scale, true, "tavrel");
    program.Stop();
    return round;
  }

  Round Theirs(int scale, int number) {
    Round round;
    const QSize size = WindowSize(scale, menu_);
    e2e::ChildProcess::Options options;
    options.environment = e2e::ApplicationEnvironment(folder_ + "/mpv-home", x_, pulse_);
    options.logFile = folder_ + "/mpv-" + std::to_string(scale) + "-" + std::to_string(number) + ".log";
    const std::string geometry = "--geometry=" + std::to_string(size.width()) + "x" + std::to_string(size.height());
    e2e::ChildProcess mpv({"mpv", "--no-config", "--vo=x11", "--ao=pulse", "--pause", "--keep-open=yes",
                           "--really-quiet", geometry, clip_},
                          options);
    if (!mpv.Started()) return Failed(round, "mpv did not start");
    Play(round, mpv.Pid(), scale, false, "mpv");
    mpv.Stop();
    return round;
  }

 private:
  static Round& Failed(Round& round, const std::string& error) {
    round.ok = false;
    round.error = error;
    return round;
  }

  // The client size for the picture at `scale` percent: ours adds the menu strip and the row.
  static QSize WindowSize(int scale, int menu) {
    const int width = (kVideo.width() * scale + 50) / 100;
    const int height = (kVideo.height() * scale + 50) / 100;
    return QSize(width, height + menu + kRowHeight);
  }

  QRect Picture(const QRect& client, bool player) {
    const int menu = player ? menu_ : 0;
    return e2e::FittedPicture(client.adjusted(0, menu, 0, 0), kVideo, player ? kRowHeight : 0);
  }

  void Play(Round& round, pid_t pid, int scale, bool player, const std::string& name) {
    const std::optional<e2e::WindowId> window = x_.WaitForWindowOfProcess(pid, {}, kWait);
    if (!window) return void(Failed(round, "no window"));
    if (player && menu_ == 0) {
      // The menu strip's height, read once from the first player window.
      x_.WaitUntil(
          [&] {
            const QRect client = x_.ClientGeometry(*window);
            menu_ = e2e::MenuStripHeight(x_.GrabRegion(client));
            return menu_ > 0;
          },
          "the player's menu strip");
    }
    const QSize size = WindowSize(scale, menu_);
    if (player)
      x_.Run({"xdotool", "windowsize", std::to_string(*window), std::to_string(size.width()),
              std::to_string(size.height())});
    x_.Activate(*window);
    QRect client, picture;
    QImage paused;
    // The window at its size, showing the paused picture.
    const bool shown = x_.WaitUntil(
        [&] {
          client = x_.ClientGeometry(*window);
          if (client.size() != size) return false;
          picture = Picture(client, player);
          paused = x_.GrabRegion(picture);
          return e2e::NotBlank(paused);
        },
        name + " at " + std::to_string(size.width()) + "x" + std::to_string(size.height()), kWait);
    round.window = client.size();
    round.picture = picture.size();
    if (!shown) return void(Failed(round, "the window did not show the picture at its size"));
    // The whole picture: parts of the pattern stand still. Space waits until the paused picture
    // rests: a frame drawn again for the window's new size would otherwise count as moving.
    const QRect probe = picture;
    QImage before = x_.GrabRegion(probe);
    const auto settling = Clock::now();
    for (auto steady = settling; Clock::now() - steady < kSettled;) {
      if (Clock::now() - settling > kWait) return void(Failed(round, "the paused picture did not come to rest"));
      if (QImage now = x_.GrabRegion(probe); now != before) {
        before = std::move(now);
        steady = Clock::now();
      }
    }
    const auto pressed = Clock::now();
    x_.Key("space");
    bool moved = false;
    while (!moved && Clock::now() - pressed < kWait) moved = x_.GrabRegion(probe) != before;
    if (!moved) return void(Failed(round, "the picture did not move after Space"));
    round.latencyMs = tavrel::bench::Ms(pressed);
    std::this_thread::sleep_for(kWarmUp);
    const double cpuBefore = CpuSeconds(pid);
    const auto measuredFrom = Clock::now();
    std::this_thread::sleep_for(kMeasured / 2);
    if (const char* shots = std::getenv("TAVREL_WINDOW_SHOTS"); shots && *shots) {
      std::filesystem::create_directories(shots);
      x_.GrabRegion(client).save(
          QString::fromStdString(std::string(shots) + "/" + name + "-" + std::to_string(scale) + ".png"));
    }
    std::this_thread::sleep_until(measuredFrom + kMeasured);
    const double cpuAfter = CpuSeconds(pid);
    const double wall = std::chrono::duration<double>(Clock::now() - measuredFrom).count();
    const QImage last = x_.GrabRegion(probe);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (x_.GrabRegion(probe) == last) return void(Failed(round, "the picture stopped moving"));
    round.peakKiB = PeakKiB(pid);
    round.cpuShare = cpuBefore >= 0 && cpuAfter >= 0 ? (cpuAfter - cpuBefore) / wall : -1;
    round.ok = round.cpuShare >= 0;
    if (!round.ok) round.error = "no CPU time read";
  }

  e2e::XSession& x_;
  e2e::PulseServer& pulse_;
  std::string folder_;
  std::string clip_;
  int menu_ = 0;
};

void PrintRound(const char* who, int number, const Round& round) {
  if (round.ok)
    std::printf("  round %d %-6s window %dx%d picture %dx%d  Space to moving %6.1f ms  CPU %5.1f %%  peak %ld KiB\n",
                number, who, round.window.width(), round.window.height(), round.picture.width(), round.picture.height(),
                round.latencyMs, round.cpuShare * 100, round.peakKiB);
  else
    std::printf("  round %d %-6s failed: %s\n", number, who, round.error.c_str());
  std::fflush(stdout);
}

std::vector<int> Scales() {
  const char* text = std::getenv("TAVREL_WINDOW_SCALES");
  std::vector<int> scales;
  std::stringstream list(text && *text ? text : "90,50");
  std::string item;
  while (std::getline(list, item, ','))
    if (const int scale = std::atoi(item.c_str()); scale >= 10 && scale <= 100) scales.push_back(scale);
  return scales;
}

}  // namespace

int main() {
  int rounds = 3;
  if (const char* text = std::getenv("TAVREL_WINDOW_ROUNDS"); text && std::atoi(text) > 0) rounds = std::atoi(text);
  char pattern[] = "/tmp/tavrel-window-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string folder = pattern;
  const std::string clip = folder + "/window-1080p30.mov";
  const bool made =
      tavrel::bench::Make(clip,
                          "-f lavfi -i testsrc2=size=1920x1080:rate=30000/1001:duration=30 -f lavfi -i "
                          "sine=frequency=440:sample_rate=48000:duration=30 -ac 2 -c:v libx264 -preset veryfast -g 250 "
                          "-pix_fmt yuv420p -c:a aac -b:a 192k -shortest -f mov");
  int status = 0;
  {
    // Room for the 90 % windows with the window manager's frame.
    e2e::XSession x(folder + "/x", QSize(2400, 1500));
    e2e::PulseServer pulse;
    Bench bench(x, pulse, folder, clip);
    if (!made) {
      std::printf("ffmpeg could not make the file\n");
      status = 1;
    } else if (!x.Ready() || !pulse.Ready()) {
      std::printf("no display or no PulseAudio server: %s\n", x.Error().c_str());
      status = 1;
    }
    std::optional<e2e::SinkRecorder> monitor;
    if (status == 0) {
      monitor.emplace(pulse);
      const auto asked = Clock::now();
      long latency = -1;
      while ((latency = SinkLatencyUs(pulse)) < 0 || latency > 100000) {
        if (Clock::now() - asked > kWait || !monitor->Started()) {
          std::printf("the sink did not come to a 20 ms latency (at %ld us)\n", latency);
          status = 1;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    if (status == 0) {
      for (const int scale : Scales()) {
        std::printf("Playing 1080p29.97 H.264 in a window with the picture at %d %%, %d rounds each, on %s\n", scale,
                    rounds, x.Display().c_str());
        std::printf("  load before: %s\n", Uptime().c_str());
        std::fflush(stdout);
        std::vector<double> cpu[2], latency[2], peak[2];
        for (int n = 1; n <= rounds; ++n) {
          const bool oursFirst = n % 2 == 1;
          for (int turn = 0; turn < 2; ++turn) {
            const bool mine = (turn == 0) == oursFirst;
            const Round round = mine ? bench.Ours(scale, n) : bench.Theirs(scale, n);
            PrintRound(mine ? "tavrel" : "mpv", n, round);
            if (!round.ok) {
              status = 1;
              continue;
            }
            cpu[mine ? 0 : 1].push_back(round.cpuShare * 100);
            latency[mine ? 0 : 1].push_back(round.latencyMs);
            peak[mine ? 0 : 1].push_back(double(round.peakKiB));
          }
        }
        const double ours = tavrel::bench::Median(cpu[0]), theirs = tavrel::bench::Median(cpu[1]);
        std::printf("  load after:  %s\n", Uptime().c_str());
        std::printf(
            "  median  tavrel CPU %.1f %% Space %.1f ms peak %.0f KiB;  mpv CPU %.1f %% Space %.1f ms peak %.0f KiB\n",
            ours, tavrel::bench::Median(latency[0]), tavrel::bench::Median(peak[0]), theirs,
            tavrel::bench::Median(latency[1]), tavrel::bench::Median(peak[1]));
        const bool met = ours > 0 && theirs > 0 && ours <= theirs;
        std::printf("  goal    CPU at most mpv's %s (%.2fx)\n", met ? "met" : "MISSED",
                    theirs > 0 ? ours / theirs : 0.0);
        std::fflush(stdout);
        if (!met) status = 1;
      }
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}
