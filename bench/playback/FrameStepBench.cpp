// Backward frame stepping on long-GOP 1080p H.264 (60 s, 29.97 fps, libx264 -preset veryfast -g 250),
// beside mpv on the same file, in one run. From 31.5 s (frame 194 of a group of pictures), 30 steps
// back, each as the player's frame step does it: stop, seek one time-scale unit before the frame on
// screen, and the seek poll on the refresh tick until the frame is drawn. mpv: `frame-back-step`
// through its IPC socket (--vo=null --ao=null --pause --hr-seek=yes) until its next `playback-restart`
// event. Rounds alternate ours and mpv's; each round is printed, then the medians of the rounds.
// Goal: at most 40 ms a step, the slowest included. The file is generated with ffmpeg into a temporary
// folder and removed at the end. Exit status 1 when the goal is missed.
//
//   tavrel_playback_step_bench

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "BenchTools.h"
#include "MpvSocket.h"
#include "core/object/DCreate.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/reader/CAssetVideoDecompressor.h"
#include "mox/reader/CVideoIndexer.h"
#include "playback/CachingVideoReader.h"
#include "playback/PlayerControllerXp.h"
#include "playback/audio/AudioPlaybackSessionXp.h"
#include "video/drawing/VideoSurfaceXp.h"
#include "video/tracker/VSyncTrackerXp.h"

using namespace Quillmarsh::Mox;
using Clock = std::chrono::steady_clock;
using tavrel::bench::Make;
using tavrel::bench::Median;

namespace {

constexpr int kStartFrame = 944;  // 31.5 s at 29.97 fps
constexpr int kSteps = 30;
constexpr int kRounds = 3;
constexpr double kGoalMs = 40.0;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
  double mean = -1.0;
  double slowest = -1.0;
};

Figures Summarise(const std::vector<double>& steps) {
  if (steps.empty()) return {};
  return {std::accumulate(steps.begin(), steps.end(), 0.0) / double(steps.size()),
          *std::max_element(steps.begin(), steps.end())};
}

// The clock of the audio session without a device: the player's seeks and stops only reset it.
class ClockSession : public Tavrel::AudioPlaybackSessionXp {
 public:
  bool Open() override { return true; }
  bool Close() override { return true; }
  bool IsPassThroughFormat(const CAudioProperties*) override { return false; }
  bool DeviceMixFormat() override { return true; }
  void ResetPosition(int64_t position) override {
    basePosition_ = position;
    playedTime_ = 0;
  }
  int64_t CurrentTime() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count() * 10;
  }
  int64_t PlaybackPosition() override { return CurrentTime() - startTime_; }
  bool RegisterNotifications() override { return true; }
  bool Start() override { return true; }
  void StartPlaybackThread() override {}
};

// Takes the frames; showing them is the window's work, not measured here.
class NullSurface : public Tavrel::VideoSurfaceXp {
 public:
  bool CanSetFormat(uint32_t) override { return true; }
  uint32_t DefaultMoxFormat() override { return FourCC("BGRA"); }
  bool DrawVideoSample(CVideoSample*) override { return true; }
  bool DrawSubtitleSample(CGraphicsSurfaceDataReference*) override { return true; }
};

class ManualTracker : public Tavrel::VSyncTrackerXp {
 public:
  void StartTracking() override {}
  void StopTracking() override {}
  double GetRefreshRate() override { return 60.0; }
};

class BenchPlayer : public PlayerControllerXp {
 public:
  std::shared_ptr<ManualTracker> tracker = std::make_shared<ManualTracker>();

 protected:
  std::shared_ptr<Tavrel::VSyncTrackerXp> CreateRefreshTracker() override { return tracker; }
};

// Seeks and ticks the refresh until the seek's frame is drawn.
bool SeekAndDraw(BenchPlayer& player, int64_t ticks) {
  player.Seek(ticks);
  const auto limit = Clock::now() + std::chrono::seconds(20);
  while (player.CurrentPlayState() == Tavrel::PlayState::Seeking) {
    if (Clock::now() > limit) return false;
    player.tracker->InvokeCallbacks();
    std::this_thread::yield();
  }
  return true;
}

