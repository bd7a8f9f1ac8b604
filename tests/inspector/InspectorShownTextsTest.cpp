// What the inspector's tabs show of real files, read through the window's own views, against what
// ffprobe reports of the same files, as each field's formatter writes it: the container's format,
// size, duration, bit rate, place, dates and tags; the video's codec, stored and shown sizes, pixel
// aspect ratio, subsampling, colour space and high dynamic range transfer, frame rate, bit rate,
// duration, start time code and its crop, resize and clean aperture as plain text; each audio track's
// row and details with every channel's label and source, and the bit rate a transcode writes; each
// subtitle track's format and language; and the brands of a movie exported from an MP4.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "InspectorTestSupport.h"
#include "ProbeSupport.h"
#include "document/ExportTestSupport.h"
#include "inspector/formatters/ProductFormatters.h"
#include "inspector/timecode/DSysTimeCodeEntryField.h"
#include "inspector/timecode/TimeCodeField.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxAudioTrack.h"
#include "support/InspectedClips.h"
#include "support/TemporaryFolder.h"
#include "views/controls/DComboBox.h"
#include "views/controls/DSysComboBox.h"
#include "views/controls/DSysTextField.h"
#include "views/controls/DStaticTextXp.h"
#include "views/controls/DTableView.h"
#include "views/controls/DTextField.h"
#include "views/controls/ShimCanvas.h"

