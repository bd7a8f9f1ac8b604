#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <string>
#include <vector>

#include "MoxFixtures.h"
#include "mox/graphics/CGraphicsSurfaceDataReference.h"
#include "mox/props/CodeBookProperty.h"
#include "mox/subtitle/CAssetSubtitleConverter.h"
#include "mox/subtitle/SubtitleDrawing.h"

using namespace Quillmarsh::Mox;
using tavrel::test::FixturePath;
using tavrel::test::OpenFixture;

using tavrel::test::WriteFile;

namespace {

constexpr int64_t kScanTimeoutMs = 60000;

RObject<CAssetReader2> Open(const std::string& path) {
  RObject<CString> s(new CString(path.c_str()));
  return RObject<CAssetReader2>(CAssetReader2::Create(s.get()));
}

Status SetInt(CAssetSubtitleConverter& c, const char* key, int32_t value) {
  return c.SetProperty(key, sizeof value, &value);
}

// A converter set up the way the player does it, scanned to the end.
RObject<CAssetSubtitleConverter> Begun(CAssetSubtitleConverter* made, int32_t channel = 0) {
  RObject<CAssetSubtitleConverter> c(made);
  if (!c) return c;
  EXPECT_EQ(SetInt(*c, CodeBookProperty::SubtitleBitmapWidth, 640), kOK);
  EXPECT_EQ(SetInt(*c, CodeBookProperty::SubtitleBitmapHeight, 360), kOK);
  EXPECT_EQ(SetInt(*c, CodeBookProperty::SubtitleCaptionChannel, channel), kOK);
  const uint8_t xds = 0;
  EXPECT_EQ(c->SetProperty(CodeBookProperty::SubtitleCaptionXDS, 1, &xds), kOK);
  EXPECT_EQ(c->Begin(), kOK);
  EXPECT_EQ(c->WaitForScan(kScanTimeoutMs), kOK);
  return c;
}

RObject<CSubtitleSample> SampleAt(CAssetSubtitleConverter& c, double seconds) {
  EXPECT_EQ(c.SeekToTime(int64_t(seconds * double(c.GetTimeScale()) + 0.5)), kOK);
  CSubtitleSample* sample = nullptr;
  EXPECT_EQ(c.ReadSample(sample), kOK);
  return RObject<CSubtitleSample>(sample);
}

// The text the sample shows: its events' Text fields without override blocks, joined by "|".
std::string TextOf(const CSubtitleSample* sample) {
  if (!sample) return "<none>";
  RObject<CMediaSampleDataReference> data(sample->GetDataReference());
  if (!data) return "";
  if (!data->IsType(CSubtitleGraphicsDataReference::kType)) return "<not sgdr>";
  std::string all;
  for (const auto& e : static_cast<CSubtitleGraphicsDataReference*>(data.get())->GetEvents()) {
    size_t field = 0;
    for (int commas = 0; commas < 8 && field != std::string::npos; ++commas) field = e.line.find(',', field) + 1;
    std::string text = e.line.substr(field);
    for (size_t open; (open = text.find('{')) != std::string::npos;) text.erase(open, text.find('}', open) - open + 1);
    if (!all.empty()) all += "|";
    all += text;
  }
  return all;
}

std::string TextAt(CAssetSubtitleConverter& c, double seconds) { return TextOf(SampleAt(c, seconds).get()); }

// Pixels with any coverage in rows [y0, y1) of a BGRA surface.
int InkRows(CGraphicsSurface& s, int y0, int y1) {
  int ink = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < s.width; ++x) ink += s.data[size_t(y) * size_t(s.stride) + size_t(x) * 4 + 3] != 0;
  return ink;
}

}  // namespace

