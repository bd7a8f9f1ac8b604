// Playback from start to end through the player, beside mpv on the same file and the same PulseAudio
// sink, in one run: 1080p at 29.97 fps (60 s, H.264), 1080p at 60 fps (30 s, H.264) and 2160p at 30 fps
// (20 s, HEVC), each with AAC stereo in QuickTime, generated with ffmpeg. Each round plays every file
// once through our player and once through mpv, each as a whole process of its own, taking turns;
// the figures printed are the medians of the rounds.
//
// Ours: the real media layer and loading, the PulseAudio session on the server's default sink, the
// video surface (one BGRA target it converts into), the refresh tick at 60 Hz. For each drawn
// frame its time is compared with the server's report of the stream's playback time at that moment
// (less the report's round trip), until the player has handed the server its last sound.
// Printed: dropped frames (frames never drawn), the largest and the mean offset, the time each draw took
// (the conversion into the BGRA target), the CPU time (user and system) and the peak resident size of
// the process. mpv (`--no-config --ao=pulse`):
// frame-drop-count, vo-drop-frame-count, the largest |avsync| sampled every 20 ms, its CPU time and
// peak resident size. Goals: no dropped frame, every offset within one frame duration, CPU time at
// most mpv's, and on the 1080p 29.97 fps file peak memory at most 0.8x mpv's. Exit status 1 when a
// goal is missed.
//
// Two outputs. By default nothing is shown: our surface converts into its target offscreen and mpv
// runs with `--vo=null`, which converts no picture to RGB at all; the CPU ratio includes the
// conversion that only ours makes. TAVREL_BENCH_OUTPUT=window is the comparison of playing in a
// window: the bench starts an Xvfb of its own (4000x2300x24, room for 2160p unscaled) with openbox,
// and both sides play into an X window on it at the picture's own size (TAVREL_BENCH_WINDOW_SCALE=PERCENT:
// at that share of it, the picture scaled to fit, as in an ordinary window). Ours runs on Qt's xcb
// platform with the program's video view painting the surface in a top-level window, so each frame
// is converted, painted and put on the X server as the program does it; the view's paints are
// counted. mpv runs with `--vo=x11 --geometry=WxH`: software conversion and an XShm put. In the first
// round each side's window is grabbed from the screen a few seconds into playback, kept as
// tavrel-playback-bench-FILE-SIDE.png in the temporary folder.
//
//   PULSE_SERVER=unix:DIR/native tavrel_playback_bench [rounds]    (scripts/start-pulseaudio.sh --private DIR)
//
// TAVREL_BENCH_MEDIA=DIR keeps the generated files in DIR for later runs (else a temporary folder).
// TAVREL_BENCH_ONLY=1080p30|1080p60|2160p30 plays one file only. TAVREL_BENCH_TRACE=1 logs the player
// and writes each drawn frame's time, the server's position and the session's clock (100 ns) to
// standard error.

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QImage>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BenchTools.h"
#include "MpvSocket.h"
#include "VideoWindow.h"
#include "app/application/CreateAppController.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DAppController.h"
#include "core/object/DCreate.h"
#include "core/util/Log.h"
#include "e2e/Pictures.h"
#include "e2e/XSession.h"
#include "media/asset/MoxAsset.h"
#include "media/presentation/SPresentation.h"
#include "mox/reader/CAssetReader2.h"
#include "playback/PlayerControllerXp.h"
#include "playback/audio/AudioPlaybackSession.h"
#include "video/drawing/VideoSurface.h"
#include "video/tracker/VSyncTrackerXp.h"

using namespace Quillmarsh::Mox;
using Clock = std::chrono::steady_clock;
namespace e2e = tavrel::e2e;

std::shared_ptr<Zell::DAppController> CreateAppController(std::shared_ptr<Zell::DApplication> application) {
  application->name_ = std::string("Tavrel Playback Bench");
  application->identifier_ = std::string("org.tavrel.playback-bench");
  return Zell::DCreate<Zell::DAppController>();
}

