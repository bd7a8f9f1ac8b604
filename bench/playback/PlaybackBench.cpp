// Playback of 1080p from start to end through the player, beside mpv on the same file and the same
// PulseAudio sink, in one run. The file: 60 s of 1920x1080 at 29.97 fps, H.264 (libx264 veryfast,
// GOP 250) with AAC stereo, in QuickTime, generated with ffmpeg into a temporary folder.
//
// Ours: the real media layer and loading, the PulseAudio session on the server's default sink, the
// video surface offscreen (one BGRA target it converts into), the refresh tick at 60 Hz. For each drawn
// frame its time is compared with the server's report of the stream's playback time at that moment
// (less the report's round trip), until the player has handed the server its last sound.
// Printed: dropped frames (frames never drawn), the largest and the mean offset, and the peak
// resident size (VmHWM). mpv (`--no-config --vo=null --ao=pulse`): frame-drop-count,
// vo-drop-frame-count, the largest |avsync| sampled every 20 ms, and its peak resident size from
// rusage. Goals: no dropped frame, every offset within one frame duration, our peak memory at most
// mpv's. Exit status 1 when a goal is missed.
//
//   PULSE_SERVER=unix:DIR/native tavrel_playback_bench      (scripts/start-pulseaudio.sh --private DIR)
//
// TAVREL_BENCH_TRACE=1 logs the player and writes each drawn frame's time, the server's position and
// the session's clock (100 ns) to standard error.

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BenchTools.h"
#include "MpvSocket.h"
#include "app/application/CreateAppController.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DAppController.h"
#include "core/object/DCreate.h"
#include "core/util/Log.h"
#include "media/asset/MoxAsset.h"
#include "media/presentation/SPresentation.h"
#include "mox/reader/CAssetReader2.h"
#include "playback/PlayerControllerXp.h"
#include "playback/audio/AudioPlaybackSession.h"
#include "video/drawing/VideoSurface.h"
#include "video/tracker/VSyncTrackerXp.h"

using namespace Quillmarsh::Mox;
using Clock = std::chrono::steady_clock;

std::shared_ptr<Zell::DAppController> CreateAppController(std::shared_ptr<Zell::DApplication> application) {
  application->name_ = std::string("Tavrel Playback Bench");
  application->identifier_ = std::string("org.tavrel.playback-bench");
  return Zell::DCreate<Zell::DAppController>();
}

namespace {

constexpr double kRefreshHz = 60.0;
constexpr int64_t kTicksPerSecond = 10'000'000;

struct Ours {
  bool ran = false;
  int64_t expected = 0;
  int64_t drawn = 0;
  int64_t dropped = -1;
  double largestOffsetMs = -1;
  double meanOffsetMs = -1;
  double frameMs = 0;
  long peakKiB = -1;
};

struct Theirs {
  bool ran = false;
  long frameDrops = -1;
  long voDrops = -1;
  double largestAvsyncMs = -1;
  long peakKiB = -1;
};

long ProcStatusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
  return -1;
}