TEST(CAssetSubtitleConverter, MovTextSampleCoversItsCueAndGapsBetween) {
  RObject<CAssetReader2> reader = OpenFixture("quicktime.mov");
  ASSERT_TRUE(reader);
  RObject<CAssetSubtitleConverter> c = Begun(reader->CreateSubtitleConverter(0));
  ASSERT_TRUE(c);
  const long long scale = c->GetTimeScale();
  ASSERT_GT(scale, 0);

  // "Hello" from 0.2 s to 1 s, "World" from 1.2 s to 1.8 s.
  RObject<CSubtitleSample> hello = SampleAt(*c, 0.5);
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->GetCompositionTime(), scale / 5);
  EXPECT_EQ(hello->GetDuration(), int32_t(scale * 4 / 5));
  EXPECT_EQ(TextOf(hello.get()), "Hello");

  RObject<CSubtitleSample> gap = SampleAt(*c, 0.1);
  ASSERT_TRUE(gap);
  EXPECT_EQ(gap->GetCompositionTime(), 0);
  EXPECT_EQ(gap->GetDuration(), int32_t(scale / 5));
  EXPECT_FALSE(gap->HasDataReference());
  EXPECT_EQ(TextAt(*c, 1.1), "");
  EXPECT_EQ(TextAt(*c, 1.5), "World");

  // Past the track: gaps still, never an empty answer.
  RObject<CSubtitleSample> after = SampleAt(*c, 100);
  ASSERT_TRUE(after);
  EXPECT_FALSE(after->HasDataReference());
  EXPECT_LE(after->GetCompositionTime(), 100 * scale);
  EXPECT_GT(after->GetCompositionTime() + after->GetDuration(), 100 * scale);
}

// Matroska keeps a packet per event only: a track whose one event starts late still lasts from its
// start to the end of that event (the player shows its subtitles up to the track's end), and the event
// comes at its own time.
TEST(CAssetSubtitleConverter, ALateFirstEventInMatroskaLastsFromTheTracksStart) {
  RObject<CAssetReader2> reader = OpenFixture("subtitles-late.mkv");
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->WaitForIndexer(20000), kOK);
  RObject<CSubtitleIndexer> indexer(reader->GetSubtitleIndexer(0));
  ASSERT_TRUE(indexer);
  RObject<CSubtitleProperties> props(indexer->GetProperties());
  ASSERT_EQ(props->GetTimeScale(), 1000);
  // "Late" from 1.2 s to 1.8 s.
  EXPECT_EQ(indexer->GetDuration(), 1800);
  EXPECT_EQ(props->GetDuration(), 1800);
  RObject<CAssetSubtitleConverter> c = Begun(reader->CreateSubtitleConverter(0));
  ASSERT_TRUE(c);
  EXPECT_EQ(TextAt(*c, 1.1), "");
  RObject<CSubtitleSample> late = SampleAt(*c, 1.5);
  ASSERT_TRUE(late);
  EXPECT_EQ(late->GetCompositionTime(), 1200);
  EXPECT_EQ(TextOf(late.get()), "Late");
}

TEST(CAssetSubtitleConverter, RendersTextInTheLowerThirdAtTheBitmapSize) {
  RObject<CAssetReader2> reader = OpenFixture("quicktime.mov");
  ASSERT_TRUE(reader);
  RObject<CAssetSubtitleConverter> c = Begun(reader->CreateSubtitleConverter(0));
  ASSERT_TRUE(c);
  RObject<CSubtitleSample> hello = SampleAt(*c, 0.5);
  ASSERT_TRUE(hello);
  RObject<CMediaSampleDataReference> data(hello->GetDataReference());
  ASSERT_TRUE(data && data->IsType(CSubtitleGraphicsDataReference::kType));
  CMediaSampleDataReference* out = nullptr;
  ASSERT_EQ(c->Render(static_cast<CSubtitleGraphicsDataReference*>(data.get()), out), kOK);
  RObject<CMediaSampleDataReference> rendered(out);
  ASSERT_TRUE(rendered && rendered->IsType(CGraphicsSurfaceDataReference::kType));
  RObject<CGraphicsSurface> surface(static_cast<CGraphicsSurfaceDataReference*>(rendered.get())->GetSurface());
  ASSERT_EQ(surface->Lock(), kOK);
  EXPECT_EQ(surface->width, 640);
  EXPECT_EQ(surface->height, 360);
  EXPECT_EQ(surface->format, FourCC("BGRA"));
  EXPECT_GT(InkRows(*surface, 240, 360), 50);
  EXPECT_EQ(InkRows(*surface, 0, 120), 0);
  surface->Unlock();
}