namespace {

constexpr double kRefreshHz = 60.0;
constexpr int64_t kTicksPerSecond = 10'000'000;
// Room for a 3840x2160 window with the window manager's frame, so that nothing is scaled.
const QSize kScreen(4000, 2300);
// How long into playback each side's window is grabbed, in the first round.
constexpr auto kShotDelay = std::chrono::seconds(3);

// TAVREL_BENCH_OUTPUT=window: both sides play into a window on the bench's own X server.
bool Windowed() {
  const char* output = std::getenv("TAVREL_BENCH_OUTPUT");
  return output && std::strcmp(output, "window") == 0;
}

// TAVREL_BENCH_WINDOW_SCALE=PERCENT (1..100, default 100): both windows show the picture at that share
// of its size, as an ordinary window does that the picture is fitted into.
int WindowScalePercent() {
  const char* value = std::getenv("TAVREL_BENCH_WINDOW_SCALE");
  const int percent = value && *value ? std::atoi(value) : 100;
  return percent >= 1 && percent <= 100 ? percent : 100;
}

QSize WindowSize(QSize picture) {
  const int percent = WindowScalePercent();
  return QSize((picture.width() * percent + 50) / 100, (picture.height() * percent + 50) / 100);
}

struct Ours {
  bool ran = false;
  int64_t expected = 0;
  int64_t drawn = 0;
  int64_t dropped = -1;
  double largestOffsetMs = -1;
  double meanOffsetMs = -1;
  double frameMs = 0;
  long peakKiB = -1;
  // The surface's draw of each frame: its conversion into the BGRA target.
  double drawMeanMs = -1;
  double drawSlowestMs = -1;
  // The video widget's paints while playing, in a window.
  int64_t paints = -1;
};

// A side's window as the screen showed it during playback, kept as a PNG.
struct Shot {
  std::string path;  // empty when no grab was made
  QRect where;
  double lumaSpread = -1;
  bool picture = false;  // not blank, as the end-to-end tests judge a grab
};

struct Theirs {
  bool ran = false;
  double cpuSeconds = -1;
  long frameDrops = -1;
  long voDrops = -1;
  double largestAvsyncMs = -1;
  long peakKiB = -1;
  Shot shot;
};

long ProcStatusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
  return -1;
}

double CpuSeconds(const rusage& usage) {
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The real surface; each frame drawn is timed against the server's report of what the sink plays.
class MeasuringSurface : public Tavrel::VideoSurface {
 public:
  std::function<void(CVideoSample*)> onDraw;
  std::vector<double> drawMs;
  bool DrawVideoSample(CVideoSample* sample) override {
    if (onDraw) onDraw(sample);
    const auto start = Clock::now();
    const bool drawn = VideoSurface::DrawVideoSample(sample);
    drawMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    return drawn;
  }
};

class BenchTracker : public Tavrel::VSyncTrackerXp {
 public:
  void StartTracking() override { tracking = true; }
  void StopTracking() override { tracking = false; }
  double GetRefreshRate() override { return kRefreshHz; }
  bool tracking = false;
};

class BenchPlayer : public PlayerControllerXp {
 public:
  std::shared_ptr<BenchTracker> tracker = std::make_shared<BenchTracker>();
  std::shared_ptr<MeasuringSurface> surface = Zell::DCreate<MeasuringSurface>();

 protected:
  std::shared_ptr<Tavrel::VSyncTrackerXp> CreateRefreshTracker() override { return tracker; }
  std::shared_ptr<Tavrel::VideoSurfaceXp> CreateVideoSurface() override { return surface; }
};

// Ticks at the refresh rate in real time, with the Qt loop between ticks, until done or the limit.
bool RunTicks(BenchPlayer& player, const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kRefreshHz));
  const auto end = Clock::now() + limit;
  auto next = Clock::now();
  while (!done()) {
    if (Clock::now() > end) return false;
    next += period;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    std::this_thread::sleep_until(next);
    if (player.tracker->tracking) player.tracker->InvokeCallbacks();
  }
  return true;
}

// What the child prints when it starts playing, and on its last line.
constexpr const char* kPlayingTag = "tavrel-playing";
constexpr const char* kResultTag = "tavrel-result";

