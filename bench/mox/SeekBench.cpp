// Seek, back-step and intra decode benchmarks of the media layer beside ffmpeg, in one run on the same
// files, each side a whole process started the same way (ours is this program with a command) and the
// runs taking turns, ours first then ffmpeg's:
//   seek      open a 60 s 1080p H.264 file (29.97 fps, 250-frame groups of pictures), seek exactly to
//             31.5 s and convert that one frame to BGRA, vs `ffmpeg -ss 31.5 -i f -frames:v 1 -pix_fmt bgra
//             -f null -`                                                  goal: at most 0.5x ffmpeg's time
//   seek4k    the same on a 20 s 2160p HEVC file (25 fps, 250-frame groups), to 15.5 s: 137 frames into
//             the second group                                            goal: at most 0.5x ffmpeg's time
//   backstep  from 31.5 s, 30 steps back as the player makes them (reading backwards, a seek one unit
//             before the frame on screen, one BGRA frame read), one every 40 ms as a held key repeats
//             them, in one process; the slowest step                      goal: at most 40 ms
//   decode    decode the H.264 file to BGRA (playback), vs `ffmpeg -i f -pix_fmt bgra -f null -`
//                                                                         goal: at least 1.3x ffmpeg's speed
//   decode4k  decode the 2160p HEVC file to BGRA, the same way          goal: at least 1.2x ffmpeg's speed
//   prores    decode a 10 s 1080p ProRes 422 HQ file to BGRA, the same way
//                                                                         goal: at least 1.0x ffmpeg's speed
// The media are generated with ffmpeg into a temporary folder, removed at the end (the 2160p file only
// when a 2160p case runs). Each result line ends with the one-minute load average at its end: on a
// loaded machine both sides get a share of the cores, not the cores, and the ratios move towards 1.
// Pin the whole run to the same cores for both sides (taskset -c 2-7 tavrel_mox_seek_bench).
//
//   tavrel_mox_seek_bench [seek|seek4k|backstep|decode|decode4k|prores ...]  (all without arguments)
//   tavrel_mox_seek_bench --seek FILE SECONDS | --decode FILE   (one side of a run, then exit)
// Exit status 1 when a goal is missed.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchTools.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/reader/CAssetVideoDecompressor.h"

using namespace Quillmarsh::Mox;
using namespace tavrel::bench;

namespace {

constexpr double kSeekSeconds = 31.5;
constexpr double kSeek4kSeconds = 15.5;
constexpr int kRuns = 7;
// The 2160p decode takes several seconds a side.
constexpr int kLongRuns = 5;
constexpr int kBackSteps = 30;
// The key repeat of a held step key (25 a second).
constexpr auto kStepInterval = std::chrono::milliseconds(40);

void PrintRuns(const char* side, const std::vector<double>& runs) {
  std::printf("  %-7s", side);
  for (double r : runs) std::printf(" %8.1f", r);
  std::printf("   ms, median %.1f ms\n", Median(runs));
}

// Times the two commands in turns, ours first in each turn; the medians in ms (negative on a failure).
bool Alternate(const std::string& ours, const std::string& theirs, double& oursMs, double& theirsMs, int runs = kRuns) {
  std::vector<double> a, b;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    if (!Run(ours)) return false;
    a.push_back(Ms(start));
    start = Clock::now();
    if (!Run(theirs)) return false;
    b.push_back(Ms(start));
  }
  PrintRuns("tavrel", a);
  PrintRuns("ffmpeg", b);
  oursMs = Median(a);
  theirsMs = Median(b);
  return true;
}