namespace {

using tavrel::test::InspectedClip;
using tavrel::test::ProbedFile;

// A count with one decimal in steps of 1000, as "HumanReadableSize" and "BitRate" write them.
std::string ScaledText(double value, const char* smallUnit, const std::vector<const char*>& units) {
  if (value < 1000) return std::to_string(static_cast<long long>(value)) + smallUnit;
  size_t index = 0;
  value /= 1000.0;
  while (index + 1 < units.size() && value >= 1000.0) {
    value /= 1000.0;
    ++index;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%s", value, units[index]);
  return text;
}

std::string BitRateText(const std::string& probed) {
  return ScaledText(std::stod(probed), " bit/s", {" Kbit/s", " Mbit/s", " Gbit/s", " Tbit/s"});
}

// ffprobe's container as the asset names it: QuickTime and MPEG-4 share ffprobe's demuxer, their
// brand tells them apart; Matroska and WebM share one too, which does not say which it read (the
// test's WebM files are named so).
std::string ContainerText(const ProbedFile& probe, const std::string& path) {
  const std::string format = probe.Format("format_name");
  if (format.rfind("mov,", 0) == 0) return probe.Format("tags.major_brand") == "qt  " ? "QuickTime Movie" : "MPEG-4";
  if (format.rfind("matroska", 0) == 0) return std::filesystem::path(path).extension() == ".webm" ? "WebM" : "Matroska";
  if (format == "flac") return "FLAC";
  if (format == "mp3") return "MP3";
  return "?" + format;
}

// Seconds as "DurationTime" writes them: days, hours and minutes as whole counts, then the seconds
// left to the millisecond, without trailing zeros (1.089 Seconds, 2 Seconds); empty for none.
std::string DurationText(double seconds) {
  const long long milliseconds = std::llround(seconds * 1000.0);
  if (milliseconds <= 0) return std::string();
  std::string text;
  const auto part = [&text](const std::string& count, const char* unit) {
    if (!text.empty()) text += ", ";
    text += count + unit;
  };
  long long whole = milliseconds / 1000;
  for (const auto& [size, unit] :
       {std::pair<long long, const char*>{86400, " Days"}, {3600, " Hours"}, {60, " Minutes"}})
    if (whole > size) {
      part(std::to_string(whole / size), unit);
      whole %= size;
    }
  std::string count = std::to_string(whole);
  if (const long long fraction = milliseconds % 1000; fraction > 0) {
    char digits[8];
    std::snprintf(digits, sizeof digits, ".%03lld", fraction);
    count += digits;
    while (count.back() == '0') count.pop_back();
  }
  if (count != "0") part(count, " Seconds");
  return text;
}

// The seconds a "DurationTime" text stands for; -1 when it is not one.
double ShownSeconds(const std::string& text) {
  static const std::regex kText(R"(^((\d+) Days, )?((\d+) Hours, )?((\d+) Minutes, )?(\d+(\.\d{1,3})?) Seconds$)");
  std::smatch parts;
  if (!std::regex_match(text, parts, kText)) return -1;
  const auto count = [&parts](int at) { return parts[at].matched ? std::stod(parts[at].str()) : 0.0; };
  return count(2) * 86400 + count(4) * 3600 + count(6) * 60 + count(7);
}

// The video's duration as ffprobe gives it: the stream's own, else (Matroska) its frames at its
// frame rate.
double VideoSeconds(const std::string& path, const ProbedFile& probe) {
  if (const std::string own = probe.Stream("video", 0, "duration"); !own.empty()) return std::stod(own);
  int numerator = 0;
  int denominator = 1;
  std::sscanf(probe.Stream("video", 0, "r_frame_rate").c_str(), "%d/%d", &numerator, &denominator);
  const int frames = std::atoi(tavrel::test::ProbeEntry(path, "v:0", "stream=nb_read_packets -count_packets").c_str());
  return numerator > 0 ? frames * double(denominator) / numerator : 0.0;
}

// An audio stream's duration as ffprobe gives it: its own, else (Matroska) its "DURATION" tag
// (hours:minutes:seconds); and the length of its first packet, within which tools differ on where
// the priming and the padding leave a track's end.
std::pair<double, double> AudioSeconds(const std::string& path, const ProbedFile& probe, size_t index) {
  const std::string stream = "a:" + std::to_string(index);
  // The longest of its first packets (Matroska's first may have none).
  double packet = 0;
  std::istringstream lines(tavrel::test::Ffprobe(
      "-select_streams " + stream + " -show_entries packet=duration_time -read_intervals %+#4 -of csv=p=0", path));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) packet = std::max(packet, std::stod(line));
  if (const std::string own = probe.Stream("audio", index, "duration"); !own.empty()) return {std::stod(own), packet};
  int hours = 0;
  int minutes = 0;
  double seconds = 0;
  std::sscanf(probe.Stream("audio", index, "tags.DURATION").c_str(), "%d:%d:%lf", &hours, &minutes, &seconds);
  return {hours * 3600.0 + minutes * 60.0 + seconds, packet};
}

// A tag's key as a reader names it: "MAJOR_BRAND" and "major_brand" read "Major brand".
std::string ReadableKey(const std::string& key) {
  std::string text;
  for (const char c : key) text += c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// A key's name as a reader reads it: words from a capital, not a tag's raw capitals, underscores or
// lower-case key ("title" reads "Title", as MP4's does).
bool Readable(const std::string& name) {
  if (name.empty() || name.find('_') != std::string::npos || std::islower(static_cast<unsigned char>(name[0])))
    return false;
  return std::any_of(name.begin(), name.end(), [](unsigned char c) { return std::islower(c); }) || name.size() <= 4;
}

// ffprobe's text for a four-character code of zeros, which names nothing.
constexpr const char* kNoCode = "[0][0][0][0]";

// ffprobe's codec as "VideoFormat" writes it: the codec's name (ProRes's by its profile, the others'
// as FFmpeg names them), then its four-character code.
std::string VideoCodecText(const ProbedFile& probe) {
  const std::string codec = probe.Stream("video", 0, "codec_name");
  const std::string tag = probe.Stream("video", 0, "codec_tag_string");
  std::string name = probe.Stream("video", 0, "codec_long_name");
  if (codec == "prores") name = "Apple ProRes 422 " + probe.Stream("video", 0, "profile");
  // Matroska keeps no code: the one a QuickTime movie of the codec has.
  std::string code = tag;
  if (code.size() != 4) code = codec == "h264" ? "avc1" : codec == "hevc" ? "hvc1" : codec == "vp9" ? "vp09" : "?";
  return name + " - '" + code + "'";
}

// ffprobe's frame size as "ImageFrameSize" writes it.
std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// Whether the display matrix ffprobe reads turns the picture a quarter, either way.
bool TurnedAQuarter(const ProbedFile& probe) {
  const std::string rotation = probe.Stream("video", 0, "side_data_list.side_data.0.rotation");
  return rotation == "90" || rotation == "-90" || rotation == "270" || rotation == "-270";
}

// A whole number ffprobe gives, 0 when it gives none.
int Whole(const std::string& value) {
  return value.empty() || !std::isdigit(static_cast<unsigned char>(value[0])) ? 0 : std::stoi(value);
}

// ffprobe's sample aspect ratio, numerator and denominator; 1:1 when it has none.
std::pair<int, int> SampleAspect(const ProbedFile& probe) {
  int numerator = 1;
  int denominator = 1;
  if (std::sscanf(probe.Stream("video", 0, "sample_aspect_ratio").c_str(), "%d:%d", &numerator, &denominator) != 2 ||
      numerator <= 0 || denominator <= 0)
    return {1, 1};
  return {numerator, denominator};
}

// ffprobe's sample aspect ratio as "PixelAspectRatio" writes it.
std::string PixelAspectText(const ProbedFile& probe) {
  const auto [numerator, denominator] = SampleAspect(probe);
  if (numerator == denominator) return "Square Pixels";
  return std::to_string(numerator) + ":" + std::to_string(denominator) + " Pixels";
}

// ffprobe's pixel format's chroma subsampling as "Subsampling" writes it.
std::string SubsamplingText(const ProbedFile& probe) {
  const std::string format = probe.Stream("video", 0, "pix_fmt");
  if (format.rfind("yuv420", 0) == 0) return "4:2:0";
  if (format.rfind("yuv422", 0) == 0) return "4:2:2";
  if (format.rfind("yuv444", 0) == 0) return "4:4:4";
  return "?" + format;
}

// ffprobe's colour matrix as "Colorspace" writes it.
std::string ColorSpaceText(const ProbedFile& probe) {
  const std::string space = probe.Stream("video", 0, "color_space");
  if (space == "bt709") return "ITU-R BT.709";
  if (space.rfind("bt2020", 0) == 0) return "ITU-R BT.2020";
  if (space == "smpte170m") return "ITU-R BT.601 NTSC";
  if (space == "bt470bg") return "ITU-R BT.601 PAL";
  return "Unknown";
}

// ffprobe's transfer function as "ColorTransfer" writes it: the high dynamic range ones by name;
// others show nothing.
std::string TransferText(const ProbedFile& probe) {
  const std::string transfer = probe.Stream("video", 0, "color_transfer");
  if (transfer == "arib-std-b67") return "HLG";
  if (transfer == "smpte2084") return "PQ";
  return std::string();
}

// ffprobe's frame rate and field order as "FramerateFieldOrder" writes them.
std::string FramerateText(const ProbedFile& probe) {
  int numerator = 0;
  int denominator = 1;
  std::sscanf(probe.Stream("video", 0, "r_frame_rate").c_str(), "%d/%d", &numerator, &denominator);
  char text[64];
  std::snprintf(text, sizeof text, "%.2f fps, Progressive", double(numerator) / double(denominator));
  return text;
}

// ffprobe's sample rate as "SampleRate" writes it.
std::string SampleRateText(const ProbedFile& probe, size_t index) {
  const int rate = Whole(probe.Stream("audio", index, "sample_rate"));
  if (rate <= 1000) return std::to_string(rate) + " Hz";
  char text[32];
  std::snprintf(text, sizeof text, "%.4g kHz", rate / 1000.0);
  return text;
}

// ffprobe's codec as the track list's short form and "AudioFormat"'s full one name it: a PCM
// sample's size, sign and order, a compressed codec's name with its four-character code.
std::pair<std::string, std::string> AudioFormatTexts(const ProbedFile& probe, size_t index) {
  const std::string codec = probe.Stream("audio", index, "codec_name");
  if (codec == "aac") return {"AAC", "AAC - 'mp4a'"};
  if (codec == "flac") return {"FLAC", "FLAC - 'fLaC'"};
  if (codec == "ac3") return {"AC-3", "AC-3 - 'ac-3'"};
  if (codec == "opus") return {"Opus", "Opus - 'Opus'"};
  if (codec == "mp3") return {"MP3", "MP3 - '.mp3'"};
  int bits = 0;
  char order[3] = {};
  if (std::sscanf(codec.c_str(), "pcm_s%d%2s", &bits, order) == 2) {
    const std::string endian = std::string(order) == "le" ? "Little Endian" : "Big Endian";
    return {"Linear PCM", std::to_string(bits) + "-bit Signed Integer (" + endian + ")"};
  }
  return {"?" + codec, "?" + codec};
}

// ffprobe's channel layout as the track's layout names it, and each channel's position as
// "AudioChannelLabel" writes it.
std::pair<std::string, std::vector<std::string>> ChannelLayoutTexts(const ProbedFile& probe, size_t index) {
  const std::string layout = probe.Stream("audio", index, "channel_layout");
  if (layout == "mono") return {"Mono", {"Center"}};
  if (layout == "stereo") return {"Stereo", {"Left", "Right"}};
  if (layout == "5.1") return {"5.1 Surround Sound", {"Left", "Right", "Center", "LFE", "Left Back", "Right Back"}};
  // 5.1 with its surround channels at the sides (AC-3's own order) is 5.1 too.
  if (layout == "5.1(side)")
    return {"5.1 Surround Sound", {"Left", "Right", "Center", "LFE", "Left Side", "Right Side"}};
  return {"?" + layout, {}};
}

// ffprobe's three-letter language as the language choices write it.
std::string LanguageText(const std::string& code) {
  if (code == "eng") return "English (en)";
  if (code == "fra" || code == "fre") return "French (fr)";
  if (code == "ger" || code == "deu") return "German (de)";
  if (code.empty() || code == "und") return "Undefined (und)";
  return "?" + code;
}

// ffprobe's subtitle codec as "SubtitleFormat" writes it.
std::string SubtitleFormatText(const std::string& codec) {
  if (codec == "subrip") return "SubRip";
  return "?" + codec;
}

// The year of the local time, four digits.
std::string YearOf(std::time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  return std::to_string(local.tm_year + 1900);
}

// The visible text of a view tree: the formatted text of the first shown static text in it.
std::string VisibleText(const std::shared_ptr<Zell::DBaseView>& view) {
  if (!view || !view->visible_()) return std::string();
  if (auto text = Zell::DCast<Zell::DStaticTextXp>(view)) return text->FormattedText();
  for (const auto& child : view->ChildViews())
    if (std::string text = VisibleText(child); !text.empty()) return text;
  return std::string();
}

// The shown texts of a table's rows, column by column.
std::vector<std::vector<std::string>> TableTexts(const std::shared_ptr<Zell::DBaseView>& view) {
  std::vector<std::vector<std::string>> rows;
  auto table = Zell::DCast<Zell::DTableView>(view);
  if (!table) {
    ADD_FAILURE() << "no table";
    return rows;
  }
  for (Zell::ShimCanvas* host : table->CellHosts()) {
    if (!host->CellView() || host->Row() < 0 || host->ColumnIndex() < 0) continue;
    if (rows.size() <= size_t(host->Row())) rows.resize(size_t(host->Row()) + 1);
    auto& row = rows[size_t(host->Row())];
    if (row.size() <= size_t(host->ColumnIndex())) row.resize(size_t(host->ColumnIndex()) + 1);
    row[size_t(host->ColumnIndex())] = VisibleText(host->CellView());
  }
  return rows;
}

class InspectorShownTextsTest : public testing::TestWithParam<InspectedClip> {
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
  std::shared_ptr<Zell::DBaseView> View(const std::string& name) {
    auto view = Zell::DCast<Zell::DBaseView>(inspector_->FindViewByName(name));
    if (!view) ADD_FAILURE() << "no view " << name;
    return view;
  }
  bool Visible(const std::string& name) {
    auto view = View(name);
    return view && view->visible_();
  }
  // The shown text of the named view: a text's formatted text, a time code field's box.
  std::string Shown(const std::string& name) {
    auto view = View(name);
    if (auto text = Zell::DCast<Zell::DStaticTextXp>(view)) return text->FormattedText();
    if (auto field = Zell::DCast<Tavrel::TimeCodeField>(view)) return field->Widget()->text().toStdString();
    if (view) ADD_FAILURE() << name << " shows no text";
    return std::string();
  }
  // A numeric field's text, which must read as plain text: no frame and no typing.
  std::string ShownAsText(const std::string& name) {
    auto field = Zell::DCast<Zell::DTextField>(View(name));
    if (!field || !field->Widget()) {
      ADD_FAILURE() << name << " is no text field";
      return std::string();
    }
    EXPECT_FALSE(field->Widget()->isEnabled()) << name;
    EXPECT_FALSE(field->Widget()->hasFrame()) << name;
    return field->Widget()->text().toStdString();
  }
  void ExpectContainerTab(const std::string& path, const ProbedFile& probe);
  void ExpectVideoTab(const std::string& path, const ProbedFile& probe);
  void ExpectAudioTab(const std::string& path, const ProbedFile& probe);
  void ExpectSubtitleTab(const ProbedFile& probe);
  // Each tag is a row of the table with its value, under a name a reader reads.
  void ExpectTagRows(const std::string& table, const std::vector<std::pair<std::string, std::string>>& tags);

  std::shared_ptr<SInspectorController> inspector_;
};

void InspectorShownTextsTest::ExpectContainerTab(const std::string& path, const ProbedFile& probe) {
  EXPECT_EQ(Shown("ContainerTypeDisplay"), ContainerText(probe, path));
  EXPECT_EQ(Shown("FileSizeDisplay"),
            ScaledText(std::stod(probe.Format("size")), " Bytes", {" KB", " MB", " GB", " TB"}));
  EXPECT_EQ(Shown("FileDurationDisplay"), DurationText(std::stod(probe.Format("duration"))));
  EXPECT_EQ(Shown("FileBitRateDisplay"), BitRateText(probe.Format("bit_rate")));
  EXPECT_EQ(Shown("FileLocationDisplay"), std::filesystem::path(path).parent_path().string());
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  const std::string modified = Shown("ModificationDateDisplay");
  EXPECT_NE(modified.find(YearOf(status.st_mtime)), std::string::npos) << modified;
  const std::string created = Shown("CreationDateDisplay");
  EXPECT_NE(created.find(YearOf(status.st_mtime)), std::string::npos) << created;

  ExpectTagRows("FileTabMetadataTable", probe.FormatTags());
}

void InspectorShownTextsTest::ExpectTagRows(const std::string& table,
                                            const std::vector<std::pair<std::string, std::string>>& tags) {
  const auto rows = TableTexts(View(table));
  // A code of zeros (MP4's vendor of a track that names none) is no tag.
  for (const auto& row : rows)
    EXPECT_FALSE(row.size() == 2 && row[1] == kNoCode) << table << " shows " << row[0] << " = " << row[1];
  for (const auto& [key, value] : tags) {
    if (value == kNoCode) continue;
    // The brands of a file remuxed from MP4 go under the names MP4 gives them; other keys may read
    // as the asset names them ("encoder" as "Encoding software"), their values as the file has them.
    const std::string name = ReadableKey(key);
    const bool brand = name == "Major brand" || name == "Minor version" || name == "Compatible brands";
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& cells) {
      return cells.size() == 2 && cells[1] == value && (!brand || cells[0] == name);
    });
    if (row == rows.end()) {
      ADD_FAILURE() << table << " has no row for " << key << " = " << value;
      continue;
    }
    EXPECT_TRUE(Readable((*row)[0])) << key << " reads " << (*row)[0];
  }
}

