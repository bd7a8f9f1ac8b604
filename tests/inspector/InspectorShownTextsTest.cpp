// What the inspector's tabs show of real files, read through the window's own views, against what
// ffprobe reports of the same files, as each field's formatter writes it: a table of generated files
// (H.264 1080p with AAC stereo, ProRes with 5.1 PCM and a time code from 01:00:00:00, 10-bit HEVC
// in BT.2020 with two audio languages and subtitles, an anamorphic 720x576 picture, an audio-only
// FLAC).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "InspectorTestSupport.h"
#include "inspector/formatters/ProductFormatters.h"
#include "ProbeSupport.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxAudioTrack.h"
#include "inspector/timecode/DSysTimeCodeEntryField.h"
#include "inspector/timecode/TimeCodeField.h"
#include "support/GeneratedClips.h"
#include "views/controls/DComboBox.h"
#include "views/controls/DSysComboBox.h"
#include "views/controls/DStaticTextXp.h"

namespace {

struct ShownFile {
  const char* name;
  const char* arguments;  // ffmpeg's, before the output file
};

const ShownFile kFiles[] = {
    {"shown-h264-aac.mp4",
     "-f lavfi -i testsrc=size=1920x1080:rate=25:duration=2 -f lavfi -i "
     "sine=frequency=440:sample_rate=48000:duration=2 "
     "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -ac 2 -f mp4"},
    {"shown-prores-51.mov",
     "-f lavfi -i testsrc=size=640x360:rate=25:duration=2 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 "
     "-c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le -c:a pcm_s24le -ac 6 -timecode 01:00:00:00 -f mov"},
    {"shown-hevc-2020.mkv",
     "-f lavfi -i testsrc=size=320x240:rate=30:duration=2 -f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 "
     "-f lavfi -i sine=frequency=880:sample_rate=44100:duration=2 -map 0 -map 1 -map 2 -c:v libx265 -preset ultrafast "
     "-x265-params log-level=none -pix_fmt yuv420p10le -color_primaries bt2020 -color_trc smpte2084 "
     "-colorspace bt2020nc -c:a aac -metadata:s:a:0 language=eng -metadata:s:a:1 language=fra -f matroska"},
    {"shown-anamorphic.mov",
     "-f lavfi -i testsrc=size=720x576:rate=25:duration=2 -vf setsar=16/15 -c:v libx264 -preset ultrafast "
     "-pix_fmt yuv420p -f mov"},
    {"shown-audio.flac", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -ac 2 -c:a flac -f flac"},
};

// ffprobe's frame size as "ImageFrameSize" writes it.
std::string SizeText(const std::string& path) {
  return tavrel::test::ProbeEntry(path, "v:0", "stream=width") + " x " +
         tavrel::test::ProbeEntry(path, "v:0", "stream=height");
}

// ffprobe's sample aspect ratio as "PixelAspectRatio" writes it.
std::string PixelAspectText(const std::string& path) {
  std::string ratio = tavrel::test::ProbeEntry(path, "v:0", "stream=sample_aspect_ratio");
  if (ratio.empty() || ratio == "N/A" || ratio == "1:1") return "Square Pixels";
  return ratio + " Pixels";
}

// ffprobe's pixel format's chroma subsampling as "Subsampling" writes it.
std::string SubsamplingText(const std::string& path) {
  const std::string format = tavrel::test::ProbeEntry(path, "v:0", "stream=pix_fmt");
  if (format.rfind("yuv420", 0) == 0) return "4:2:0";
  if (format.rfind("yuv422", 0) == 0) return "4:2:2";
  if (format.rfind("yuv444", 0) == 0) return "4:4:4";
  return "?" + format;
}

// ffprobe's frame rate and field order as "FramerateFieldOrder" writes them.
std::string FramerateText(const std::string& path) {
  int numerator = 0;
  int denominator = 1;
  std::sscanf(tavrel::test::ProbeEntry(path, "v:0", "stream=r_frame_rate").c_str(), "%d/%d", &numerator, &denominator);
  char text[64];
  std::snprintf(text, sizeof text, "%.2f fps, Progressive", double(numerator) / double(denominator));
  return text;
}

// ffprobe's sample rate as "SampleRate" writes it.
std::string SampleRateText(const std::string& path) {
  const int rate = std::stoi(tavrel::test::ProbeEntry(path, "a:0", "stream=sample_rate"));
  if (rate <= 1000) return std::to_string(rate) + " Hz";
  char text[32];
  std::snprintf(text, sizeof text, "%.4g kHz", rate / 1000.0);
  return text;
}

// ffprobe's file size as "HumanReadableSize" writes it: steps of 1000, one decimal.
std::string SizeOfFileText(const std::string& path) {
  double size = std::stod(tavrel::test::ProbeEntry(path, "", "format=size"));
  if (size < 1000) return std::to_string(static_cast<long long>(size)) + " Bytes";
  const char* const units[] = {" KB", " MB", " GB", " TB"};
  int index = 0;
  size /= 1000.0;
  while (index < 3 && size >= 1000.0) {
    size /= 1000.0;
    ++index;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%s", size, units[index]);
  return text;
}

class InspectorShownTextsTest : public testing::TestWithParam<ShownFile> {
 protected:
  void SetUp() override {
    tavrel::test::InspectorApplication();
    // The product's formatters, as the application registers them at launch.
    for (const auto& [name, creator] : Tavrel::ProductFormatters()) Zell::DFormatters()->Register(name, creator);
  }
  void TearDown() override {
    if (inspector_) inspector_->TryToClose();
    tavrel::test::CloseAllDocuments();
  }
  // The shown text of the named view: a text's formatted text, a time code field's box.
  std::string Shown(const std::string& name) {
    auto view = inspector_->FindViewByName(name);
    if (auto text = Zell::DCast<Zell::DStaticTextXp>(view)) return text->FormattedText();
    if (auto field = Zell::DCast<Tavrel::TimeCodeField>(view)) return field->Widget()->text().toStdString();
    ADD_FAILURE() << "no view " << name;
    return std::string();
  }

  std::shared_ptr<SInspectorController> inspector_;
};

TEST_P(InspectorShownTextsTest, EachTabShowsWhatFfprobeReports) {
  const ShownFile file = GetParam();
  const std::string path =
      tavrel::test::GeneratedClip(tavrel::test::FixturePath("inspector"), file.name, file.arguments);
  ASSERT_FALSE(path.empty()) << file.name;
  tavrel::test::OpenShownDocument(std::string("inspector/") + file.name);
  inspector_ = tavrel::test::ShownInspector();
  auto presentation = inspector_->presentation_();
  ASSERT_NE(presentation, nullptr);

  EXPECT_EQ(Shown("FileSizeDisplay"), SizeOfFileText(path));
  const double seconds = std::stod(tavrel::test::ProbeEntry(path, "", "format=duration"));
  EXPECT_EQ(Shown("FileDurationDisplay"), std::to_string(static_cast<int>(seconds)) + " Seconds");

  const bool video = !tavrel::test::ProbeEntry(path, "v:0", "stream=codec_name").empty();
  if (video) {
    EXPECT_EQ(Shown("VideoEncodedSize"), SizeText(path));
    EXPECT_EQ(Shown("VideoPixelAspectRatio"), PixelAspectText(path));
    EXPECT_EQ(Shown("VideoSubsampling"), SubsamplingText(path));
    EXPECT_EQ(Shown("VideoFramerate"), FramerateText(path));
    const std::string timeCode = tavrel::test::ProbeEntry(path, "v:0", "stream_tags=timecode");
    EXPECT_EQ(Shown("VideoStartTimeCode"), timeCode.empty() ? "00:00:00:00" : timeCode);
    EXPECT_EQ(Shown("FileStartTimeCode"), Shown("VideoStartTimeCode"));
    const std::string colorSpace = tavrel::test::ProbeEntry(path, "v:0", "stream=color_space");
    if (colorSpace.rfind("bt2020", 0) == 0) EXPECT_EQ(Shown("ColorSpaceDisplayInspect"), "ITU-R BT.2020");
  }

  const auto tracks = presentation->audioTracks();
  const int audio = std::stoi("0" + tavrel::test::ProbeEntry(path, "", "format=nb_streams")) - (video ? 1 : 0);
  ASSERT_EQ(tracks.size() > 0, audio > 0);
  for (size_t index = 0; index < tracks.size(); ++index) {
    const std::string stream = "a:" + std::to_string(index);
    presentation->audioTrackController()->ClearSelection();
    presentation->audioTrackController()->AddToSelection(tracks[index]);
    EXPECT_EQ(Shown("SamplerateDisplayInspect"), SampleRateText(path)) << stream;
    EXPECT_EQ(Shown("AudioChannelCount"), tavrel::test::ProbeEntry(path, stream, "stream=channels")) << stream;
    // The language names of the two the files carry, as the language choices write them.
    const std::string language = tavrel::test::ProbeEntry(path, stream, "stream_tags=language");
    if (language == "eng") EXPECT_EQ(Shown("AudioTrackLanguageInspect"), "English (en)") << stream;
    if (language == "fra") EXPECT_EQ(Shown("AudioTrackLanguageInspect"), "French (fr)") << stream;
  }
}

INSTANTIATE_TEST_SUITE_P(GeneratedFiles, InspectorShownTextsTest, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<ShownFile>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace

// In edit mode an audio track's language is chosen from the language list, as the subtitles' is.
TEST(InspectorAudioLanguageTest, EditModeChoosesTheTracksLanguageFromTheList) {
  tavrel::test::InspectorApplication();
  for (const auto& [name, creator] : Tavrel::ProductFormatters()) Zell::DFormatters()->Register(name, creator);
  const ShownFile file = kFiles[2];
  ASSERT_FALSE(tavrel::test::GeneratedClip(tavrel::test::FixturePath("inspector"), file.name, file.arguments).empty());
  auto document = tavrel::test::OpenShownDocument(std::string("inspector/") + file.name);
  auto inspector = tavrel::test::ShownInspector();
  document->editMode = SInspectorController::kEditMode;
  auto presentation = inspector->presentation_();
  ASSERT_NE(presentation, nullptr);
  const auto tracks = presentation->audioTracks();
  ASSERT_EQ(tracks.size(), 2u);
  presentation->audioTrackController()->AddToSelection(tracks[0]);
  auto edit = Zell::DCast<Zell::DComboBox>(inspector->FindViewByName("AudioTrackLanguageEdit"));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->visible_());
  EXPECT_EQ(edit->FormattedText(), "English (en)");
  ASSERT_EQ(tracks[0]->language(), "en");
  const int french = edit->Widget()->findText("French (fr)");
  ASSERT_GE(french, 0);
  edit->Widget()->setCurrentIndex(french);
  emit edit->Widget()->activated(french);
  EXPECT_EQ(tracks[0]->language(), "fr");
  EXPECT_EQ(tracks[1]->language(), "fr") << "the other track as it was";
  inspector->TryToClose();
  tavrel::test::CloseAllDocuments();
}