TEST(CAssetSubtitleConverter, TakesTheFourSettingsAtTheirSizesOnly) {
  RObject<CAssetReader2> reader = OpenFixture("quicktime.mov");
  ASSERT_TRUE(reader);
  RObject<CAssetSubtitleConverter> c(reader->CreateSubtitleConverter(0));
  ASSERT_TRUE(c);
  const int16_t narrow = 640;
  EXPECT_EQ(c->SetProperty(CodeBookProperty::SubtitleBitmapWidth, 2, &narrow), kErrInvalidArg);
  const int32_t wide = 1280;
  EXPECT_EQ(c->SetProperty(CodeBookProperty::SubtitleCaptionXDS, 4, &wide), kErrInvalidArg);
  EXPECT_EQ(SetInt(*c, CodeBookProperty::SubtitleBitmapHeight, 0), kErrInvalidArg);
  EXPECT_EQ(SetInt(*c, CodeBookProperty::SubtitleCaptionChannel, 4), kErrInvalidArg);
  EXPECT_EQ(SetInt(*c, "SubtitleSomethingElse", 1), kErrUnsupported);
  // The defaults stand until set.
  int32_t value = 0;
  ASSERT_EQ(c->GetProperty(CodeBookProperty::SubtitleBitmapWidth, 4, &value), kOK);
  EXPECT_EQ(value, 640);
  ASSERT_EQ(c->GetProperty(CodeBookProperty::SubtitleBitmapHeight, 4, &value), kOK);
  EXPECT_EQ(value, 360);
  EXPECT_EQ(SetInt(*c, CodeBookProperty::SubtitleCaptionChannel, 11), kOK);
  ASSERT_EQ(c->GetProperty(CodeBookProperty::SubtitleCaptionChannel, 4, &value), kOK);
  EXPECT_EQ(value, 11);
  // Before Begin there is nothing to read; after it, settings are fixed.
  CSubtitleSample* sample = nullptr;
  EXPECT_EQ(c->ReadSample(sample), kErrNotInitialized);
  ASSERT_EQ(c->Begin(), kOK);
  EXPECT_EQ(SetInt(*c, CodeBookProperty::SubtitleBitmapWidth, 320), kErrWrongState);
}