void InspectorShownTextsTest::ExpectVideoTab(const std::string& path, const ProbedFile& probe) {
  EXPECT_EQ(Shown("VideoPassthruFormat"), VideoCodecText(probe));
  const int width = Whole(probe.Stream("video", 0, "width"));
  const int height = Whole(probe.Stream("video", 0, "height"));
  const auto [numerator, denominator] = SampleAspect(probe);
  // The stored picture's size; the others are of the picture as shown, which a quarter turn stands on
  // its side.
  EXPECT_EQ(Shown("VideoEncodedSize"), SizeText(width, height));
  const bool turned = TurnedAQuarter(probe);
  const int shownWidth = turned ? height : width;
  const int shownHeight = turned ? width : height;
  EXPECT_EQ(Shown("VideoDisplaySize"),
            turned ? SizeText(shownWidth, static_cast<int>(std::lround(double(shownHeight) * numerator / denominator)))
                   : SizeText(static_cast<int>(std::lround(double(width) * numerator / denominator)), height));
  EXPECT_EQ(Shown("VideoPixelAspectRatio"), PixelAspectText(probe));
  EXPECT_EQ(Shown("VideoSubsampling"), SubsamplingText(probe));
  EXPECT_EQ(Shown("ColorSpaceDisplayInspect"), ColorSpaceText(probe));
  EXPECT_EQ(Shown("ColorTransferDisplay"), TransferText(probe));
  EXPECT_EQ(Shown("VideoFramerate"), FramerateText(probe));
  // Matroska keeps no bit rate for a stream; the file's then tells the picture's.
  const std::string bitRate = probe.Stream("video", 0, "bit_rate");
  if (!bitRate.empty()) EXPECT_EQ(Shown("VideoBitRate"), BitRateText(bitRate));
  EXPECT_EQ(Shown("VideoDuration"), DurationText(VideoSeconds(path, probe)));
  const std::string timeCode = probe.Stream("video", 0, "tags.timecode");
  EXPECT_EQ(Shown("VideoStartTimeCode"), timeCode.empty() ? "00:00:00:00" : timeCode);
  EXPECT_EQ(Shown("FileStartTimeCode"), Shown("VideoStartTimeCode"));
  ExpectTagRows("VideoMetadataTable", probe.StreamTags("video", 0));

  // Nothing cropped, resized or trimmed to an aperture: the file's picture, shown as plain text.
  for (const char* edge :
       {"CropLeft", "CropTop", "CropRight", "CropBottom", "ClapLeft", "ClapTop", "ClapRight", "ClapBottom"})
    EXPECT_EQ(ShownAsText(edge), "0") << edge;
  EXPECT_EQ(ShownAsText("CropSizeWidth"), std::to_string(shownWidth));
  EXPECT_EQ(ShownAsText("CropSizeHeight"), std::to_string(shownHeight));
  EXPECT_EQ(ShownAsText("ResizeWidth"), std::to_string(shownWidth));
  EXPECT_EQ(ShownAsText("ResizeHeight"), std::to_string(shownHeight));
  EXPECT_EQ(ShownAsText("ClapSizeWidth"), std::to_string(shownWidth));
  EXPECT_EQ(ShownAsText("ClapSizeHeight"), std::to_string(shownHeight));
}