Ours RunOurs(const std::string& file) {
  Ours ours;
  RObject<CString> path(new CString(file.c_str()));
  RObject<CAssetReader2> reader(CAssetReader2::Create(path.get()));
  if (!reader || reader->WaitForIndexer(120000) != kOK) return ours;
  auto asset = Zell::DCreate<MoxAsset>();
  asset->LoadTracks(reader.get());
  if (!asset->videoTrack()) return ours;
  auto presentation = Zell::DCreate<SPresentation>();
  presentation->asset = asset;
  presentation->SecondaryAudioChanged({}, false);

  auto player = Zell::DCreate<BenchPlayer>();
  player->SetViews(Zell::DCreate<Zell::DObject>(), nullptr);
  player->TransportModel()->durationTicks = presentation->durationTicks();
  player->SetPresentation(presentation, 0);
  player->LoadMedia();
  player->Seek(player->TransportModel()->positionTicks());
  if (!RunTicks(
          *player, [&] { return player->CurrentPlayState() != Tavrel::PlayState::Seeking; }, std::chrono::seconds(20)))
    return ours;
  auto session = std::dynamic_pointer_cast<Tavrel::AudioPlaybackSession>(player->AudioSession());
  MoxPtr<CAssetVideoReader> video = player->CurrentVideoReader();
  if (!session || !video || !player->CurrentAudioReader()) return ours;
  MoxPtr<CVideoProperties> properties = MoxPtr<CVideoProperties>::FromReturned(video->GetProperties());
  const CTimeScale scale(properties->GetTimeScale());
  const int64_t frameTicks = scale.ToTicks(properties->GetFrameDuration());
  ours.frameMs = double(frameTicks) / 1e4;
  ours.expected = video->GetEndTime() / properties->GetFrameDuration();

  // Shown, and painted once with the first frame, before playing starts.
  std::unique_ptr<tavrel::bench::VideoWindow> window;
  if (Windowed()) {
    window = std::make_unique<tavrel::bench::VideoWindow>(player, player->surface, "Tavrel Playback Bench",
                                                          WindowScalePercent() / 100.0);
    if (!RunTicks(
            *player, [&] { return window->Paints() > 0; }, std::chrono::seconds(10))) {
      std::fprintf(stderr, "the window was never painted\n");
      return ours;
    }
    const QSize shown = window->ShownSize();
    std::fprintf(stderr, "the video widget shows %dx%d pixels\n", shown.width(), shown.height());
  }
  const int64_t paintsBefore = window ? window->Paints() : 0;

  // The seek drew the first frame.
  std::set<int64_t> frames;
  if (player->CurrentFrameTime() >= 0) frames.insert(player->CurrentFrameTime() / properties->GetFrameDuration());
  // Each drawn frame's time against the sound heard at that moment.
  struct Draw {
    int64_t frame, heard;
  };
  std::vector<Draw> draws;
  bool playing = false;
  player->surface->onDraw = [&](CVideoSample* sample) {
    if (!sample || sample->GetTime() < 0) return;
    frames.insert(sample->GetTime() / properties->GetFrameDuration());
    // While the server plays out the last of the sound its reports no longer follow the sink.
    if (!playing || session->SourceRanDry()) return;
    const auto drawn = Clock::now();
    int64_t heard = session->ServerPosition();
    // The server's answer is the position when it arrived; the round trip is taken back off.
    if (heard >= 0)
      heard -= std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(Clock::now() - drawn)
                   .count();
    if (heard >= 0) draws.push_back({scale.ToTicks(sample->GetTime()), heard});
    if (std::getenv("TAVREL_BENCH_TRACE"))
      std::fprintf(stderr, "frame %lld heard %lld clock %lld\n", (long long)scale.ToTicks(sample->GetTime()),
                   (long long)heard, (long long)session->CurrentPosition());
  };
  playing = true;
  std::printf("%s\n", kPlayingTag);
  std::fflush(stdout);
  player->Run(1.0);
  const bool ended = RunTicks(
      *player, [&] { return player->CurrentPlayState() == Tavrel::PlayState::Finished; }, std::chrono::seconds(120));
  playing = false;
  if (window) ours.paints = window->Paints() - paintsBefore;
  ours.peakKiB = ProcStatusKiB("VmHWM:");
  player->Stop(PlayerControllerXp::kStopClosed, Tavrel::PlayState::Paused);
  if (!ended) return ours;
  ours.ran = true;
  const std::vector<double>& drawMs = player->surface->drawMs;
  if (!drawMs.empty()) {
    double sum = 0;
    for (double ms : drawMs) sum += ms;
    ours.drawMeanMs = sum / double(drawMs.size());
    ours.drawSlowestMs = *std::max_element(drawMs.begin(), drawMs.end());
  }
  ours.drawn = int64_t(frames.size());
  ours.dropped = std::max<int64_t>(0, ours.expected - ours.drawn);
  std::vector<double> offsets;
  for (const Draw& d : draws) offsets.push_back(std::fabs(double(d.frame - d.heard)) / 1e4);
  if (!offsets.empty()) {
    ours.largestOffsetMs = *std::max_element(offsets.begin(), offsets.end());
    double sum = 0;
    for (double o : offsets) sum += o;
    ours.meanOffsetMs = sum / double(offsets.size());
  }
  return ours;
}

