// Playback and export benchmarks of the media layer, each beside the ffmpeg command that does the same
// work on the same file, in one run:
//   seek       exact seek into the middle of a 250-frame group of pictures of 1080p H.264 and one frame
//              read, vs `ffmpeg -ss T -i f -frames:v 1 -f null -`            goal: <= 0.5x ffmpeg's time
//   decode     decoding for playback (decode, convert to BGRA at display size, frame threads), vs
//              `ffmpeg -i f -pix_fmt bgra -f null -`                        goal: >= ffmpeg's frame rate
//   transcode  ProRes 422 HQ export of 1080p, vs `ffmpeg -i f -c:v prores_ks -profile:v 3 out.mov`
//                                                                           goal: >= 0.95x ffmpeg's rate
// The media are generated with ffmpeg into a temporary folder, removed at the end.
//
//   tavrel_mox_playback_bench [seek|decode|transcode ...]     (all three without arguments)
// Exit status 1 when a goal is missed.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "mox/reader/CAssetReader2.h"
#include "mox/reader/CAssetVideoDecompressor.h"
#include "mox/writer/CAssetTranscoder.h"
#include "mox/writer/CAssetVideoCompressor.h"
#include "mox/writer/CAssetWriter.h"

using namespace Quillmarsh::Mox;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFps = 25;
constexpr int kGop = 250;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1.0 : v[v.size() / 2];
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

double TimeCommand(const std::string& command, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    if (!Run(command)) return -1.0;
    times.push_back(Seconds(start));
  }
  return Median(times);
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

RObject<CAssetReader2> OpenIndexed(const std::string& file) {
  RObject<CString> path(new CString(file.c_str()));
  RObject<CAssetReader2> asset(CAssetReader2::Create(path.get()));
  if (asset && asset->WaitForIndexer(120000) != kOK) asset.SafeRelease();
  return asset;
}

void Report(const char* what, const char* unit, double ours, double theirs, double ratio, const char* goal, bool met) {
  std::printf("%-10s tavrel %10.4f %-4s  ffmpeg %10.4f %-4s  ratio %6.3f  (goal %s) %s\n", what, ours, unit, theirs,
              unit, ratio, goal, met ? "met" : "MISSED");
  std::fflush(stdout);
}

// A target in the middle of the second group of pictures: 125 frames past its key frame.
bool BenchSeek(const std::string& file) {
  const int targetFrame = kGop + kGop / 2;
  const double t = double(targetFrame) / kFps;
  RObject<CAssetReader2> asset = OpenIndexed(file);
  if (!asset) return false;
  RObject<CVideoIndexer> indexer(asset->GetVideoIndexer(0));
  RObject<CVideoProperties> props(indexer->GetProperties());
  const int64_t target = int64_t(targetFrame) * props->GetFrameDuration();
  std::vector<double> cold, warm;
  for (int run = 0; run < 7; ++run) {
    // Cold: a new reader (its own demuxer and decoder), as the player makes one when it loads media.
    const auto start = Clock::now();
    RObject<CAssetVideoDecompressor> reader(asset->CreateDecompressedVideoReader(0));
    if (!reader || reader->SetOutputFormat(FourCC("BGRA")) != kOK || reader->Begin() != kOK) return false;
    if (reader->Seek(target, false) != kOK) return false;
    RObject<CVideoSample> sample;
    if (reader->ReadSample(*&sample) != kOK || !sample || sample->GetTime() != target) {
      std::fprintf(stderr, "seek landed on %lld, not %lld\n", sample ? (long long)sample->GetTime() : -1LL,
                   (long long)target);
      return false;
    }
    cold.push_back(Seconds(start));
    // Warm: the same reader seeks away and back (the player's scrubbing).
    reader->Seek(0, false);
    RObject<CVideoSample> first;
    reader->ReadSample(*&first);
    const auto again = Clock::now();
    if (reader->Seek(target, false) != kOK) return false;
    RObject<CVideoSample> back;
    if (reader->ReadSample(*&back) != kOK) return false;
    warm.push_back(Seconds(again));
  }
  char ts[32];
  std::snprintf(ts, sizeof ts, "%.3f", t);
  const double ffmpeg = TimeCommand(
      "ffmpeg -nostdin -v error -ss " + std::string(ts) + " -i " + Quote(file) + " -frames:v 1 -f null -", 7);
  const double ours = Median(cold);
  std::printf("seek       (warm reader: %.4f s)\n", Median(warm));
  const double ratio = ours / ffmpeg;
  Report("seek", "s", ours, ffmpeg, ratio, "<= 0.5", ratio <= 0.5);
  return ratio <= 0.5;
}