void InspectorShownTextsTest::ExpectAudioTab(const std::string& path, const ProbedFile& probe) {
  auto presentation = inspector_->presentation_();
  const auto tracks = presentation->audioTracks();
  ASSERT_EQ(tracks.size(), probe.Count("audio"));
  const auto rows = TableTexts(View("AudioTrackTable"));
  ASSERT_EQ(rows.size(), tracks.size());
  for (size_t index = 0; index < tracks.size(); ++index) {
    const std::string stream = "a:" + std::to_string(index);
    SCOPED_TRACE(stream);
    const auto [shortFormat, fullFormat] = AudioFormatTexts(probe, index);
    const auto [layout, labels] = ChannelLayoutTexts(probe, index);
    const std::string language = LanguageText(probe.Stream("audio", index, "tags.language"));
    ASSERT_EQ(rows[index].size(), 5u);
    EXPECT_EQ(rows[index][1], layout);
    EXPECT_EQ(rows[index][2], shortFormat);
    EXPECT_EQ(rows[index][3], language.substr(0, language.find(" ("))) << "the list's short language";
    EXPECT_EQ(rows[index][4], std::filesystem::path(path).filename().string());

    presentation->audioTrackController()->ClearSelection();
    presentation->audioTrackController()->AddToSelection(tracks[index]);
    EXPECT_EQ(Shown("StaticProgramString"), layout) << "the details name the layout as the list does";
    EXPECT_EQ(Shown("AudioFormatDisplay"), fullFormat);
    EXPECT_EQ(Shown("SamplerateDisplayInspect"), SampleRateText(probe, index));
    EXPECT_EQ(Shown("AudioChannelCount"), probe.Stream("audio", index, "channels"));
    EXPECT_EQ(Shown("AudioTrackLanguageInspect"), language);
    const std::string bitRate = probe.Stream("audio", index, "bit_rate");
    if (!bitRate.empty()) EXPECT_EQ(Shown("AudioBitRate"), BitRateText(bitRate));
    // To the millisecond as the track counts its packets, within one packet of ffprobe's figure.
    const auto [seconds, packet] = AudioSeconds(path, probe, index);
    const std::string duration = Shown("AudioDuration");
    EXPECT_NEAR(ShownSeconds(duration), seconds, packet) << duration;
    // The bit depth shows where the file tells it: a PCM sample's size or a lossless codec's.
    int bits = Whole(probe.Stream("audio", index, "bits_per_sample"));
    if (bits == 0) bits = Whole(probe.Stream("audio", index, "bits_per_raw_sample"));
    EXPECT_EQ(Visible("AudioBitDepthInfo"), bits > 0);
    if (bits > 0) EXPECT_EQ(Shown("AudioBitDepth"), std::to_string(bits));

    // Each channel's position and the file's channel that feeds it.
    const auto channels = TableTexts(View("SingleSourceChannelDisplay"));
    ASSERT_EQ(channels.size(), labels.size());
    for (size_t channel = 0; channel < channels.size(); ++channel) {
      ASSERT_EQ(channels[channel].size(), 3u) << channel;
      EXPECT_EQ(channels[channel][0], std::to_string(channel + 1));
      EXPECT_EQ(channels[channel][1], labels[channel]);
      EXPECT_EQ(channels[channel][2],
                "Track " + tracks[index]->trackLabel() + " Channel " + std::to_string(channel + 1));
    }
  }
}