// The process's largest window from the screen, kept at the path.
Shot GrabWindow(e2e::XSession& x, pid_t pid, const std::string& path) {
  Shot shot;
  shot.where = x.LargestWindowOfProcess(pid);
  if (shot.where.isEmpty()) return shot;
  const QImage picture = x.GrabRegion(shot.where);
  if (picture.isNull() || !picture.save(QString::fromStdString(path), "PNG")) return shot;
  shot.path = path;
  shot.lumaSpread = e2e::LumaSpread(picture);
  shot.picture = e2e::NotBlank(picture);
  return shot;
}

// Where a side's window is grabbed during playback: no grab without a display or a path.
struct ShotRequest {
  e2e::XSession* x = nullptr;
  std::string path;
  bool Wanted() const { return x && !path.empty(); }
};

// ---- mpv through its IPC socket ----

Theirs RunMpv(const std::string& file, const std::filesystem::path& folder, QSize size, const ShotRequest& shot) {
  Theirs theirs;
  const std::string socketPath = (folder / "mpv.sock").string();
  const std::string ipc = "--input-ipc-server=" + socketPath;
  const QSize window = WindowSize(size);
  const std::string geometry = "--geometry=" + std::to_string(window.width()) + "x" + std::to_string(window.height());
  std::vector<const char*> arguments = {"mpv", "--no-config"};
  if (Windowed()) {
    // Software conversion and scaling and an XShm put, at the window's size as ours paints it.
    arguments.push_back("--vo=x11");
    arguments.push_back(geometry.c_str());
  } else {
    arguments.push_back("--vo=null");
  }
  for (const char* argument : {"--ao=pulse", "--keep-open=yes", "--really-quiet", ipc.c_str(), file.c_str()})
    arguments.push_back(argument);
  arguments.push_back(nullptr);
  std::fflush(stdout);  // else the child's copy of the buffer is written again
  const pid_t pid = fork();
  if (pid < 0) return theirs;
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execvp("mpv", const_cast<char* const*>(arguments.data()));
    _exit(127);
  }
  {
    tavrel::bench::MpvSocket mpv;
    if (mpv.Connect(socketPath)) {
      const auto limit = Clock::now() + std::chrono::seconds(120);
      double largest = 0;
      bool started = false;
      Clock::time_point startedAt;
      bool shotTaken = !shot.Wanted();
      while (Clock::now() < limit) {
        const std::string eof = mpv.Get("eof-reached");
        if (eof == "true") {
          theirs.ran = started;
          break;
        }
        const std::string avsync = mpv.Get("avsync");
        if (!avsync.empty()) {
          if (!started) startedAt = Clock::now();
          started = true;
          largest = std::max(largest, std::fabs(std::strtod(avsync.c_str(), nullptr)) * 1000.0);
        }
        if (started && !shotTaken && Clock::now() - startedAt > kShotDelay) {
          theirs.shot = GrabWindow(*shot.x, pid, shot.path);
          shotTaken = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      theirs.largestAvsyncMs = largest;
      const std::string drops = mpv.Get("frame-drop-count");
      const std::string voDrops = mpv.Get("vo-drop-frame-count");
      theirs.frameDrops = drops.empty() ? -1 : std::strtol(drops.c_str(), nullptr, 10);
      theirs.voDrops = voDrops.empty() ? -1 : std::strtol(voDrops.c_str(), nullptr, 10);
      mpv.Send("{\"command\":[\"quit\"]}");
    }
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) == pid) {
    theirs.peakKiB = usage.ru_maxrss;
    theirs.cpuSeconds = CpuSeconds(usage);
  }
  return theirs;
}

// ---- our player as a process of its own ----

struct OursRun {
  Ours ours;
  double cpuSeconds = -1;
  Shot shot;
};