double LoadAverage() {
  double load[1] = {-1};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

bool Report(const char* what, double ours, double theirs, double ratio, const char* goal, bool met) {
  std::printf("%-9s tavrel %9.1f ms  ffmpeg %9.1f ms  ratio %6.3f  (goal %s) %s  load %.2f\n", what, ours, theirs,
              ratio, goal, met ? "met" : "MISSED", LoadAverage());
  std::fflush(stdout);
  return met;
}

RObject<CAssetVideoDecompressor> OpenDecoded(const std::string& file) {
  RObject<CString> path(new CString(file.c_str()));
  RObject<CAssetReader2> asset(CAssetReader2::Create(path.get()));
  if (!asset || asset->WaitForIndexer(120000) != kOK) return {};
  RObject<CAssetVideoDecompressor> reader(asset->CreateDecompressedVideoReader(0));
  if (!reader || reader->SetOutputFormat(FourCC("BGRA")) != kOK || reader->Begin() != kOK) return {};
  return reader;
}

int64_t FrameDuration(CAssetVideoReader* reader, int64_t& scale) {
  RObject<CVideoProperties> props(reader->GetProperties());
  scale = props ? props->GetTimeScale() : 0;
  return props ? props->GetFrameDuration() : 0;
}

// The frame holding t, as the player asks for it; its time, or -1.
int64_t SeekAndRead(CAssetVideoReader* reader, int64_t t) {
  if (reader->Seek(t, false) != kOK) return -1;
  RObject<CVideoSample> sample;
  if (reader->ReadSample(*&sample) != kOK || !sample) return -1;
  return sample->GetTime();
}

// --seek: one exact seek and its frame in BGRA.
int CommandSeek(const std::string& file, double seconds) {
  RObject<CAssetVideoDecompressor> reader = OpenDecoded(file);
  if (!reader) return 2;
  int64_t scale = 0;
  const int64_t fd = FrameDuration(reader.get(), scale);
  if (fd <= 0) return 2;
  const int64_t frame = int64_t(seconds * double(scale) / double(fd));
  return SeekAndRead(reader.get(), int64_t(seconds * double(scale))) == frame * fd ? 0 : 3;
}

// --decode: every frame in BGRA.
int CommandDecode(const std::string& file) {
  RObject<CAssetVideoDecompressor> reader = OpenDecoded(file);
  if (!reader) return 2;
  int frames = 0;
  for (;;) {
    RObject<CVideoSample> s;
    const Status st = reader->ReadSample(*&s);
    if (st == kEndOfData) break;
    if (st != kOK) return 3;
    ++frames;
  }
  return frames > 0 ? 0 : 3;
}

bool BenchSeek(const char* what, const std::string& file, double seconds) {
  char ts[32];
  std::snprintf(ts, sizeof ts, "%.3f", seconds);
  double ours = 0, ffmpeg = 0;
  std::printf("seek to %s s and one BGRA frame, whole processes:\n", ts);
  if (!Alternate(Quote(Self("tavrel_mox_seek_bench")) + " --seek " + Quote(file) + " " + ts,
                 "ffmpeg -nostdin -v error -ss " + std::string(ts) + " -i " + Quote(file) +
                     " -frames:v 1 -pix_fmt bgra -f null -",
                 ours, ffmpeg))
    return Report(what, -1, -1, -1, "<= 0.5", false);
  const double ratio = ours / ffmpeg;
  return Report(what, ours, ffmpeg, ratio, "<= 0.5", ratio <= 0.5);
}

bool BenchBackStep(const std::string& file) {
  RObject<CAssetVideoDecompressor> reader = OpenDecoded(file);
  if (!reader) return Report("backstep", -1, -1, -1, "slowest <= 40 ms", false);
  int64_t scale = 0;
  const int64_t fd = FrameDuration(reader.get(), scale);
  reader->SetDirection(-1);
  int64_t shown = SeekAndRead(reader.get(), int64_t(kSeekSeconds * double(scale)));
  std::vector<double> steps;
  auto tick = Clock::now();
  for (int i = 0; i < kBackSteps && shown > 0; ++i) {
    tick += kStepInterval;
    std::this_thread::sleep_until(tick);
    const auto start = Clock::now();
    const int64_t t = SeekAndRead(reader.get(), shown - 1);
    steps.push_back(Ms(start));
    if (t != shown - fd) {
      std::fprintf(stderr, "step %d landed on %lld after %lld\n", i, (long long)t, (long long)shown);
      return Report("backstep", -1, -1, -1, "slowest <= 40 ms", false);
    }
    shown = t;
  }
  double mean = 0;
  for (double s : steps) mean += s / double(steps.size());
  const double slowest = steps.empty() ? -1.0 : *std::max_element(steps.begin(), steps.end());
  std::printf("%d back steps from %.1f s, in process:\n ", kBackSteps, kSeekSeconds);
  for (double s : steps) std::printf(" %.1f", s);
  std::printf("  ms\n");
  const bool met = slowest >= 0 && slowest <= 40.0;
  std::printf("%-9s tavrel mean %6.1f ms  slowest %6.1f ms  (goal slowest <= 40 ms) %s  load %.2f\n", "backstep", mean,
              slowest, met ? "met" : "MISSED", LoadAverage());
  std::fflush(stdout);
  return met;
}

// Every frame of the file in BGRA; speed is the inverse of the time for the same frames.
bool BenchDecode(const char* what, const std::string& file, double goal, int runs = kRuns) {
  double ours = 0, ffmpeg = 0;
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, ">= %.1f speed", goal);
  std::printf("%s decode to BGRA, whole processes:\n", what);
  if (!Alternate(Quote(Self("tavrel_mox_seek_bench")) + " --decode " + Quote(file),
                 "ffmpeg -nostdin -v error -i " + Quote(file) + " -pix_fmt bgra -f null -", ours, ffmpeg, runs))
    return Report(what, -1, -1, -1, wanted, false);
  const double ratio = ffmpeg / ours;
  return Report(what, ours, ffmpeg, ratio, wanted, ratio >= goal);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--seek") return CommandSeek(args[1], std::atof(args[2].c_str()));
  if (args.size() == 2 && args[0] == "--decode") return CommandDecode(args[1]);
  if (args.empty()) args = {"seek", "seek4k", "backstep", "decode", "decode4k", "prores"};
  const bool uhd = std::find(args.begin(), args.end(), "seek4k") != args.end() ||
                   std::find(args.begin(), args.end(), "decode4k") != args.end();
  char pattern[] = "/tmp/tavrel-seek-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 2;
  const std::string folder = pattern;
  const std::string h264 = folder + "/gop250.mp4";
  const std::string prores = folder + "/prores-hq.mov";
  const std::string hevc = folder + "/hevc-2160p.mp4";
  const bool ok = Make(h264,
                       "-f lavfi -i testsrc2=size=1920x1080:rate=30000/1001:duration=60 "
                       "-c:v libx264 -preset veryfast -g 250 -keyint_min 250 -sc_threshold 0 -pix_fmt yuv420p") &&
                  Make(prores,
                       "-f lavfi -i testsrc2=size=1920x1080:rate=25:duration=10 "
                       "-c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le") &&
                  (!uhd || Make(hevc,
                                "-f lavfi -i testsrc2=size=3840x2160:rate=25:duration=20 "
                                "-c:v libx265 -preset ultrafast -x265-params "
                                "keyint=250:min-keyint=250:scenecut=0:log-level=error -pix_fmt yuv420p"));
  if (!ok) {
    std::fprintf(stderr, "could not generate the media (is ffmpeg with libx264 and libx265 installed?)\n");
    std::filesystem::remove_all(folder);
    return 2;
  }
  bool met = true;
  for (const std::string& w : args) {
    bool r = false;
    if (w == "seek")
      r = BenchSeek("seek", h264, kSeekSeconds);
    else if (w == "seek4k")
      r = BenchSeek("seek4k", hevc, kSeek4kSeconds);
    else if (w == "backstep")
      r = BenchBackStep(h264);
    else if (w == "decode")
      r = BenchDecode("decode", h264, 1.3);
    else if (w == "decode4k")
      r = BenchDecode("decode4k", hevc, 1.2, kLongRuns);
    else if (w == "prores")
      r = BenchDecode("prores", prores, 1.0);
    else
      std::fprintf(stderr, "unknown benchmark %s\n", w.c_str());
    met = met && r;
  }
  std::filesystem::remove_all(folder);
  return met ? 0 : 1;
}