void InspectorShownTextsTest::ExpectSubtitleTab(const ProbedFile& probe) {
  const size_t count = probe.Count("subtitle");
  EXPECT_EQ(Visible("NoSubtitleArea"), count == 0);
  EXPECT_EQ(Visible("SubtitleTable"), count > 0);
  const auto rows = TableTexts(View("SubtitleLanguageInspect"));
  ASSERT_EQ(rows.size(), count);
  for (size_t index = 0; index < rows.size(); ++index) {
    const std::string stream = "s:" + std::to_string(index);
    ASSERT_EQ(rows[index].size(), 3u) << stream;
    EXPECT_EQ(rows[index][1], SubtitleFormatText(probe.Stream("subtitle", index, "codec_name"))) << stream;
    EXPECT_EQ(rows[index][2], LanguageText(probe.Stream("subtitle", index, "tags.language"))) << stream;
  }
}

TEST_P(InspectorShownTextsTest, EachTabShowsWhatFfprobeReports) {
  const InspectedClip clip = GetParam();
  const std::string path = tavrel::test::MadeInspectedClip(tavrel::test::FixturePath("inspector"), clip);
  ASSERT_FALSE(path.empty()) << clip.name;
  auto document = tavrel::test::OpenShownDocument(std::string("inspector/") + clip.name);
  // A track whose header gives no bit rate (PCM in a movie) has the one its index measures.
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return !document->IsIndexing(); })) << "the file's index";
  inspector_ = tavrel::test::ShownInspector();
  ASSERT_NE(inspector_->presentation_(), nullptr);
  const ProbedFile probe(path);
  ASSERT_FALSE(probe.Format("format_name").empty()) << "ffprobe read nothing of " << path;

  {
    SCOPED_TRACE("container");
    ExpectContainerTab(path, probe);
  }
  EXPECT_EQ(Visible("NoVideoArea"), probe.Count("video") == 0);
  EXPECT_EQ(Visible("VideoTabInfo"), probe.Count("video") > 0);
  if (probe.Count("video") > 0) {
    SCOPED_TRACE("video");
    ExpectVideoTab(path, probe);
  }
  {
    SCOPED_TRACE("audio");
    ExpectAudioTab(path, probe);
  }
  {
    SCOPED_TRACE("subtitles");
    ExpectSubtitleTab(probe);
  }
}