OursRun RunOursProcess(const std::string& file, const ShotRequest& shot) {
  OursRun run;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return run;
  const std::string self = tavrel::bench::Self("tavrel_playback_bench");
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return run;
  }
  if (pid == 0) {
    close(pipeFds[0]);
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[1]);
    execl(self.c_str(), self.c_str(), "--ours", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  std::string output;
  char buffer[4096];
  std::optional<Clock::time_point> playingAt;
  bool shotTaken = !shot.Wanted();
  while (true) {
    if (!shotTaken && playingAt && Clock::now() - *playingAt > kShotDelay) {
      run.shot = GrabWindow(*shot.x, pid, shot.path);
      shotTaken = true;
    }
    pollfd readable{pipeFds[0], POLLIN, 0};
    const int ready = poll(&readable, 1, 100);
    if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
    const ssize_t n = read(pipeFds[0], buffer, sizeof(buffer));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      break;
    }
    output.append(buffer, size_t(n));
    if (!playingAt && output.find(kPlayingTag) != std::string::npos) playingAt = Clock::now();
  }
  close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return run;
  const size_t at = output.rfind(kResultTag);
  if (at == std::string::npos) return run;
  Ours& o = run.ours;
  long long expected = 0, drawn = 0, dropped = 0, paints = 0;
  int ran = 0;
  if (std::sscanf(output.c_str() + at + std::strlen(kResultTag), "%d %lld %lld %lld %lf %lf %lf %lf %lf %lld", &ran,
                  &expected, &drawn, &dropped, &o.largestOffsetMs, &o.meanOffsetMs, &o.frameMs, &o.drawMeanMs,
                  &o.drawSlowestMs, &paints) != 10)
    return run;
  o.ran = ran != 0;
  o.expected = expected;
  o.drawn = drawn;
  o.dropped = dropped;
  o.paints = paints;
  o.peakKiB = usage.ru_maxrss;
  run.cpuSeconds = CpuSeconds(usage);
  return run;
}

int PlayOursAndReport(const std::string& file) {
  // The application posts the session's events to this thread.
  if (!Zell::DApp()) {
    std::fprintf(stderr, "no application\n");
    return 1;
  }
  if (std::getenv("TAVREL_BENCH_TRACE")) Zell::SetLogLevel(1);
  const Ours ours = RunOurs(file);
  std::printf("%s %d %lld %lld %lld %.3f %.3f %.3f %.3f %.3f %lld\n", kResultTag, ours.ran ? 1 : 0,
              (long long)ours.expected, (long long)ours.drawn, (long long)ours.dropped, ours.largestOffsetMs,
              ours.meanOffsetMs, ours.frameMs, ours.drawMeanMs, ours.drawSlowestMs, (long long)ours.paints);
  std::fflush(stdout);
  if (auto application = Zell::DAppIfCreated()) {
    application->Shutdown();
    application->Run();
  }
  return 0;
}

struct Fixture {
  const char* name;
  const char* title;
  const char* file;
  QSize size;
  const char* ffmpeg;
  bool memoryGoal;  // peak memory at most 0.8x mpv's
};

const Fixture kFixtures[] = {
    {"1080p30", "1080p 29.97 fps H.264, 60 s", "1080p30-h264.mov", QSize(1920, 1080),
     "-f lavfi -i testsrc2=size=1920x1080:rate=30000/1001:duration=60 -f lavfi -i "
     "sine=frequency=440:sample_rate=48000:duration=60 -ac 2 -c:v libx264 -preset veryfast "
     "-g 250 -pix_fmt yuv420p -c:a aac -b:a 192k -shortest -f mov",
     true},
    {"1080p60", "1080p 60 fps H.264, 30 s", "1080p60-h264.mov", QSize(1920, 1080),
     "-f lavfi -i testsrc2=size=1920x1080:rate=60:duration=30 -f lavfi -i "
     "sine=frequency=440:sample_rate=48000:duration=30 -ac 2 -c:v libx264 -preset veryfast "
     "-g 120 -pix_fmt yuv420p -c:a aac -b:a 192k -shortest -f mov",
     false},
    {"2160p30", "2160p 30 fps HEVC, 20 s", "2160p30-hevc.mov", QSize(3840, 2160),
     "-f lavfi -i testsrc2=size=3840x2160:rate=30:duration=20 -f lavfi -i "
     "sine=frequency=440:sample_rate=48000:duration=20 -ac 2 -c:v libx265 -preset ultrafast "
     "-x265-params log-level=error:keyint=60 -tag:v hvc1 -pix_fmt yuv420p -c:a aac -b:a 192k -shortest -f mov",
     false},
};

