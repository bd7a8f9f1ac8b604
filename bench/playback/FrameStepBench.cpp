// Frame stepping on long-GOP 1080p H.264 (60 s, 29.97 fps, libx264 -preset veryfast -g 250), beside
// mpv on the same file, in one run.
// - frame-back-step: from 31.5 s (frame 194 of a group of pictures), 30 steps back, each as the
//   player's frame step does it: stop, seek one time-scale unit before the frame on screen, and the
//   seek poll on the refresh tick until the frame is drawn. mpv: `frame-back-step` through its IPC
//   socket (--vo=null --ao=null --pause --hr-seek=yes) until its next `playback-restart` event. Goal:
//   at most 40 ms a step, the slowest included.
// - 300 steps back from 31.5 s, one every 40 ms (a held key's repeat rate, 25 a second), across the
//   key frame at frame 750 on that file and across twelve key frames on the same picture coded with a
//   25-frame group of pictures. Ours keeps the group before the frame shown decoded ahead on a worker
//   (the cache's look-ahead); mpv steps as above, its next step starting at once when one took longer
//   than the interval. Goal: at most 40 ms a step, the slowest included. The most the frame cache
//   held is printed beside ours.
// - first step after a pause: play one second from a frame 10, 100 and 190 frames into a group of
//   pictures, pause, then one step forward (or, in a second pass, back), timed from the step to the
//   frame drawn. mpv: the same play and pause, then `frame-step` until `pause` is set again (or
//   `frame-back-step` until `playback-restart`). Goals: forwards at most 50 ms, backwards at most
//   mpv's time.
// The reader is built as the player's load builds it (decoder threads, frame cache). Rounds alternate
// ours and mpv's; each round is printed, then the medians of the rounds. The file is generated with
// ffmpeg into a temporary folder and removed at the end. Exit status 1 when a goal is missed.
//
//   tavrel_playback_step_bench [long|ours]   (long: only the 300-step runs; ours: those without mpv)
// Set TAVREL_STEP_BENCH_FILES to a folder to make the files there once and keep them,
// TAVREL_STEP_BENCH_TRACE to print each step over 10 ms with what it waited for, and
// TAVREL_NO_LOOKAHEAD to step with the frame cache alone.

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
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DAppController.h"
#include "core/object/DCreate.h"
#include "core/util/SystemInfo.h"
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

std::shared_ptr<Zell::DAppController> CreateAppController(std::shared_ptr<Zell::DApplication> application) {
  application->name_ = std::string("Tavrel Step Bench");
  application->identifier_ = std::string("org.tavrel.step-bench");
  return Zell::DCreate<Zell::DAppController>();
}