TEST(CAssetSubtitleConverter, SecondaryTextFilesGiveTheirCueAtItsTime) {
  const struct {
    const char* name;
    const char* text;
  } files[] = {
      {"conv-hello.srt", "1\n00:00:01,000 --> 00:00:02,000\nHello\n"},
      {"conv-hello.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\nHello\n"},
      {"conv-hello.txt", "{1}{1}25\n{25}{50}Hello\n{75}{80}Bye\n"},
      {"conv-hello.scc",
       "Scenario_V1.0\n\n00:00:00:20\t9420 9420 94ae 94ae c8e5 ecec ef80\n\n00:00:01:00\t942f 942f\n\n"
       "00:00:02:00\t942c 942c\n\n"},
      {"conv-hello.xml", R"(<tt xmlns="http://www.w3.org/ns/ttml"><body><div>
                              <p begin="1s" end="2s">Hello</p></div></body></tt>)"},
      {"conv-hello-dfxp.xml", R"(<tt xmlns="http://www.w3.org/2006/10/ttaf1"><body>
                                   <p begin="00:00:01.000" end="00:00:02.000">Hello</p></body></tt>)"},
      // ITT: frames at 30 fps, "00:00:01:15" is 1.5 s.
      {"conv-hello.itt", R"(<tt xmlns="http://www.w3.org/ns/ttml" xmlns:ttp="http://www.w3.org/ns/ttml#parameter"
                              ttp:frameRate="30" ttp:timeBase="smpte"><body><div>
                              <p begin="00:00:01:15" end="00:00:02:00">Hello</p></div></body></tt>)"},
  };
  for (const auto& f : files) {
    RObject<CAssetReader2> reader = Open(WriteFile(f.name, f.text));
    ASSERT_TRUE(reader) << f.name;
    ASSERT_EQ(reader->GetSubtitleMediaCount(), 1) << f.name;
    RObject<CAssetSubtitleConverter> c = Begun(reader->CreateSubtitleConverter(0));
    ASSERT_TRUE(c) << f.name;
    EXPECT_EQ(TextAt(*c, 1.5), "Hello") << f.name;
    EXPECT_EQ(TextAt(*c, 0.5), "") << f.name;
    EXPECT_EQ(TextAt(*c, 2.2), "") << f.name;
  }
  RObject<CAssetReader2> dfxp = Open(::testing::TempDir() + "conv-hello-dfxp.xml");
  ASSERT_TRUE(dfxp);
  RObject<CSubtitleIndexer> indexer(dfxp->GetSubtitleIndexer(0));
  RObject<CSubtitleProperties> props(indexer->GetProperties());
  EXPECT_EQ(props->GetFormat(), FourCC("dfxp"));
  RObject<CAssetReader2> ittFile = Open(::testing::TempDir() + "conv-hello.itt");
  ASSERT_TRUE(ittFile);
  RObject<CAssetSubtitleConverter> itt = Begun(ittFile->CreateSubtitleConverter(0));
  RObject<CSubtitleSample> late = SampleAt(*itt, 1.6);
  ASSERT_TRUE(late);
  EXPECT_EQ(late->GetCompositionTime(), 1500);
}

// TTML and WebVTT inside MP4 are subtitle tracks of their formats, read as the files of those formats
// are: each cue at its time.
TEST(CAssetSubtitleConverter, TimedTextInsideMp4GivesItsCuesAtTheirTimes) {
  for (const auto& [file, format] :
       {std::tuple{"timed-text-ttml.mp4", FourCC("ttml")}, std::tuple{"timed-text-webvtt.mp4", FourCC("vtt ")}}) {
    SCOPED_TRACE(file);
    RObject<CAssetReader2> reader = OpenFixture(file);
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->WaitForIndexer(20000), kOK);
    ASSERT_EQ(reader->GetVideoMediaCount(), 1);
    ASSERT_EQ(reader->GetSubtitleMediaCount(), 1);
    RObject<CSubtitleIndexer> indexer(reader->GetSubtitleIndexer(0));
    RObject<CSubtitleProperties> props(indexer->GetProperties());
    EXPECT_EQ(props->GetFormat(), format);
    RObject<CAssetSubtitleConverter> c = Begun(reader->CreateSubtitleConverter(0));
    ASSERT_TRUE(c);
    // "Hello" from 0.2 s to 1 s, "World" from 1.2 s to 1.8 s.
    EXPECT_EQ(TextAt(*c, 0.1), "");
    EXPECT_EQ(TextAt(*c, 0.5), "Hello");
    EXPECT_EQ(TextAt(*c, 1.1), "");
    EXPECT_EQ(TextAt(*c, 1.5), "World");
    EXPECT_EQ(TextAt(*c, 1.9), "");
  }
}

TEST(CAssetSubtitleConverter, AnUnknownTextFileGivesNoSubtitleMedium) {
  RObject<CAssetReader2> reader = Open(WriteFile("conv-unknown.txt", "just some words\nnothing here\n"));
  EXPECT_TRUE(!reader || reader->GetSubtitleMediaCount() == 0);
  RObject<CAssetReader2> xml = Open(WriteFile("conv-other.xml", "<html><body>Hello</body></html>"));
  EXPECT_TRUE(!xml || xml->GetSubtitleMediaCount() == 0);
}

