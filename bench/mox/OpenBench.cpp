// Open benchmark of the media layer: the time from Open to a filled asset model (counts, track
// properties, container metadata) of a 60 s 1080p H.264 + AAC QuickTime file, beside the wall time of
// `mediainfo` and `ffprobe -show_streams` on the same file. Targets: no slower than mediainfo, at most
// 0.3 times ffprobe. Exit status 1 when a target is missed.
//
//   tavrel_mox_open_bench [file.mov]     (without a file one is generated into ./bench-media/)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchTools.h"
#include "mox/reader/CAssetReader2.h"

using namespace Quillmarsh::Mox;
using tavrel::bench::Clock;
using tavrel::bench::Exists;
using tavrel::bench::Median;
using tavrel::bench::TimeCommand;

namespace {

// Everything the asset model reads when a file is loaded.
bool FillModel(CString* path) {
  RObject<CAssetReader2> reader(CAssetReader2::Create(path));
  if (!reader) return false;
  RObject<CString> p(reader->GetPath());
  RObject<CContainerReader> container(reader->GetContainerReader());
  RObject<CDictionary<CString, CByteArray>> metadata(container->GetProperties());
  for (int32_t i = 0; metadata && i < metadata->GetCount(); ++i) {
    RObject<CString> key(metadata->GetKeyAt(i));
    if (key) RObject<CString>(container->GetPropertyValue(key->GetChars()));
  }
  reader->GetEstimatedMaxDuration();
  for (long i = 0; i < reader->GetVideoMediaCount(); ++i) {
    RObject<CVideoIndexer> vi(reader->GetVideoIndexer(i));
    RObject<CVideoProperties> vp(vi->GetProperties());
    CTimeCode tc;
    vi->GetFirstSampleTimeCode(tc);
  }
  for (long i = 0; i < reader->GetAudioMediaCount(); ++i) {
    RObject<CAudioIndexer> ai(reader->GetAudioIndexer(i));
    RObject<CAudioProperties> ap(ai->GetProperties());
  }
  return reader->GetVideoMediaCount() == 1 && reader->GetAudioMediaCount() >= 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file = argc > 1 ? argv[1] : "bench-media/open-1080p-60s.mov";
  if (argc <= 1 && !Exists(file)) {
    std::printf("generating %s ...\n", file.c_str());
    const std::string make =
        "mkdir -p bench-media && ffmpeg -nostdin -hide_banner -loglevel error -y "
        "-f lavfi -i testsrc2=size=1920x1080:rate=25:duration=60 "
        "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=60 "
        "-c:v libx264 -preset ultrafast -crf 30 -pix_fmt yuv420p -c:a aac -ac 2 -f mov " +
        file;
    if (std::system(make.c_str()) != 0) {
      std::fprintf(stderr, "could not generate the benchmark file\n");
      return 2;
    }
  }
  RObject<CString> path(new CString(file.c_str()));
  if (!FillModel(path.get())) {
    std::fprintf(stderr, "cannot open %s\n", file.c_str());
    return 2;
  }
  std::vector<double> ours;
  for (int i = 0; i < 30; ++i) {
    const auto start = Clock::now();
    FillModel(path.get());
    ours.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  const double mox = Median(ours);
  const double mediainfo = TimeCommand("mediainfo '" + file + "' >/dev/null 2>&1", 7);
  const double ffprobe = TimeCommand("ffprobe -v error -show_streams '" + file + "' >/dev/null 2>&1", 7);

  std::printf("open-to-model (median of 30): %8.2f ms\n", mox);
  std::printf("mediainfo     (median of 7):  %8.2f ms\n", mediainfo);
  std::printf("ffprobe -show_streams (7):    %8.2f ms\n", ffprobe);
  bool ok = true;
  if (mediainfo > 0) {
    std::printf("ratio to mediainfo: %.3f (target <= 1)\n", mox / mediainfo);
    ok = ok && mox <= mediainfo;
  }
  if (ffprobe > 0) {
    std::printf("ratio to ffprobe:   %.3f (target <= 0.3)\n", mox / ffprobe);
    ok = ok && mox <= 0.3 * ffprobe;
  }
  std::printf("%s\n", ok ? "targets met" : "TARGETS MISSED");
  return ok ? 0 : 1;
}