namespace {

constexpr int kStartFrame = 944;  // 31.5 s at 29.97 fps
constexpr int kSteps = 30;
constexpr int kRounds = 3;
constexpr double kGoalMs = 40.0;
// First steps after a pause: where playing starts (10, 100 and 190 frames after the key frame at 750),
// and the goal of a forward step.
constexpr int kPlayFrom[] = {760, 850, 940};
constexpr double kPlaySeconds = 1.0;
constexpr double kForwardGoalMs = 50.0;
// The long run of steps back, and the time from one step's start to the next one's.
constexpr int kLongSteps = 300;
constexpr auto kStepInterval = std::chrono::milliseconds(40);

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
  double mean = -1.0;
  double slowest = -1.0;
  double cacheMiB = -1.0;  // the most the frame cache held (ours)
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

// A player over the file's video as the player's load makes it: the decoder on the threads the load
// gives it, behind the frame cache; empty when the file cannot be read.
std::shared_ptr<BenchPlayer> OpenPlayer(const std::string& file) {
  RObject<CString> path(new CString(file.c_str()));
  RObject<CAssetReader2> asset(CAssetReader2::Create(path.get()));
  if (!asset || asset->WaitForIndexer(120000) != kOK) return {};
  RObject<CVideoIndexer> indexer(asset->GetVideoIndexer(0));
  RObject<CAssetVideoDecompressor> decoded(asset->CreateDecompressedVideoReader(0));
  if (!decoded) return {};
  MoxPtr<CVideoProperties> native = MoxPtr<CVideoProperties>::FromReturned(decoded->GetProperties());
  decoded->SetDecoderThreads(PlayerControllerXp::DecoderThreadsFor(native.get(), Zell::UsableCores()));
  if (decoded->Begin() != kOK) return {};
  MoxPtr<Tavrel::CachingVideoReader> cache = MoxPtr<Tavrel::CachingVideoReader>::FromReturned(
      Tavrel::CachingVideoReader::Create(decoded.get(), Tavrel::CachingVideoReader::KeyFramesOf(indexer.get())));
  if (!cache || cache->Begin() != kOK) return {};
  if (!std::getenv("TAVREL_NO_LOOKAHEAD"))
    cache->SetLookAhead([asset]() -> MoxPtr<CAssetVideoReader> {
      MoxPtr<CAssetVideoReader> own;
      RObject<CAssetVideoDecompressor> made(asset->CreateDecompressedVideoReader(0));
      if (made && made->Begin() == kOK) own.Acquire(made.get());
      return own;
    });
  MoxPtr<CAssetVideoReader> reader;
  reader.Acquire(cache.get());

  auto player = Zell::DCreate<BenchPlayer>();
  player->SetAudioSession(std::make_shared<ClockSession>());
  player->SetVideoSurface(Zell::DCreate<NullSurface>());
  player->SetVideoReader(reader);
  MoxPtr<CVideoProperties> properties = MoxPtr<CVideoProperties>::FromReturned(reader->GetProperties());
  player->TransportModel()->durationTicks = CTimeScale(properties->GetTimeScale()).ToTicks(reader->GetEndTime());
  return player;
}

// Steps back from the start frame, the next one starting `interval` after the one before (at once
// when that one took longer).
Figures BenchOurs(const std::string& file, int count, Clock::duration interval) {
  std::shared_ptr<BenchPlayer> player = OpenPlayer(file);
  if (!player) return {};
  MoxPtr<CVideoProperties> properties = player->CurrentVideoProperties();
  const CTimeScale scale(properties->GetTimeScale());
  const int64_t frameDuration = properties->GetFrameDuration();

  if (!SeekAndDraw(*player, scale.ToTicks(kStartFrame * frameDuration))) return {};
  MoxPtr<Tavrel::CachingVideoReader> cache = player->CurrentVideoReader().TypeCast<Tavrel::CachingVideoReader>();
  if (!cache) return {};
  // Each slow step with the frames the player decoded for it.
  const bool trace = std::getenv("TAVREL_STEP_BENCH_TRACE") != nullptr;
  std::vector<double> steps;
  for (int i = 0; i < count; ++i) {
    const int64_t shown = player->CurrentFrameTime();
    const int64_t reads = cache->InnerReads();
    const int64_t waits = cache->LookAheadWaits();
    const auto start = Clock::now();
    player->Stop(PlayerControllerXp::kStopPlayback, Tavrel::PlayState::Paused);
    if (!SeekAndDraw(*player, scale.ToTicks(shown - 1))) return {};
    steps.push_back(Ms(Clock::now() - start));
    if (trace && steps.back() > 10.0)
      std::fprintf(stderr,
                   "step %d to frame %lld: %.1f ms, %lld decoded by the player, %lld waits for the look-ahead\n", i,
                   (long long)(shown / frameDuration - 1), steps.back(), (long long)(cache->InnerReads() - reads),
                   (long long)(cache->LookAheadWaits() - waits));
    if (player->CurrentFrameTime() != shown - frameDuration) {
      std::fprintf(stderr, "step %d: frame %lld after %lld\n", i, (long long)player->CurrentFrameTime(),
                   (long long)shown);
      return {};
    }
    std::this_thread::sleep_until(start + interval);
  }
  const double peak = double(cache->PeakBytes()) / double(1 << 20);
  player->Stop(PlayerControllerXp::kStopClosed, Tavrel::PlayState::Paused);
  Figures figures = Summarise(steps);
  figures.cacheMiB = peak;
  return figures;
}

// Starts mpv paused on the file (no video or audio output, exact seeks) and connects to its socket,
// once the file has loaded; false when either fails.
bool StartMpv(tavrel::bench::MpvSocket& mpv, const std::string& file, const std::string& socketPath) {
  const std::string command =
      "mpv --no-config --really-quiet --vo=null --ao=null --pause --hr-seek=yes --idle=no "
      "--input-ipc-server='" +
      socketPath + "' '" + file + "' >/dev/null 2>&1 &";
  if (std::system(command.c_str()) != 0 || !mpv.Connect(socketPath)) return false;
  mpv.WaitFor("\"file-loaded\"", 10000);
  return true;
}

// An exact seek to the frame, until mpv has restarted there.
bool SeekMpvTo(tavrel::bench::MpvSocket& mpv, int frame) {
  char seek[160];
  std::snprintf(seek, sizeof(seek), "{\"command\":[\"seek\",%.6f,\"absolute\",\"exact\"]}", frame * 1001.0 / 30000.0);
  return mpv.Send(seek) && mpv.WaitFor("\"playback-restart\"");
}

Figures BenchMpv(const std::string& file, const std::filesystem::path& folder, int count, Clock::duration interval) {
  tavrel::bench::MpvSocket mpv;
  if (!StartMpv(mpv, file, (folder / "mpv.sock").string()) || !SeekMpvTo(mpv, kStartFrame)) return {};
  std::vector<double> steps;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    if (!mpv.Send("{\"command\":[\"frame-back-step\"]}") || !mpv.WaitFor("\"playback-restart\"")) break;
    steps.push_back(Ms(Clock::now() - start));
    std::this_thread::sleep_until(start + interval);
  }
  mpv.Send("{\"command\":[\"quit\"]}");
  return Summarise(steps);
}