TEST(CAssetSubtitleConverter, C608TrackIsSubtitleMediaAndTheVideosCaptions) {
  RObject<CAssetReader2> reader = OpenFixture("captions.mov");
  ASSERT_TRUE(reader);
  RObject<CAssetSubtitleConverter> track = Begun(reader->CreateSubtitleConverter(0));
  ASSERT_TRUE(track);
  EXPECT_EQ(TextAt(*track, 0.5), "Hello");
  EXPECT_EQ(TextAt(*track, 1.6), "");
  // The pictures carry no caption data: the video's captions come from the 'c608' track.
  RObject<CAssetSubtitleConverter> captions = Begun(reader->CreateCaptionConverter(0));
  ASSERT_TRUE(captions);
  EXPECT_EQ(TextAt(*captions, 0.5), "Hello");
  EXPECT_EQ(TextAt(*captions, 1.6), "");
  // CC2 of the same track holds nothing; 708 services are not in a 608 track.
  EXPECT_EQ(TextAt(*Begun(reader->CreateCaptionConverter(0), 1), 0.5), "");
  EXPECT_EQ(TextAt(*Begun(reader->CreateCaptionConverter(0), 10), 0.5), "");
}

TEST(CAssetSubtitleConverter, VideoWithoutCaptionsGivesGapsOnly) {
  RObject<CAssetReader2> reader = OpenFixture("prores.mov");
  ASSERT_TRUE(reader);
  RObject<CAssetSubtitleConverter> c = Begun(reader->CreateCaptionConverter(0));
  ASSERT_TRUE(c);
  RObject<CSubtitleSample> gap = SampleAt(*c, 0.5);
  ASSERT_TRUE(gap);
  EXPECT_FALSE(gap->HasDataReference());
  EXPECT_FALSE(RObject<CAssetSubtitleConverter>(reader->CreateCaptionConverter(1)));
  EXPECT_FALSE(RObject<CAssetSubtitleConverter>(reader->CreateSubtitleConverter(0)));
}

TEST(CAssetSubtitleConverter, EndingWhileScanningJoinsTheScan) {
  RObject<CAssetReader2> reader = OpenFixture("quicktime.mov");
  ASSERT_TRUE(reader);
  for (int i = 0; i < 20; ++i) {
    RObject<CAssetSubtitleConverter> c(reader->CreateCaptionConverter(0));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->Begin(), kOK);
    if (i % 2) {
      EXPECT_EQ(c->End(), kOK);  // else the last release ends it
    }
  }
}

// A bitmap event is drawn where its rectangle lies in its track's picture, scaled to the bitmap size,
// in its palette's colours; its transparent entries leave the surface clear.
TEST(CAssetSubtitleConverter, DrawsBitmapRectanglesScaledFromTheirPicture) {
  RObject<CAssetReader2> reader = OpenFixture("quicktime.mov");
  ASSERT_TRUE(reader);
  RObject<CAssetSubtitleConverter> c(reader->CreateSubtitleConverter(0));
  ASSERT_TRUE(c);
  // 72 x 58 at (360, 288) of a 720 x 576 picture: its left half transparent, its right half red.
  std::vector<uint8_t> indices(72 * 58);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = i % 72 < 36 ? 0 : 1;
  const uint32_t palette[2] = {0x00FFFFFF, 0xFFFF0000};
  CSubtitleGraphicsDataReference::BitmapRect rect;
  ASSERT_TRUE(Av::PackBitmapRect(indices.data(), 72, 360, 288, 72, 58, palette, 2, rect));
  EXPECT_EQ(rect.packed.size(), 58u * 4) << "two runs a row";
  CSubtitleGraphicsDataReference::BitmapRect tooBig;
  EXPECT_FALSE(Av::PackBitmapRect(indices.data(), 72, 0, 0, 72, Av::kMaxBitmapPictureSide + 1, palette, 2, tooBig));
  RObject<CSubtitleGraphicsDataReference> sub(CSubtitleGraphicsDataReference::Create("", {}, 720, 576, {rect}));
  ASSERT_TRUE(sub);

  CMediaSampleDataReference* out = nullptr;
  ASSERT_EQ(c->Render(sub.get(), out), kOK);
  RObject<CMediaSampleDataReference> rendered(out);
  RObject<CGraphicsSurface> surface(static_cast<CGraphicsSurfaceDataReference*>(rendered.get())->GetSurface());
  ASSERT_EQ(surface->Lock(), kOK);
  auto pixel = [&](int x, int y) {
    const uint8_t* p = surface->data + size_t(y) * size_t(surface->stride) + size_t(x) * 4;
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  };
  // The rectangle covers x 320-384, y 180-216 of 640 x 360; its red half x 352-384.
  EXPECT_EQ(pixel(370, 200), 0xFFFF0000u);
  EXPECT_EQ(pixel(330, 200), 0u);
  EXPECT_EQ(pixel(370, 175), 0u);
  EXPECT_EQ(pixel(390, 200), 0u);
  EXPECT_EQ(InkRows(*surface, 0, 180), 0);
  EXPECT_EQ(InkRows(*surface, 180, 216), 32 * 36);
  surface->Unlock();
}