// The real surface; each frame drawn is timed against the server's report of what the sink plays.
class MeasuringSurface : public Tavrel::VideoSurface {
 public:
  std::function<void(CVideoSample*)> onDraw;
  bool DrawVideoSample(CVideoSample* sample) override {
    if (onDraw) onDraw(sample);
    return VideoSurface::DrawVideoSample(sample);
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
  player->Run(1.0);
  const bool ended = RunTicks(
      *player, [&] { return player->CurrentPlayState() == Tavrel::PlayState::Finished; }, std::chrono::seconds(120));
  playing = false;
  ours.peakKiB = ProcStatusKiB("VmHWM:");
  player->Stop(PlayerControllerXp::kStopClosed, Tavrel::PlayState::Paused);
  if (!ended) return ours;
  ours.ran = true;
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

// ---- mpv through its IPC socket ----

Theirs RunMpv(const std::string& file, const std::filesystem::path& folder) {
  Theirs theirs;
  const std::string socketPath = (folder / "mpv.sock").string();
  const std::string ipc = "--input-ipc-server=" + socketPath;
  const pid_t pid = fork();
  if (pid < 0) return theirs;
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execlp("mpv", "mpv", "--no-config", "--vo=null", "--ao=pulse", "--keep-open=yes", "--really-quiet", ipc.c_str(),
           file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  {
    tavrel::bench::MpvSocket mpv;
    if (mpv.Connect(socketPath)) {
      const auto limit = Clock::now() + std::chrono::seconds(120);
      double largest = 0;
      bool started = false;
      while (Clock::now() < limit) {
        const std::string eof = mpv.Get("eof-reached");
        if (eof == "true") {
          theirs.ran = started;
          break;
        }
        const std::string avsync = mpv.Get("avsync");
        if (!avsync.empty()) {
          started = true;
          largest = std::max(largest, std::fabs(std::strtod(avsync.c_str(), nullptr)) * 1000.0);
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
  if (wait4(pid, &status, 0, &usage) == pid) theirs.peakKiB = usage.ru_maxrss;
  return theirs;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tavrel-playback-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "longgop.mov").string();
  int status = 1;
  if (tavrel::bench::Make(file,
                          "-f lavfi -i testsrc2=size=1920x1080:rate=30000/1001:duration=60 -f lavfi -i "
                          "sine=frequency=440:sample_rate=48000:duration=60 -ac 2 -c:v libx264 -preset veryfast "
                          "-g 250 -pix_fmt yuv420p -c:a aac -b:a 192k -shortest -f mov")) {
    // The application posts the session's events to this thread.
    if (!Zell::DApp()) {
      std::fprintf(stderr, "no application\n");
      return 1;
    }
    (void)argc;
    (void)argv;
    if (std::getenv("TAVREL_BENCH_TRACE")) Zell::SetLogLevel(1);
    const Ours ours = RunOurs(file);
    const Theirs theirs = RunMpv(file, folder);
    std::printf("1080p playback, %lld frames of %.2f ms\n", (long long)ours.expected, ours.frameMs);
    std::printf("  tavrel  dropped %lld (drawn %lld)  offset largest %.2f ms mean %.2f ms  VmHWM %ld KiB%s\n",
                (long long)ours.dropped, (long long)ours.drawn, ours.largestOffsetMs, ours.meanOffsetMs, ours.peakKiB,
                ours.ran ? "" : "  (did not play to the end)");
    std::printf("  mpv     frame-drop-count %ld  vo-drop-frame-count %ld  largest avsync %.2f ms  maxrss %ld KiB%s\n",
                theirs.frameDrops, theirs.voDrops, theirs.largestAvsyncMs, theirs.peakKiB,
                theirs.ran ? "" : "  (did not play to the end)");
    std::printf("  ratios  offset largest/avsync %.3f  peak memory %.3f\n",
                theirs.largestAvsyncMs > 0 ? ours.largestOffsetMs / theirs.largestAvsyncMs : -1.0,
                theirs.peakKiB > 0 ? double(ours.peakKiB) / double(theirs.peakKiB) : -1.0);
    const bool noDrops = ours.ran && ours.dropped == 0;
    const bool inSync = ours.ran && ours.largestOffsetMs >= 0 && ours.largestOffsetMs <= ours.frameMs;
    const bool memory = ours.peakKiB > 0 && theirs.peakKiB > 0 && ours.peakKiB <= theirs.peakKiB;
    std::printf("  goals   no dropped frame %s  offsets within one frame %s  peak memory at most mpv's %s\n",
                noDrops ? "met" : "MISSED", inSync ? "met" : "MISSED", memory ? "met" : "MISSED");
    status = noDrops && inSync && memory ? 0 : 1;
  } else {
    std::fprintf(stderr, "ffmpeg could not make the file\n");
  }
  std::filesystem::remove_all(folder);
  if (auto application = Zell::DAppIfCreated()) {
    application->Shutdown();
    application->Run();
  }
  return status;
}