// Plays from the frame for a while on the refresh tick (about 60 Hz), then pauses; false when playing
// stopped by itself.
bool PlayAndPause(BenchPlayer& player, int64_t fromTicks, double seconds) {
  if (!SeekAndDraw(player, fromTicks)) return false;
  player.Run(1.0);
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < until) {
    if (player.CurrentPlayState() != Tavrel::PlayState::Playing) return false;
    player.tracker->InvokeCallbacks();
    std::this_thread::sleep_for(std::chrono::microseconds(16667));
  }
  return player.Pause() == false && player.CurrentPlayState() == Tavrel::PlayState::Paused;
}

// The first step (forwards or backwards) after each pause; -1 on a failure.
Figures BenchOursFirstSteps(const std::string& file, int direction) {
  std::shared_ptr<BenchPlayer> player = OpenPlayer(file);
  if (!player) return {};
  MoxPtr<CVideoProperties> properties = player->CurrentVideoProperties();
  const CTimeScale scale(properties->GetTimeScale());
  const int64_t frameDuration = properties->GetFrameDuration();
  std::vector<double> steps;
  for (int from : kPlayFrom) {
    if (!PlayAndPause(*player, scale.ToTicks(from * frameDuration), kPlaySeconds)) return {};
    const int64_t shown = player->CurrentFrameTime();
    const auto start = Clock::now();
    player->StepFrames(direction);
    const auto limit = start + std::chrono::seconds(20);
    while (player->CurrentPlayState() == Tavrel::PlayState::Seeking) {
      if (Clock::now() > limit) return {};
      player->tracker->InvokeCallbacks();
      std::this_thread::yield();
    }
    steps.push_back(Ms(Clock::now() - start));
    if (player->CurrentFrameTime() != shown + direction * frameDuration) {
      std::fprintf(stderr, "first step %+d after frame %lld: frame %lld\n", direction,
                   (long long)(shown / frameDuration), (long long)(player->CurrentFrameTime() / frameDuration));
      return {};
    }
  }
  player->Stop(PlayerControllerXp::kStopClosed, Tavrel::PlayState::Paused);
  return Summarise(steps);
}