namespace {

struct CaptionCase {
  const char* name;
  int32_t channel;
  const char* text;
  double start, end;  // seconds, within the fixture's 5 s cycle
};

// What the fixture maker puts in the pictures: each channel's own text at its own times.
const CaptionCase kCaptionCases[] = {
    {"CC1", 0, "CC one", 1.0, 2.0},
    {"CC2", 1, "CC two", 3.0, 4.0},
    {"CC3", 2, "CC three", 1.5, 2.5},
    {"CC4", 3, "CC four", 3.5, 4.5},
    {"Service1", 10, "Service one", 0.5, 1.5},
    {"Service2", 11, "Service two", 2.5, 3.5},
    {"Service3", 12, "Service three", 1.0, 2.0},
    {"Service4", 13, "Service four", 3.0, 4.0},
    // Services 5 and 6 come in the caption channel packets of services 1 and 2.
    {"Service5", 14, "Service five", 1.5, 2.5},
    {"Service6", 15, "Service six", 3.5, 4.5},
};

class CaptionChannels : public ::testing::TestWithParam<std::tuple<const char*, CaptionCase>> {};

// Cues of an SRT file: start and end in milliseconds and the text without tags.
struct SrtCue {
  int64_t startMs, endMs;
  std::string text;
};

std::vector<SrtCue> ReadSrt(const std::string& path) {
  std::vector<SrtCue> cues;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return cues;
  char line[512];
  SrtCue* cue = nullptr;
  while (std::fgets(line, sizeof line, f)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    int h1, m1, s1, ms1, h2, m2, s2, ms2;
    if (std::sscanf(s.c_str(), "%d:%d:%d,%d --> %d:%d:%d,%d", &h1, &m1, &s1, &ms1, &h2, &m2, &s2, &ms2) == 8) {
      cues.push_back({((h1 * 60 + m1) * 60 + s1) * 1000LL + ms1, ((h2 * 60 + m2) * 60 + s2) * 1000LL + ms2, ""});
      cue = &cues.back();
    } else if (s.empty()) {
      cue = nullptr;
    } else if (cue) {
      for (size_t open; (open = s.find('<')) != std::string::npos;) s.erase(open, s.find('>', open) - open + 1);
      for (size_t open; (open = s.find('{')) != std::string::npos;) s.erase(open, s.find('}', open) - open + 1);
      cue->text += cue->text.empty() ? s : "|" + s;
    }
  }
  std::fclose(f);
  return cues;
}

}  // namespace