// In edit mode, with the audio transcoded, each track's bit rate is that of the PCM the export
// writes: the file's rate and channels, at 16 bits a sample for compressed sound and the file's own
// for PCM, whose format the transcode keeps.
TEST_P(InspectorShownTextsTest, TranscodedAudioShowsTheBitRateOfThePcmWritten) {
  const InspectedClip clip = GetParam();
  const std::string path = tavrel::test::MadeInspectedClip(tavrel::test::FixturePath("inspector"), clip);
  ASSERT_FALSE(path.empty()) << clip.name;
  auto document = tavrel::test::OpenShownDocument(std::string("inspector/") + clip.name);
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return !document->IsIndexing(); })) << "the file's index";
  inspector_ = tavrel::test::ShownInspector();
  const ProbedFile probe(path);
  document->editMode = SInspectorController::kEditMode;
  ASSERT_TRUE(inspector_->audioModePopup_());
  inspector_->audioModePopup_()->SelectItemWithTitle("trns");  // "Transcode", by its tag
  auto presentation = inspector_->presentation_();
  ASSERT_NE(presentation, nullptr);
  ASSERT_EQ(presentation->audioExportMode(), SPresentation::ExportModes::Transcode);
  const auto tracks = presentation->audioTracks();
  ASSERT_EQ(tracks.size(), probe.Count("audio"));
  for (size_t index = 0; index < tracks.size(); ++index) {
    SCOPED_TRACE("a:" + std::to_string(index));
    presentation->audioTrackController()->ClearSelection();
    presentation->audioTrackController()->AddToSelection(tracks[index]);
    const int pcmBits = Whole(probe.Stream("audio", index, "bits_per_sample"));
    const bool pcm = probe.Stream("audio", index, "codec_name").rfind("pcm_", 0) == 0;
    const int bits = pcm ? pcmBits : 16;
    const long long rate = Whole(probe.Stream("audio", index, "sample_rate"));
    const long long channels = Whole(probe.Stream("audio", index, "channels"));
    EXPECT_EQ(Shown("AudioBitRate"), BitRateText(std::to_string(rate * channels * bits)));
    EXPECT_EQ(Shown("AudioBitDepth"), std::to_string(bits));
  }
  // Back to passing the sound through: the file's own bit rates.
  inspector_->audioModePopup_()->SelectItemWithTitle("pass");
  presentation = inspector_->presentation_();
  for (size_t index = 0; index < presentation->audioTracks().size(); ++index) {
    const std::string bitRate = probe.Stream("audio", index, "bit_rate");
    if (bitRate.empty()) continue;
    presentation->audioTrackController()->ClearSelection();
    presentation->audioTrackController()->AddToSelection(presentation->audioTracks()[index]);
    EXPECT_EQ(Shown("AudioBitRate"), BitRateText(bitRate)) << "a:" << index;
  }
}