Figures BenchMpvFirstSteps(const std::string& file, const std::filesystem::path& folder, int direction) {
  tavrel::bench::MpvSocket mpv;
  if (!StartMpv(mpv, file, (folder / "mpv-first.sock").string()) ||
      !mpv.Send("{\"command\":[\"observe_property\",1,\"pause\"]}"))
    return {};
  std::vector<double> steps;
  for (int from : kPlayFrom) {
    if (!SeekMpvTo(mpv, from)) break;
    if (!mpv.Send("{\"command\":[\"set_property\",\"pause\",false]}") ||
        !mpv.WaitFor("\"name\":\"pause\",\"data\":false"))
      break;
    std::this_thread::sleep_for(std::chrono::duration<double>(kPlaySeconds));
    if (!mpv.Send("{\"command\":[\"set_property\",\"pause\",true]}") ||
        !mpv.WaitFor("\"name\":\"pause\",\"data\":true"))
      break;
    if (direction > 0) {
      // A step plays one frame and pauses again, too fast for the pause to be reported: the frame
      // number tells when it is shown.
      const std::string shown = mpv.Get("estimated-frame-number");
      const auto start = Clock::now();
      if (shown.empty() || !mpv.Send("{\"command\":[\"frame-step\"]}")) break;
      std::string now = shown;
      while (now == shown && Clock::now() - start < std::chrono::seconds(20)) now = mpv.Get("estimated-frame-number");
      if (now == shown || now.empty()) break;
      steps.push_back(Ms(Clock::now() - start));
    } else {
      const auto start = Clock::now();
      if (!mpv.Send("{\"command\":[\"frame-back-step\"]}") || !mpv.WaitFor("\"playback-restart\"")) break;
      steps.push_back(Ms(Clock::now() - start));
    }
  }
  mpv.Send("{\"command\":[\"quit\"]}");
  if (steps.size() != std::size(kPlayFrom)) return {};
  return Summarise(steps);
}