// Each 608 channel and 708 service of the pictures gives its own text, from the picture that shows it
// to the one that clears it, in both 5 s cycles of the file, and draws it in the lower third: in
// MPEG-2 user data, in the SEI of H.264 and in the prefix SEI of HEVC, length-prefixed in MP4 and
// after start codes in MPEG-TS.
TEST_P(CaptionChannels, GiveTheirOwnTextAtItsTimes) {
  const auto& [file, want] = GetParam();
  RObject<CAssetReader2> reader = OpenFixture(file);
  ASSERT_TRUE(reader);
  RObject<CAssetSubtitleConverter> c = Begun(reader->CreateCaptionConverter(0), want.channel);
  ASSERT_TRUE(c);
  const long long scale = c->GetTimeScale();
  const long long frame = scale / 30;
  for (double cycle : {0.0, 5.0}) {
    const double start = cycle + want.start, end = cycle + want.end;
    RObject<CSubtitleSample> shown = SampleAt(*c, (start + end) / 2);
    ASSERT_TRUE(shown);
    EXPECT_EQ(TextOf(shown.get()), want.text) << "at " << start;
    EXPECT_NEAR(double(shown->GetCompositionTime()), start * double(scale), double(frame) / 2) << "at " << start;
    EXPECT_NEAR(double(shown->GetDuration()), (end - start) * double(scale), double(frame) / 2) << "at " << start;
    EXPECT_EQ(TextAt(*c, start - 0.1), "");
    EXPECT_EQ(TextAt(*c, end + 0.1), "");

    RObject<CMediaSampleDataReference> data(shown->GetDataReference());
    ASSERT_TRUE(data && data->IsType(CSubtitleGraphicsDataReference::kType));
    CMediaSampleDataReference* out = nullptr;
    ASSERT_EQ(c->Render(static_cast<CSubtitleGraphicsDataReference*>(data.get()), out), kOK);
    RObject<CMediaSampleDataReference> rendered(out);
    RObject<CGraphicsSurface> surface(static_cast<CGraphicsSurfaceDataReference*>(rendered.get())->GetSurface());
    ASSERT_EQ(surface->Lock(), kOK);
    EXPECT_GT(InkRows(*surface, 240, 360), 50);
    EXPECT_EQ(InkRows(*surface, 0, 120), 0);
    surface->Unlock();
  }
  // The other channels' texts never show on this one.
  for (const CaptionCase& other : kCaptionCases)
    if (other.channel != want.channel) EXPECT_NE(TextAt(*c, (other.start + other.end) / 2), other.text) << other.name;
}

INSTANTIATE_TEST_SUITE_P(CAssetSubtitleConverter, CaptionChannels,
                         ::testing::Combine(::testing::Values("cc-h264.mp4", "cc-mpeg2.ts", "cc-hevc.mp4",
                                                              "cc-hevc.ts"),
                                            ::testing::ValuesIn(kCaptionCases)),
                         [](const auto& info) {
                           std::string file = std::string(std::get<0>(info.param)).substr(3);
                           std::replace(file.begin(), file.end(), '.', '_');
                           return file + "_" + std::get<1>(info.param).name;
                         });