bool BenchDecode(const std::string& file) {
  RObject<CAssetReader2> asset = OpenIndexed(file);
  if (!asset) return false;
  std::vector<double> rates;
  for (int run = 0; run < 3; ++run) {
    const auto start = Clock::now();
    RObject<CAssetVideoDecompressor> reader(asset->CreateDecompressedVideoReader(0));
    if (!reader || reader->SetOutputFormat(FourCC("BGRA")) != kOK || reader->Begin() != kOK) return false;
    int frames = 0;
    for (;;) {
      RObject<CVideoSample> s;
      const Status st = reader->ReadSample(*&s);
      if (st == kEndOfData) break;
      if (st != kOK) return false;
      ++frames;
    }
    rates.push_back(frames / Seconds(start));
  }
  RObject<CVideoIndexer> indexer(asset->GetVideoIndexer(0));
  const double frames = double(indexer->GetIndexedSampleCount());
  const double seconds = TimeCommand("ffmpeg -nostdin -v error -i " + Quote(file) + " -pix_fmt bgra -f null -", 3);
  const double ffmpeg = frames / seconds;
  const double ours = Median(rates);
  const double ratio = ours / ffmpeg;
  Report("decode", "fps", ours, ffmpeg, ratio, ">= 1.0", ratio >= 1.0);
  return ratio >= 1.0;
}

struct Done {
  std::mutex mutex;
  std::condition_variable changed;
  uint32_t state = 0;
  static int Callback(void* ctx, uint32_t state, int64_t) {
    auto* d = static_cast<Done*>(ctx);
    std::lock_guard lock(d->mutex);
    d->state = state;
    d->changed.notify_all();
    return 0;
  }
};

bool Transcode(CAssetReader2* asset, const std::string& out) {
  RObject<CAssetWriter> writer(new CAssetWriter());
  RObject<CAssetTranscoder> transcoder(new CAssetTranscoder());
  RObject<CString> path(new CString(out.c_str()));
  if (writer->Create(FourCC("mov "), path.get()) != kOK) return false;
  RObject<CAssetVideoDecompressor> reader(asset->CreateDecompressedVideoReader(0));
  RObject<CVideoIndexer> indexer(asset->GetVideoIndexer(0));
  RObject<CVideoProperties> props(indexer->GetProperties());
  RObject<CVideoProperties> target(new CVideoProperties(props.get()));
  target->SetFormat(FourCC("apch"));
  RObject<CAssetVideoCompressor> compressor(new CAssetVideoCompressor(target.get(), CAssetVideoCompressor::kProRes));
  if (!reader || writer->AddVideoWriter(compressor.get()) != kOK ||
      transcoder->AddVideo(reader.get(), compressor.get()) != kOK)
    return false;
  transcoder->SetTimeScale(props->GetTimeScale());
  Done done;
  transcoder->SetProgressCallback(&Done::Callback, &done);
  if (writer->Begin() != kOK || transcoder->Begin() != kOK) return false;
  {
    std::unique_lock lock(done.mutex);
    done.changed.wait(lock,
                      [&] { return done.state == CAssetTranscoder::kDone || done.state == CAssetTranscoder::kFailed; });
  }
  transcoder->End();
  return done.state == CAssetTranscoder::kDone && writer->End() == kOK;
}

bool BenchTranscode(const std::string& file, const std::string& folder) {
  RObject<CAssetReader2> asset = OpenIndexed(file);
  if (!asset) return false;
  RObject<CVideoIndexer> indexer(asset->GetVideoIndexer(0));
  const double frames = double(indexer->GetIndexedSampleCount());
  const std::string out = folder + "/tavrel-prores.mov";
  std::vector<double> rates;
  for (int run = 0; run < 3; ++run) {
    std::filesystem::remove(out);
    const auto start = Clock::now();
    if (!Transcode(asset.get(), out)) return false;
    rates.push_back(frames / Seconds(start));
  }
  const double seconds = TimeCommand("ffmpeg -nostdin -v error -y -i " + Quote(file) +
                                         " -c:v prores_ks -profile:v 3 -an " + Quote(folder + "/ffmpeg-prores.mov"),
                                     3);
  const double ffmpeg = frames / seconds;
  const double ours = Median(rates);
  const double ratio = ours / ffmpeg;
  Report("transcode", "fps", ours, ffmpeg, ratio, ">= 0.95", ratio >= 0.95);
  return ratio >= 0.95;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> which(argv + 1, argv + argc);
  if (which.empty()) which = {"seek", "decode", "transcode"};
  char pattern[] = "/tmp/tavrel-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 2;
  const std::string folder = pattern;
  // 1080p H.264, 20 s at 25 fps in two groups of 250 pictures with B-frames; ProRes source of 2 s.
  const std::string h264 = folder + "/gop250.mov";
  const std::string source = folder + "/transcode-source.mov";
  std::printf("generating media in %s\n", folder.c_str());
  std::fflush(stdout);
  bool ok =
      Run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=20 "
          "-c:v libx264 -preset veryfast -g 250 -keyint_min 250 -sc_threshold 0 -bf 2 -pix_fmt yuv420p " +
          Quote(h264));
  ok = ok && Run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=2 "
                 "-c:v libx264 -preset veryfast -pix_fmt yuv420p " +
                 Quote(source));
  if (!ok) {
    std::fprintf(stderr, "could not generate the media (is ffmpeg with libx264 installed?)\n");
    std::filesystem::remove_all(folder);
    return 2;
  }
  bool met = true;
  for (const std::string& w : which) {
    bool r = false;
    if (w == "seek")
      r = BenchSeek(h264);
    else if (w == "decode")
      r = BenchDecode(h264);
    else if (w == "transcode")
      r = BenchTranscode(source, folder);
    else
      std::fprintf(stderr, "unknown benchmark %s\n", w.c_str());
    met = met && r;
  }
  std::filesystem::remove_all(folder);
  return met ? 0 : 1;
}