// Rounds of steps back, ours and mpv's taking turns (mpv in the first `mpvRounds` only); prints each
// round and the medians; true when the goal is met.
bool RunBackSteps(const char* name, const std::string& file, const std::filesystem::path& folder, int count,
                  Clock::duration interval, int mpvRounds) {
  std::vector<double> oursMean, oursSlowest, oursCache, mpvMean, mpvSlowest;
  for (int round = 0; round < kRounds; ++round) {
    const Figures a = BenchOurs(file, count, interval);
    std::printf("round %d  %s  tavrel mean %8.2f ms slowest %8.2f ms (cache %6.0f MiB)", round + 1, name, a.mean,
                a.slowest, a.cacheMiB);
    std::fflush(stdout);
    oursMean.push_back(a.mean);
    oursSlowest.push_back(a.slowest);
    oursCache.push_back(a.cacheMiB);
    if (round < mpvRounds) {
      const Figures b = BenchMpv(file, folder, count, interval);
      std::printf("   mpv mean %8.2f ms slowest %8.2f ms", b.mean, b.slowest);
      mpvMean.push_back(b.mean);
      mpvSlowest.push_back(b.slowest);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  const Figures ours{Median(oursMean), Median(oursSlowest), Median(oursCache)};
  const Figures theirs{mpvMean.empty() ? -1.0 : Median(mpvMean), mpvSlowest.empty() ? -1.0 : Median(mpvSlowest)};
  const bool met = ours.slowest >= 0 && ours.slowest <= kGoalMs;
  std::printf(
      "%s  tavrel mean %8.2f ms slowest %8.2f ms (cache %6.0f MiB)   mpv (rounds: %d) mean %8.2f ms slowest %8.2f ms   "
      "ratio mean %6.3f slowest %6.3f   (goal: tavrel slowest <= %.0f ms) %s\n",
      name, ours.mean, ours.slowest, ours.cacheMiB, int(mpvMean.size()), theirs.mean, theirs.slowest,
      theirs.mean > 0 ? ours.mean / theirs.mean : -1.0, theirs.slowest > 0 ? ours.slowest / theirs.slowest : -1.0,
      kGoalMs, met ? "met" : "MISSED");
  std::fflush(stdout);
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  // "long": only the 300-step runs; "ours": those without mpv (a quick look while working).
  const std::string only = argc > 1 ? argv[1] : "";
  const bool longOnly = only == "long" || only == "ours";
  const int mpvRounds = only == "ours" ? 0 : kRounds;
  // Playing and pausing ask the application for the frontmost document; no display is needed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!Zell::DApp()) {
    std::fprintf(stderr, "no application\n");
    return 1;
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tavrel-step-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // The files may be kept in a folder of one's own between runs.
  const char* keep = std::getenv("TAVREL_STEP_BENCH_FILES");
  const std::filesystem::path files = keep && *keep ? std::filesystem::path(keep) : folder;
  const std::string file = (files / "longgop.mp4").string();
  const std::string shortGop = (files / "gop25.mp4").string();
  const std::string picture =
      "-f lavfi -i testsrc2=size=1920x1080:rate=30000/1001:duration=60 -c:v libx264 -preset veryfast ";
  int status = 1;
  if (Make(file, picture + "-g 250 -pix_fmt yuv420p") && Make(shortGop, picture + "-g 25 -pix_fmt yuv420p")) {
    bool allMet = true;
    if (!longOnly)
      allMet =
          RunBackSteps("frame-back-step 30, GOP 250     ", file, folder, kSteps, Clock::duration::zero(), mpvRounds);
    // mpv decodes from the key frame at each step back, about a second a step on this file: one round.
    allMet = RunBackSteps("frame-back-step 300 paced, GOP 250", file, folder, kLongSteps, kStepInterval,
                          std::min(mpvRounds, 1)) &&
             allMet;
    allMet =
        RunBackSteps("frame-back-step 300 paced, GOP 25 ", shortGop, folder, kLongSteps, kStepInterval, mpvRounds) &&
        allMet;

    for (int direction : {1, -1}) {
      if (longOnly) break;
      const char* name = direction > 0 ? "first step after a pause, forwards " : "first step after a pause, backwards";
      std::vector<double> firstMean, firstSlowest, peerMean, peerSlowest;
      for (int round = 0; round < kRounds; ++round) {
        const Figures a = BenchOursFirstSteps(file, direction);
        const Figures b = BenchMpvFirstSteps(file, folder, direction);
        std::printf("round %d  %s  tavrel mean %8.2f ms slowest %8.2f ms   mpv mean %8.2f ms slowest %8.2f ms\n",
                    round + 1, name, a.mean, a.slowest, b.mean, b.slowest);
        std::fflush(stdout);
        firstMean.push_back(a.mean);
        firstSlowest.push_back(a.slowest);
        peerMean.push_back(b.mean);
        peerSlowest.push_back(b.slowest);
      }
      const Figures first{Median(firstMean), Median(firstSlowest)};
      const Figures peer{Median(peerMean), Median(peerSlowest)};
      const double goal = direction > 0 ? kForwardGoalMs : peer.slowest;
      const bool firstMet = first.slowest >= 0 && goal >= 0 && first.slowest <= goal;
      std::printf(
          "%s  tavrel mean %8.2f ms slowest %8.2f ms   mpv mean %8.2f ms slowest %8.2f ms   "
          "ratio mean %6.3f slowest %6.3f   (goal: tavrel slowest <= %s%.0f ms) %s\n",
          name, first.mean, first.slowest, peer.mean, peer.slowest, peer.mean > 0 ? first.mean / peer.mean : -1.0,
          peer.slowest > 0 ? first.slowest / peer.slowest : -1.0, direction > 0 ? "" : "mpv's slowest, ", goal,
          firstMet ? "met" : "MISSED");
      allMet = allMet && firstMet;
    }
    status = allMet ? 0 : 1;
  } else {
    std::fprintf(stderr, "the benchmark file could not be made with ffmpeg\n");
  }
  std::filesystem::remove_all(folder);
  if (auto application = Zell::DAppIfCreated()) {
    application->Shutdown();
    application->Run();
  }
  return status;
}
