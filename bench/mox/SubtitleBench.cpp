// Subtitle converter benchmark: the scan that builds the CC1 timeline of a 60 s 1080p H.264 file
// captioned on every frame, beside `ffmpeg -f lavfi -i "movie=F[out0+subcc]" -map 0:1 -c:s ass -f null -`
// (which decodes the video to get at the captions; the null muxer needs a named subtitle encoder), and the scan of a
// two-hour DVD subtitle track; then the time to render one caption and one DVD subtitle at 640 x 360. Target: the
// caption scan takes at most 0.1 times the ffmpeg command. Exit status 1 when it is missed.
//
//   tavrel_subtitle_bench      (its files are generated into ./bench-media/ on the first run)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchTools.h"
#include "mox/graphics/CGraphicsSurfaceDataReference.h"
#include "mox/props/CodeBookProperty.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/subtitle/CAssetSubtitleConverter.h"

using namespace Quillmarsh::Mox;
using namespace tavrel::bench;

namespace {

// A file of the fixture maker: its kind, the path and the kind's arguments.
bool MakeFixture(const std::string& file, const std::string& kind, const std::string& arguments) {
  return MakeWith(file, "mkdir -p bench-media && " + Quote(TAVREL_SUBTITLE_FIXTURE_MAKER) + " " + kind + " " +
                            Quote(file) + " " + arguments);
}

RObject<CAssetReader2> Open(const std::string& file) {
  RObject<CString> path(new CString(file.c_str()));
  return RObject<CAssetReader2>(CAssetReader2::Create(path.get()));
}

// A converter set up as the player does it and scanned to the end; null on failure.
RObject<CAssetSubtitleConverter> Scanned(CAssetSubtitleConverter* made, int32_t channel) {
  RObject<CAssetSubtitleConverter> c(made);
  if (!c) return c;
  const int32_t width = 640, height = 360;
  const uint8_t xds = 0;
  c->SetProperty(CodeBookProperty::SubtitleBitmapWidth, sizeof width, &width);
  c->SetProperty(CodeBookProperty::SubtitleBitmapHeight, sizeof height, &height);
  c->SetProperty(CodeBookProperty::SubtitleCaptionChannel, sizeof channel, &channel);
  c->SetProperty(CodeBookProperty::SubtitleCaptionXDS, 1, &xds);
  if (c->Begin() != kOK || c->WaitForScan(600000) != kOK) return {};
  return c;
}

// Median scan time of runs fresh converters (ms); the last converter is kept in out.
double TimeScan(CAssetReader2& reader, bool captions, int32_t channel, int runs,
                RObject<CAssetSubtitleConverter>& out) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    out = Scanned(captions ? reader.CreateCaptionConverter(0) : reader.CreateSubtitleConverter(0), channel);
    if (!out) return -1.0;
    times.push_back(Ms(start));
  }
  return Median(times);
}

// Median time of one Render of the sample at a time (seconds), over runs renders; -1 without one.
double TimeRender(CAssetSubtitleConverter& c, double seconds, int runs) {
  CSubtitleSample* raw = nullptr;
  if (c.SeekToTime(int64_t(seconds * double(c.GetTimeScale()))) != kOK || c.ReadSample(raw) != kOK) return -1.0;
  RObject<CSubtitleSample> sample(raw);
  RObject<CMediaSampleDataReference> data(sample->GetDataReference());
  if (!data || !data->IsType(CSubtitleGraphicsDataReference::kType)) return -1.0;
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    CMediaSampleDataReference* rendered = nullptr;
    if (c.Render(static_cast<CSubtitleGraphicsDataReference*>(data.get()), rendered) != kOK) return -1.0;
    RObject<CMediaSampleDataReference> keep(rendered);
    times.push_back(Ms(start));
  }
  return Median(times);
}

}  // namespace

int main() {
  const std::string captions = "bench-media/captions-1080p-60s.mp4";
  const std::string dvd = "bench-media/dvdsub-2h.mkv";
  if (!MakeFixture(captions, "captions", "h264 60 1920 1080") || !MakeFixture(dvd, "dvdsub", "2000")) {
    std::fprintf(stderr, "could not generate the benchmark files\n");
    return 2;
  }
  RObject<CAssetReader2> captioned = Open(captions), dvdFile = Open(dvd);
  if (!captioned || !dvdFile) {
    std::fprintf(stderr, "cannot open the benchmark files\n");
    return 2;
  }
  RObject<CAssetSubtitleConverter> cc1, dvdConverter;
  const double scan = TimeScan(*captioned, true, 0, 5, cc1);
  const double dvdScan = TimeScan(*dvdFile, false, 0, 3, dvdConverter);
  if (scan < 0 || dvdScan < 0) {
    std::fprintf(stderr, "a scan failed\n");
    return 2;
  }
  const double ffmpeg = TimeCommand("ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i 'movie=" + captions +
                                        "[out0+subcc]' -map 0:1 -c:s ass -f null -",
                                    3);
  const double renderCaption = TimeRender(*cc1, 1.5, 200);
  const double renderDvd = TimeRender(*dvdConverter, 1000 * 3.6 + 1.5, 200);

  std::printf("CC1 scan, 60 s 1080p H.264 (median of 5): %9.2f ms\n", scan);
  std::printf("ffmpeg movie=...[out0+subcc] (median of 3): %7.2f ms\n", ffmpeg);
  std::printf("DVD subtitle scan, 2,000 events (median of 3): %6.2f ms, %zu bytes kept\n", dvdScan,
              dvdConverter->GetScannedBytes());
  std::printf("render a caption at 640x360 (median of 200): %8.3f ms\n", renderCaption);
  std::printf("render a DVD subtitle at 640x360 (median of 200): %3.3f ms\n", renderDvd);
  bool ok = renderCaption >= 0 && renderDvd >= 0;
  if (ffmpeg > 0) {
    std::printf("ratio to ffmpeg: %.4f (target <= 0.1)\n", scan / ffmpeg);
    ok = ok && scan <= 0.1 * ffmpeg;
  } else {
    ok = false;
  }
  std::printf("%s\n", ok ? "targets met" : "TARGETS MISSED");
  return ok ? 0 : 1;
}
