// Open benchmark of the media layer, each figure a median of runs that alternate ours and the peer's:
// - cold open: the file's pages are dropped from the page cache before every run. Ours fills the asset
//   model (counts, track properties, container metadata) and then waits for the index, both timed from
//   the open, and counts the bytes read through our file reader; `ffprobe -show_streams` is timed as a
//   whole process. Goal: a 60 s ProRes 422 HQ file is opened and indexed reading under 5 % of it.
// - first frame: a decoded reader's first frame after the open, with its bytes.
// - first-frame time code: `GetFirstSampleTimeCode` of a freshly opened 4K HEVC file and an MPEG-2
//   file with GOP time codes (the code is parsed from the first packet). Goal: under 5 ms in process.
//
//   tavrel_mox_open_bench [folder]     (files are generated into folder, ./bench-media by default)

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchTools.h"
#include "mox/internal/FileReader.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/reader/CAssetVideoDecompressor.h"

using namespace Quillmarsh::Mox;
using namespace tavrel::bench;

namespace {

constexpr int kRuns = 7;

// Drops the file's pages from the page cache (no privileges needed for clean pages).
void DropFromCache(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// Everything the asset model reads when a file is loaded (no time code: that is timed on its own).
bool FillModel(CAssetReader2& reader) {
  RObject<CString> p(reader.GetPath());
  RObject<CContainerReader> container(reader.GetContainerReader());
  if (!container) return false;
  RObject<CDictionary<CString, CByteArray>> metadata(container->GetProperties());
  for (int32_t i = 0; metadata && i < metadata->GetCount(); ++i) {
    RObject<CString> key(metadata->GetKeyAt(i));
    if (key) RObject<CString>(container->GetPropertyValue(key->GetChars()));
  }
  reader.GetEstimatedMaxDuration();
  for (long i = 0; i < reader.GetVideoMediaCount(); ++i) {
    RObject<CVideoIndexer> vi(reader.GetVideoIndexer(i));
    RObject<CVideoProperties> vp(vi->GetProperties());
    vi->GetDuration();
    vi->GetBitRate();
  }
  for (long i = 0; i < reader.GetAudioMediaCount(); ++i) {
    RObject<CAudioIndexer> ai(reader.GetAudioIndexer(i));
    RObject<CAudioProperties> ap(ai->GetProperties());
    ai->GetDuration();
  }
  return reader.GetVideoMediaCount() >= 1;
}

struct OpenRun {
  double model = 0, indexed = 0, firstFrame = 0;
  int64_t indexBytes = 0, frameBytes = 0;
  bool ok = false;
};

OpenRun OpenCold(const std::string& file) {
  OpenRun r;
  DropFromCache(file);
  RObject<CString> path(new CString(file.c_str()));
  const int64_t bytes = Av::FileReader::ProcessBytesRead();
  const auto start = Clock::now();
  RObject<CAssetReader2> reader(CAssetReader2::Create(path.get()));
  if (!reader || !FillModel(*reader)) return r;
  r.model = Ms(start);
  if (reader->WaitForIndexer(600000) != kOK) return r;
  r.indexed = Ms(start);
  r.indexBytes = Av::FileReader::ProcessBytesRead() - bytes;
  const auto frameStart = Clock::now();
  RObject<CAssetVideoDecompressor> video(reader->CreateDecompressedVideoReader(0));
  RObject<CVideoSample> sample;
  if (!video || video->Begin() != kOK || video->ReadSample(*&sample) != kOK) return r;
  r.firstFrame = Ms(frameStart);
  r.frameBytes = Av::FileReader::ProcessBytesRead() - bytes - r.indexBytes;
  r.ok = true;
  return r;
}

// Opens and indexes cold, beside ffprobe; true when the byte goal holds (when one is set).
bool BenchOpen(const char* label, const std::string& file, double maxReadShare) {
  const int64_t size = FileSize(file);
  std::vector<double> model, indexed, frame, probe;
  int64_t indexBytes = 0, frameBytes = 0;
  for (int i = 0; i < kRuns; ++i) {
    const OpenRun r = OpenCold(file);
    if (!r.ok) {
      std::printf("%s: cannot open %s\n", label, file.c_str());
      return false;
    }
    model.push_back(r.model);
    indexed.push_back(r.indexed);
    frame.push_back(r.firstFrame);
    indexBytes = r.indexBytes;
    frameBytes = r.frameBytes;
    DropFromCache(file);
    probe.push_back(TimeCommand("ffprobe -v error -show_streams " + Quote(file) + " >/dev/null 2>&1", 1));
  }
  const double share = size > 0 ? 100.0 * double(indexBytes) / double(size) : 0.0;
  const double ffprobe = Median(probe);
  std::printf("%s (%.1f MB), cold, median of %d:\n", label, double(size) / 1e6, kRuns);
  std::printf("  open to filled model   %8.2f ms   (ffprobe -show_streams %8.2f ms, ratio %.2f)\n", Median(model),
              ffprobe, ffprobe > 0 ? Median(model) / ffprobe : 0.0);
  std::printf("  open to full index     %8.2f ms   %.2f MB read, %.2f %% of the file\n", Median(indexed),
              double(indexBytes) / 1e6, share);
  std::printf("  then the first frame   %8.2f ms   %.2f MB read\n", Median(frame), double(frameBytes) / 1e6);
  if (maxReadShare <= 0) return true;
  const bool met = share < maxReadShare;
  std::printf("  goal: index reads under %.0f %% of the file: %s\n", maxReadShare, met ? "met" : "MISSED");
  return met;
}

// The first sample's time code of a freshly opened file, timed alone (warm cache).
bool BenchTimeCode(const char* label, const std::string& file, double goalMs) {
  RObject<CString> path(new CString(file.c_str()));
  std::vector<double> times;
  std::string text = "none";
  for (int i = 0; i < 15; ++i) {
    RObject<CAssetReader2> reader(CAssetReader2::Create(path.get()));
    RObject<CVideoIndexer> vi(reader ? reader->GetVideoIndexer(0) : nullptr);
    if (!vi) {
      std::printf("%s: cannot open %s\n", label, file.c_str());
      return false;
    }
    CTimeCode tc;
    const auto start = Clock::now();
    const Status st = vi->GetFirstSampleTimeCode(tc);
    times.push_back(Ms(start));
    if (st == kOK) text = tc.ToString(nullptr, ';');
  }
  const double t = Median(times);
  const bool met = t < goalMs;
  std::printf("first-frame time code, %s: %6.3f ms (%s); goal under %.0f ms: %s\n", label, t, text.c_str(), goalMs,
              met ? "met" : "MISSED");
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "bench-media";
  if (!Run("mkdir -p " + Quote(folder))) return 2;
  const std::string h264 = folder + "/open-1080p-60s.mov", prores = folder + "/open-prores-60s.mov",
                    hevc = folder + "/open-hevc-4k.mov", mpeg2 = folder + "/open-mpeg2-timecode.ts";
  const std::string sources =
      "-f lavfi -i testsrc2=size=1920x1080:rate=25:duration=60 -f lavfi -i sine=frequency=440:sample_rate=48000:"
      "duration=60 ";
  bool made = Make(h264, sources + "-c:v libx264 -preset ultrafast -crf 30 -pix_fmt yuv420p -c:a aac -ac 2 -f mov");
  made = made && Make(prores, sources + "-c:v prores_ks -profile:v 3 -c:a pcm_s24le -f mov");
  made = made && Make(hevc,
                      "-f lavfi -i testsrc2=size=3840x2160:rate=25:duration=2 -c:v libx265 -preset ultrafast "
                      "-x265-params log-level=error -pix_fmt yuv420p -f mov");
  made = made && Make(mpeg2,
                      "-f lavfi -i testsrc2=size=1920x1080:rate=25:duration=4 -c:v mpeg2video -q:v 4 "
                      "-timecode 10:00:00:00 -f mpegts");
  if (!made) {
    std::fprintf(stderr, "could not generate the benchmark files\n");
    return 2;
  }
  bool ok = BenchOpen("ProRes 422 HQ 1080p 60 s", prores, 5.0);
  ok = BenchOpen("H.264 1080p 60 s", h264, 0) && ok;
  ok = BenchTimeCode("4K HEVC (none carried)", hevc, 5.0) && ok;
  ok = BenchTimeCode("MPEG-2 GOP header", mpeg2, 5.0) && ok;
  std::printf("%s\n", ok ? "goals met" : "GOALS MISSED");
  return ok ? 0 : 1;
}
