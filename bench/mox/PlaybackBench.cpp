// Export benchmark of the media layer beside the ffmpeg command that does the same work on the same
// file, in one run, both sides whole processes taking turns (ours is this program with a command):
//   transcode  a 60 s 1080p H.264 + AAC file to ProRes 422 HQ with 16-bit PCM in QuickTime, vs
//              `ffmpeg -i f -c:v prores_ks -profile:v 3 -c:a pcm_s16be out.mov`
//                                                                           goal: >= 0.95x ffmpeg's rate
// (Exact seeks, back steps and decoding beside ffmpeg: tavrel_mox_seek_bench.) The media are generated
// with ffmpeg into a temporary folder, removed at the end.
//
//   tavrel_mox_playback_bench                       (the benchmark)
//   tavrel_mox_playback_bench --transcode IN OUT    (one side of a run, then exit)
// Exit status 1 when the goal is missed.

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

#include "BenchTools.h"
#include "mox/reader/CAssetAudioDecompressor.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/reader/CAssetVideoDecompressor.h"
#include "mox/writer/CAssetAudioWriter.h"
#include "mox/writer/CAssetTranscoder.h"
#include "mox/writer/CAssetVideoCompressor.h"
#include "mox/writer/CAssetWriter.h"

using namespace Quillmarsh::Mox;
using namespace tavrel::bench;

namespace {

constexpr int kRuns = 3;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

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
  RObject<CAssetAudioDecompressor> audio(asset->CreateDecompressedAudioReader(0, FourCC("twos"), 48000));
  if (!audio) return false;
  RObject<CAudioProperties> in(audio->GetProperties());
  RObject<CAudioProperties> pcm(new CAudioProperties(in.get()));
  pcm->SetFormat(FourCC("twos"));
  RObject<CAssetAudioWriter> audioWriter(new CAssetAudioWriter(pcm.get()));
  if (writer->AddAudioWriter(audioWriter.get()) != kOK || transcoder->AddAudio(audio.get(), audioWriter.get()) != kOK)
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
  const std::string ours = folder + "/tavrel-prores.mov";
  const std::string theirs = folder + "/ffmpeg-prores.mov";
  std::vector<double> a, b;
  for (int run = 0; run < kRuns; ++run) {
    std::filesystem::remove(ours);
    auto start = Clock::now();
    if (!Run(Quote(Self("tavrel_mox_playback_bench")) + " --transcode " + Quote(file) + " " + Quote(ours)))
      return false;
    a.push_back(frames / Seconds(start));
    start = Clock::now();
    if (!Run("ffmpeg -nostdin -v error -y -i " + Quote(file) + " -c:v prores_ks -profile:v 3 -c:a pcm_s16be " +
             Quote(theirs)))
      return false;
    b.push_back(frames / Seconds(start));
  }
  for (size_t i = 0; i < a.size(); ++i)
    std::printf("  run %zu  tavrel %7.2f fps  ffmpeg %7.2f fps\n", i + 1, a[i], b[i]);
  const double ratio = Median(a) / Median(b);
  Report("transcode", "fps", Median(a), Median(b), ratio, ">= 0.95", ratio >= 0.95);
  return ratio >= 0.95;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--transcode") {
    RObject<CAssetReader2> asset = OpenIndexed(args[1]);
    return asset && Transcode(asset.get(), args[2]) ? 0 : 3;
  }
  char pattern[] = "/tmp/tavrel-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 2;
  const std::string folder = pattern;
  // 60 s of 1080p H.264 at 25 fps with stereo AAC.
  const std::string source = folder + "/transcode-source.mov";
  const bool ok = Make(source,
                       "-f lavfi -i testsrc2=size=1920x1080:rate=25:duration=60 "
                       "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=60 "
                       "-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac 2");
  if (!ok) {
    std::fprintf(stderr, "could not generate the media (is ffmpeg with libx264 installed?)\n");
    std::filesystem::remove_all(folder);
    return 2;
  }
  const bool met = BenchTranscode(source, folder);
  std::filesystem::remove_all(folder);
  return met ? 0 : 1;
}