// FFmpeg's own 608 decoder over the whole of field 1 (it does not part CC1 from CC2) gives exactly
// the cues of our CC1 and CC2 together, with the same times: the captions of HEVC as those of H.264.
TEST(CAssetSubtitleConverter, Field1CaptionsMatchFFmpegsDecoder) {
  for (const char* file : {"cc-h264", "cc-hevc"}) {
    SCOPED_TRACE(file);
    const std::vector<SrtCue> oracle = ReadSrt(FixturePath(std::string(file) + ".cc1.srt"));
    ASSERT_GE(oracle.size(), 4u);
    RObject<CAssetReader2> reader = OpenFixture(std::string(file) + ".mp4");
    ASSERT_TRUE(reader);
    RObject<CAssetSubtitleConverter> cc1 = Begun(reader->CreateCaptionConverter(0), 0);
    RObject<CAssetSubtitleConverter> cc2 = Begun(reader->CreateCaptionConverter(0), 1);
    ASSERT_TRUE(cc1 && cc2);
    const long long scale = cc1->GetTimeScale();
    for (const SrtCue& cue : oracle) {
      const double middle = double(cue.startMs + cue.endMs) / 2000.0;
      RObject<CSubtitleSample> one = SampleAt(*cc1, middle), two = SampleAt(*cc2, middle);
      ASSERT_TRUE(one && two);
      const bool onOne = one->HasDataReference();
      EXPECT_NE(onOne, two->HasDataReference()) << cue.text << ": on one channel";
      CSubtitleSample* ours = onOne ? one.get() : two.get();
      EXPECT_EQ(TextOf(ours), cue.text);
      EXPECT_EQ(ours->GetCompositionTime() * 1000 / scale, cue.startMs) << cue.text;
      EXPECT_EQ((ours->GetCompositionTime() + ours->GetDuration()) * 1000 / scale, cue.endMs) << cue.text;
    }
  }
}

// Two hours of DVD subtitles, 2,000 events of 720 x 96 (each 69 KB unpacked, 138 MB in all): the scan
// keeps every event run-length packed within the memory bound, and any of them draws in place at the
// bitmap size.
TEST(CAssetSubtitleConverter, ThousandsOfDvdSubtitlesStayPackedAndDrawInPlace) {
  RObject<CAssetReader2> reader = OpenFixture("dvdsub-2000.mkv");
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->GetSubtitleMediaCount(), 1);
  RObject<CAssetSubtitleConverter> c = Begun(reader->CreateSubtitleConverter(0));
  ASSERT_TRUE(c);
  const size_t kept = c->GetScannedBytes();
  RecordProperty("ScannedBytes", std::to_string(kept));
  EXPECT_LT(kept, size_t(64) << 20);
  EXPECT_GT(kept, 2000u * 2000u) << "every event's runs are counted";
  const long long scale = c->GetTimeScale();
  for (int event : {0, 1, 999, 1998, 1999}) {
    const int64_t start = int64_t(event) * 3600 * scale / 1000;
    RObject<CSubtitleSample> shown = SampleAt(*c, event * 3.6 + 1.5);
    ASSERT_TRUE(shown) << event;
    EXPECT_EQ(shown->GetCompositionTime(), start) << event;
    // DVD subtitles time their end in steps of 1024/90000 s: 3 s is stored as 2.992 s.
    EXPECT_NEAR(double(shown->GetDuration()), 3.0 * double(scale), 0.012 * double(scale)) << event;
    RObject<CSubtitleSample> gap = SampleAt(*c, event * 3.6 + 3.3);
    ASSERT_TRUE(gap);
    EXPECT_FALSE(gap->HasDataReference()) << event;

    RObject<CMediaSampleDataReference> data(shown->GetDataReference());
    ASSERT_TRUE(data && data->IsType(CSubtitleGraphicsDataReference::kType)) << event;
    CMediaSampleDataReference* out = nullptr;
    ASSERT_EQ(c->Render(static_cast<CSubtitleGraphicsDataReference*>(data.get()), out), kOK);
    RObject<CMediaSampleDataReference> rendered(out);
    RObject<CGraphicsSurface> surface(static_cast<CGraphicsSurfaceDataReference*>(rendered.get())->GetSurface());
    ASSERT_EQ(surface->Lock(), kOK);
    EXPECT_EQ(surface->width, 640);
    EXPECT_EQ(surface->height, 360);
    // y 460-556 of 576 is y 287-348 of 360.
    EXPECT_GT(InkRows(*surface, 290, 346), 640 * 56 / 4) << event;
    EXPECT_EQ(InkRows(*surface, 0, 286), 0) << event;
    EXPECT_EQ(InkRows(*surface, 349, 360), 0) << event;
    surface->Unlock();
  }
  // Drawing them all added nothing to what the scan keeps.
  EXPECT_EQ(c->GetScannedBytes(), kept);
}