INSTANTIATE_TEST_SUITE_P(GeneratedFiles, InspectorShownTextsTest, testing::ValuesIn(tavrel::test::kInspectedClips),
                         [](const testing::TestParamInfo<InspectedClip>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace

// A movie exported from an MP4 is a QuickTime movie by its own brands, not the source's.
TEST(InspectorExportTagsTest, AnExportedMovieCarriesItsOwnBrands) {
  tavrel::test::InspectorApplication();
  const InspectedClip clip = tavrel::test::kInspectedClips[0];
  const std::string source = tavrel::test::MadeInspectedClip(tavrel::test::FixturePath("inspector"), clip);
  ASSERT_FALSE(source.empty());
  ASSERT_EQ(ProbedFile(source).Format("tags.major_brand"), "isom");
  auto document = tavrel::test::OpenShownDocument(std::string("inspector/") + clip.name);
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return !document->IsIndexing(); })) << "the file's index";
  const tavrel::test::TemporaryFolder folder("tavrel-inspector-export-tags");
  const std::string destination = folder.At("exported.mov");
  auto queue = Zell::DCreate<tavrel::test::TestExportQueue>();
  auto session = Zell::DCreate<SExportSession>();
  session->Setup(destination, document, nullptr);
  queue->QueueExportSession(session);
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return session->currentState() == SExportSession::ExportState::Ended; }))
      << "the export's end";
  ASSERT_TRUE(session->exportSuccessful());
  const ProbedFile after(destination);
  EXPECT_EQ(after.Format("tags.major_brand"), "qt  ");
  EXPECT_EQ(after.Format("tags.compatible_brands"), "qt  ");
  for (const auto& [key, value] : after.FormatTags())
    EXPECT_EQ(value.find("isom"), std::string::npos) << key << " = " << value << " is the source's brand";
  tavrel::test::CloseAllDocuments();
}

// In edit mode an audio track's language is chosen from the language list, as the subtitles' is.
TEST(InspectorAudioLanguageTest, EditModeChoosesTheTracksLanguageFromTheList) {
  tavrel::test::InspectorApplication();
  for (const auto& [name, creator] : Tavrel::ProductFormatters()) Zell::DFormatters()->Register(name, creator);
  const InspectedClip clip = tavrel::test::kInspectedClips[2];
  ASSERT_FALSE(tavrel::test::MadeInspectedClip(tavrel::test::FixturePath("inspector"), clip).empty());
  auto document = tavrel::test::OpenShownDocument(std::string("inspector/") + clip.name);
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