double MedianOf(const std::vector<double>& values) { return tavrel::bench::Median(values); }

double LoadAverage() {
  double load[1] = {-1};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

void PrintShot(const char* who, const Shot& shot) {
  if (shot.path.empty()) {
    std::printf("  grab    %s: no window to grab\n", who);
    return;
  }
  std::printf("  grab    %s: window %dx%d at %d,%d, luma spread %.1f (%s), %s\n", who, shot.where.width(),
              shot.where.height(), shot.where.x(), shot.where.y(), shot.lumaSpread,
              shot.picture ? "a picture" : "BLANK", shot.path.c_str());
}

// Plays the fixture in rounds, ours and mpv's in turn; prints the medians; true when its goals are met.
// On a display each side's window is grabbed once, in the first round.
bool Compare(const Fixture& fixture, const std::string& file, const std::filesystem::path& folder, int rounds,
             e2e::XSession* x) {
  std::vector<double> dropped, drawn, largest, mean, peak, cpu, drawMean, drawSlowest, paints, theirDrops, theirVoDrops,
      avsync, theirPeak, theirCpu;
  Ours last;
  bool allRan = true;
  int64_t worstDropped = 0;
  for (int round = 0; round < rounds; ++round) {
    const auto shotAt = [&](const char* who) {
      const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                         (std::string("tavrel-playback-bench-") + fixture.name + "-" + who + ".png");
      return ShotRequest{round == 0 ? x : nullptr, path.string()};
    };
    const OursRun ours = RunOursProcess(file, shotAt("tavrel"));
    const Theirs theirs = RunMpv(file, folder, fixture.size, shotAt("mpv"));
    allRan = allRan && ours.ours.ran && theirs.ran;
    if (ours.ours.ran) last = ours.ours;
    worstDropped = std::max(worstDropped, ours.ours.ran ? ours.ours.dropped : ours.ours.expected);
    dropped.push_back(double(ours.ours.dropped));
    drawn.push_back(double(ours.ours.drawn));
    largest.push_back(ours.ours.largestOffsetMs);
    mean.push_back(ours.ours.meanOffsetMs);
    peak.push_back(double(ours.ours.peakKiB));
    cpu.push_back(ours.cpuSeconds);
    drawMean.push_back(ours.ours.drawMeanMs);
    drawSlowest.push_back(ours.ours.drawSlowestMs);
    paints.push_back(double(ours.ours.paints));
    theirDrops.push_back(double(theirs.frameDrops));
    theirVoDrops.push_back(double(theirs.voDrops));
    avsync.push_back(theirs.largestAvsyncMs);
    theirPeak.push_back(double(theirs.peakKiB));
    theirCpu.push_back(theirs.cpuSeconds);
    std::printf("  round %d: tavrel dropped %lld, %.2f CPU s, %ld KiB; mpv %.2f CPU s, %ld KiB%s (load %.1f)\n",
                round + 1, (long long)ours.ours.dropped, ours.cpuSeconds, ours.ours.peakKiB, theirs.cpuSeconds,
                theirs.peakKiB, ours.ours.ran && theirs.ran ? "" : "  (a side did not play to the end)", LoadAverage());
    if (round == 0 && x) {
      PrintShot("tavrel", ours.shot);
      PrintShot("mpv", theirs.shot);
    }
    std::fflush(stdout);
  }
  const double ourCpu = MedianOf(cpu), mpvCpu = MedianOf(theirCpu);
  const double ourPeak = MedianOf(peak), mpvPeak = MedianOf(theirPeak);
  const double ourLargest = MedianOf(largest);
  std::printf("%s, %lld frames of %.2f ms, medians of %d rounds, %s\n", fixture.title, (long long)last.expected,
              last.frameMs, rounds, x ? "in a window" : "no picture shown");
  std::printf(
      "  tavrel  dropped %.0f (drawn %.0f, most in a round %lld)  offset largest %.2f ms mean %.2f ms  "
      "CPU %.2f s  peak %.0f KiB\n",
      MedianOf(dropped), MedianOf(drawn), (long long)worstDropped, ourLargest, MedianOf(mean), ourCpu, ourPeak);
  std::printf(
      "  mpv     frame-drop-count %.0f  vo-drop-frame-count %.0f  largest avsync %.2f ms  CPU %.2f s  "
      "peak %.0f KiB\n",
      MedianOf(theirDrops), MedianOf(theirVoDrops), MedianOf(avsync), mpvCpu, mpvPeak);
  std::printf("  tavrel  conversion into the BGRA target at each draw: mean %.2f ms, slowest %.2f ms\n",
              MedianOf(drawMean), MedianOf(drawSlowest));
  if (x) std::printf("  tavrel  paints of the video view while playing %.0f\n", MedianOf(paints));
  const double cpuRatio = mpvCpu > 0 ? ourCpu / mpvCpu : -1.0;
  const double peakRatio = mpvPeak > 0 ? ourPeak / mpvPeak : -1.0;
  std::printf("  ratios  CPU time %.3f  peak memory %.3f\n", cpuRatio, peakRatio);
  const bool noDrops = allRan && worstDropped == 0;
  const bool inSync = allRan && ourLargest >= 0 && ourLargest <= last.frameMs;
  const bool cpuMet = cpuRatio > 0 && cpuRatio <= 1.0;
  const bool memoryMet = !fixture.memoryGoal || (peakRatio > 0 && peakRatio <= 0.8);
  std::printf("  goals   no dropped frame %s  offsets within one frame %s  CPU time at most mpv's %s",
              noDrops ? "met" : "MISSED", inSync ? "met" : "MISSED", cpuMet ? "met" : "MISSED");
  if (fixture.memoryGoal) std::printf("  peak memory at most 0.8x mpv's %s", memoryMet ? "met" : "MISSED");
  std::printf("\n");
  std::fflush(stdout);
  return noDrops && inSync && cpuMet && memoryMet;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc == 3 && std::strcmp(argv[1], "--ours") == 0) return PlayOursAndReport(argv[2]);
  const int rounds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 15) : 3;
  if (const char* output = std::getenv("TAVREL_BENCH_OUTPUT"); output && *output && !Windowed()) {
    std::fprintf(stderr, "TAVREL_BENCH_OUTPUT is \"window\" or unset, not \"%s\"\n", output);
    return 2;
  }
  const char* media = std::getenv("TAVREL_BENCH_MEDIA");
  const bool keep = media && *media;
  const std::filesystem::path folder =
      keep ? std::filesystem::path(media)
           : std::filesystem::temp_directory_path() / ("tavrel-playback-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const char* only = std::getenv("TAVREL_BENCH_ONLY");
  bool met = true;
  bool any = false;
  // The display both sides play on, with its window manager; its logs go with it.
  std::unique_ptr<e2e::XSession> x;
  const std::filesystem::path xFolder =
      std::filesystem::temp_directory_path() / ("tavrel-playback-bench-x-" + std::to_string(getpid()));
  if (Windowed()) {
    x = std::make_unique<e2e::XSession>(xFolder.string(), kScreen);
    if (!x->Ready()) {
      std::fprintf(stderr, "no display: %s\n", x->Error().c_str());
      return 1;
    }
    setenv("DISPLAY", x->Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::printf(
        "output: window, on Xvfb %s (%dx%dx24) with openbox; tavrel: the video view in a window, mpv: "
        "--vo=x11, each at %d %% of the picture's size\n",
        x->Display().c_str(), kScreen.width(), kScreen.height(), WindowScalePercent());
  } else {
    std::printf("output: none shown; tavrel: the surface's BGRA target offscreen, mpv: --vo=null\n");
  }
  std::printf("load average at the start %.2f\n", LoadAverage());
  for (const Fixture& fixture : kFixtures) {
    if (only && *only && std::strcmp(only, fixture.name) != 0) continue;
    any = true;
    const std::string file = (folder / fixture.file).string();
    if (!tavrel::bench::Make(file, fixture.ffmpeg)) {
      std::fprintf(stderr, "ffmpeg could not make %s\n", file.c_str());
      met = false;
      continue;
    }
    met = Compare(fixture, file, folder, rounds, x.get()) && met;
  }
  std::printf("load average at the end %.2f\n", LoadAverage());
  if (x) {
    x.reset();
    std::filesystem::remove_all(xFolder);
  }
  if (!keep) std::filesystem::remove_all(folder);
  return any && met ? 0 : 1;
}