Figures BenchOurs(const std::string& file) {
  RObject<CString> path(new CString(file.c_str()));
  RObject<CAssetReader2> asset(CAssetReader2::Create(path.get()));
  if (!asset || asset->WaitForIndexer(120000) != kOK) return {};
  RObject<CVideoIndexer> indexer(asset->GetVideoIndexer(0));
  RObject<CAssetVideoDecompressor> decoded(asset->CreateDecompressedVideoReader(0));
  if (!decoded || decoded->Begin() != kOK) return {};
  MoxPtr<CAssetVideoReader> reader = MoxPtr<CAssetVideoReader>::FromReturned(
      Tavrel::CachingVideoReader::Create(decoded.get(), Tavrel::CachingVideoReader::KeyFramesOf(indexer.get())));
  if (!reader || reader->Begin() != kOK) return {};

  auto player = Zell::DCreate<BenchPlayer>();
  player->SetAudioSession(std::make_shared<ClockSession>());
  player->SetVideoSurface(Zell::DCreate<NullSurface>());
  player->SetVideoReader(reader);
  MoxPtr<CVideoProperties> properties = MoxPtr<CVideoProperties>::FromReturned(reader->GetProperties());
  const CTimeScale scale(properties->GetTimeScale());
  const int64_t frameDuration = properties->GetFrameDuration();
  player->TransportModel()->durationTicks = scale.ToTicks(reader->GetEndTime());

  if (!SeekAndDraw(*player, scale.ToTicks(kStartFrame * frameDuration))) return {};
  std::vector<double> steps;
  for (int i = 0; i < kSteps; ++i) {
    const int64_t shown = player->CurrentFrameTime();
    const auto start = Clock::now();
    player->Stop(PlayerControllerXp::kStopPlayback, Tavrel::PlayState::Paused);
    if (!SeekAndDraw(*player, scale.ToTicks(shown - 1))) return {};
    steps.push_back(Ms(Clock::now() - start));
    if (player->CurrentFrameTime() != shown - frameDuration) {
      std::fprintf(stderr, "step %d: frame %lld after %lld\n", i, (long long)player->CurrentFrameTime(),
                   (long long)shown);
      return {};
    }
  }
  player->Stop(PlayerControllerXp::kStopClosed, Tavrel::PlayState::Paused);
  return Summarise(steps);
}

Figures BenchMpv(const std::string& file, const std::filesystem::path& folder) {
  const std::string socketPath = (folder / "mpv.sock").string();
  const std::string command =
      "mpv --no-config --really-quiet --vo=null --ao=null --pause --hr-seek=yes --idle=no "
      "--input-ipc-server='" +
      socketPath + "' '" + file + "' >/dev/null 2>&1 &";
  if (std::system(command.c_str()) != 0) return {};
  tavrel::bench::MpvSocket mpv;
  if (!mpv.Connect(socketPath)) return {};
  mpv.WaitFor("\"file-loaded\"", 10000);
  char seek[160];
  std::snprintf(seek, sizeof(seek), "{\"command\":[\"seek\",%.6f,\"absolute\",\"exact\"]}",
                kStartFrame * 1001.0 / 30000.0);
  if (!mpv.Send(seek) || !mpv.WaitFor("\"playback-restart\"")) return {};
  std::vector<double> steps;
  for (int i = 0; i < kSteps; ++i) {
    const auto start = Clock::now();
    if (!mpv.Send("{\"command\":[\"frame-back-step\"]}") || !mpv.WaitFor("\"playback-restart\"")) break;
    steps.push_back(Ms(Clock::now() - start));
  }
  mpv.Send("{\"command\":[\"quit\"]}");
  return Summarise(steps);
}

}  // namespace

int main() {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tavrel-step-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "longgop.mp4").string();
  int status = 1;
  if (Make(file,
           "-f lavfi -i testsrc2=size=1920x1080:rate=30000/1001:duration=60 -c:v libx264 -preset veryfast "
           "-g 250 -pix_fmt yuv420p")) {
    std::vector<double> oursMean, oursSlowest, mpvMean, mpvSlowest;
    for (int round = 0; round < kRounds; ++round) {
      const Figures a = BenchOurs(file);
      const Figures b = BenchMpv(file, folder);
      std::printf("round %d  tavrel mean %8.2f ms slowest %8.2f ms   mpv mean %8.2f ms slowest %8.2f ms\n", round + 1,
                  a.mean, a.slowest, b.mean, b.slowest);
      std::fflush(stdout);
      oursMean.push_back(a.mean);
      oursSlowest.push_back(a.slowest);
      mpvMean.push_back(b.mean);
      mpvSlowest.push_back(b.slowest);
    }
    const Figures ours{Median(oursMean), Median(oursSlowest)};
    const Figures theirs{Median(mpvMean), Median(mpvSlowest)};
    const bool met = ours.slowest >= 0 && ours.slowest <= kGoalMs;
    std::printf(
        "frame-back-step  tavrel mean %8.2f ms slowest %8.2f ms   mpv mean %8.2f ms slowest %8.2f ms   "
        "ratio mean %6.3f slowest %6.3f   (goal: tavrel slowest <= %.0f ms) %s\n",
        ours.mean, ours.slowest, theirs.mean, theirs.slowest, theirs.mean > 0 ? ours.mean / theirs.mean : -1.0,
        theirs.slowest > 0 ? ours.slowest / theirs.slowest : -1.0, kGoalMs, met ? "met" : "MISSED");
    status = met ? 0 : 1;
  } else {
    std::fprintf(stderr, "the benchmark file could not be made with ffmpeg\n");
  }
  std::filesystem::remove_all(folder);
  return status;
}
