// Saving the player's current frame: the name and format the panel proposes, the format written for
// the extension chosen, the error shown for a failed write, and the export preferences set either way.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FrameSamples.h"
#include "PackageTestSupport.h"
#include "app/controller/DWindowController.h"
#include "app/panels/DFilePanel.h"
#include "app/preferences/DPreferences.h"
#include "core/object/DCreate.h"
#include "document/document/SDocument.h"
#include "media/asset/MoxAsset.h"
#include "media/presentation/SPresentation.h"
#include "mox/base/CString.h"
#include "mox/base/RObject.h"
#include "mox/MoxFixtures.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"
#include "video/drawing/IPlayerCurrentFrame.h"
#include "views/window/DWindowXp.h"

namespace Mox = Quillmarsh::Mox;

namespace {

// Wraps the shared helper to add a frame number, which the export puts at the end of the proposed
// file name: number 120 gives "clip_120".
MoxPtr<Mox::CVideoSample> Frame(int32_t width, int32_t height, int32_t number) {
  auto sample = tavrel::test::Frame(width, height, 0);
  sample->SetFrameNumber(number);
  return sample;
}

// One pass that yields a frame of the target size.
class PassThroughProcessor : public FrameImageProcessor {
 public:
  // The setters accept whatever the document asks for and drop it, so the written picture depends
  // on the target size alone.
  Status SetInputProperties(const Mox::CVideoProperties*) override { return Mox::kOK; }
  Status SetDeinterlacingMode(int32_t) override { return Mox::kOK; }
  Status SetTargetFieldOrder(int32_t) override { return Mox::kOK; }
  Status SetCrop(Mox::Rectangle32) override { return Mox::kOK; }
  Status SetResizeMode(int32_t, double, double, double, double) override { return Mox::kOK; }
  // The size has to be kept, because the output properties and the target sample are both built
  // from it. Without this call they would be asked for at 0x0.
  Status SetTargetDimensions(int32_t width, int32_t height) override {
    width_ = width;
    height_ = height;
    return Mox::kOK;
  }
  Status ForceFormatConversion(bool) override { return Mox::kOK; }
  Status Begin() override { return Mox::kOK; }
  Status GetOutputProperties(Mox::CVideoProperties*& out) override {
    // Detach gives the reference to the caller through the raw pointer; otherwise the temporary
    // smart pointer would release it at the end of the statement.
    out = tavrel::test::Properties(width_, height_).Detach();
    return Mox::kOK;
  }
  Status AddSourceSample(Mox::CVideoSample*, Mox::CSubtitleSample*) override { return Mox::kOK; }
  Status GetTargetSample(Mox::CVideoSample*& out) override {
    out = Frame(width_, height_, 0).Detach();
    return Mox::kOK;
  }

 private:
  int32_t width_ = 0, height_ = 0;
};

// Swaps only the frame processor for the pass-through one. The panel, the choice of format, the
// writing and the preferences remain SDocument's own, and those are what the tests check.
class ExportDocument : public SDocument {
 protected:
  std::unique_ptr<FrameImageProcessor> CreateFrameProcessor() override {
    return std::make_unique<PassThroughProcessor>();
  }
};

// A window that shows nothing and turns error messages into a list, so a test can check both their
// text and their number.
class ErrorWindow : public Zell::DWindowXp {
 public:
  void Show(bool) override {}
  void Hide() override {}
  void Close() override {}
  void Activate() override {}
  void ShowError(const std::string& message) override { errors.push_back(message); }

  std::vector<std::string> errors;
};

// Plays two parts for the document: the main window controller, through which errors reach the
// window, and the source of the current frame and its properties.
class FramePlayer : public Zell::DWindowController, public Tavrel::IPlayerCurrentFrame {
 public:
  // Left empty because SetUp hands the controller its window through SetWindow.
  void LoadWindow() override {}
  MoxPtr<Mox::CVideoProperties> CurrentVideoProperties() const override { return properties; }
  // Returns the public member by reference, so a test that replaces the player's frame changes
  // what the next export sees.
  const Tavrel::VideoSampleSet& CurrentSampleSet() const override { return frame; }

  MoxPtr<Mox::CVideoProperties> properties = tavrel::test::Properties(64, 48);
  Tavrel::VideoSampleSet frame;
};

// The values of every quantisation table of a baseline JPEG file; empty when there is none.
std::vector<int> QuantisationValues(const std::string& data) {
  std::vector<int> values;
  // Starts at 2 to step over the start-of-image marker, which has no length. The bound keeps the
  // two marker bytes and the two length bytes inside the data.
  for (size_t at = 2; at + 4 <= data.size() && static_cast<unsigned char>(data[at]) == 0xFF;) {
    const auto marker = static_cast<unsigned char>(data[at + 1]);
    // The length is big-endian and counts its own two bytes but not the marker. Bytes 00 43 give
    // 67: two for the length, one table header and 64 one-byte values.
    const size_t length = static_cast<unsigned char>(data[at + 2]) * 256u + static_cast<unsigned char>(data[at + 3]);
    // Compressed data follows the scan header without segment lengths, so the walk from marker to
    // marker cannot go further.
    if (marker == 0xDA) break;  // the scan starts
    if (marker == 0xDB) {
      // One segment may hold several tables back to back, each with its own header byte, so the
      // loop runs to the segment's end instead of reading a single table.
      for (size_t table = at + 4; table < at + 2 + length;) {
        const bool wide = (static_cast<unsigned char>(data[table]) >> 4) != 0;
        ++table;
        for (int n = 0; n < 64; ++n, table += wide ? 2 : 1) values.push_back(static_cast<unsigned char>(data[table]));
      }
    }
    // The 2 is for the marker, which the length leaves out. With a length of 67 the next marker is
    // 69 bytes on.
    at += 2 + length;
  }
  return values;
}

class FrameExportTest : public testing::Test {
 protected:
  void SetUp() override {
    // Must come before any export: an earlier destination left in the preferences would change the
    // proposed folder and format, and the cancel test needs both keys unset.
    ASSERT_TRUE(tavrel::test::FreshPreferences());
    ASSERT_FALSE(folder.Path().empty());
    // The source is named clip.mov; its media is a generated clip.
    source = folder.At("clip.mov");
    // The link gives the media a known name and folder. The reader is opened through it, so the
    // proposals come out as "clip" and the temporary folder, whatever the fixture is called.
    ASSERT_EQ(symlink(tavrel::test::FixturePath("quicktime.mov").c_str(), source.c_str()), 0);
    Mox::RObject<Mox::CString> name(new Mox::CString(source.c_str()));
    reader = Mox::RObject<Mox::CAssetReader2>(Mox::CAssetReader2::Create(name.get()));
    ASSERT_TRUE(reader);
    auto asset = Zell::DCreate<MoxAsset>();
    ASSERT_EQ(asset->LoadTracks(reader.get()).Type(), Zell::DError::kNoError);
    ASSERT_TRUE(asset->videoTrack());
    presentation->asset = asset;
    document->presentation = presentation;
    // The size matches the player's 64x48 properties, and 120 is the number the proposed names are
    // expected to end in.
    player->frame.videoSample = Frame(64, 48, 120);
    // The document finds the frame, the video properties and the error window through this
    // controller.
    document->mainWindowController_ = player;
    player->SetWindow(window);
    // Answers in the panel's place. Each request is recorded before it is answered, so a cancelled
    // export can still be inspected.
    previousScript = Zell::DFilePanel::SetDialogScript([this](const Zell::DFilePanelRequest& request) {
      requests.push_back(request);
      Zell::DFilePanelAnswer answer;
      // An unset answerPath means the user cancels, which is the default; a test that wants a file
      // written sets the path first.
      answer.confirmed = !answerPath.empty();
      if (answer.confirmed) answer.paths = {answerPath};
      return answer;
    });
  }
  // The script captures this fixture, so it must not stay installed once the fixture is gone.
  void TearDown() override { Zell::DFilePanel::SetDialogScript(previousScript); }

  std::string Preference(const std::string& key) { return Zell::DPrefs()->AsStringForKeyPath(key); }

  // Declared first and therefore destroyed last, after the reader opened on the link inside it.
  tavrel::test::TemporaryFolder folder{"tavrel-frame-export"};
  std::string source;
  Mox::RObject<Mox::CAssetReader2> reader;
  std::shared_ptr<ExportDocument> document = Zell::DCreate<ExportDocument>();
  std::shared_ptr<SPresentation> presentation = Zell::DCreate<SPresentation>();
  std::shared_ptr<FramePlayer> player = Zell::DCreate<FramePlayer>();
  std::shared_ptr<ErrorWindow> window = Zell::DCreate<ErrorWindow>();
  Zell::DFilePanel::DialogScript previousScript;
  std::vector<Zell::DFilePanelRequest> requests;
  std::string answerPath;
};

TEST_F(FrameExportTest, ProposesTheSourceNameWithTheFrameNumberAsPng) {
  document->ExportFrameImage();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].caption, "Export single frame");
  // The name is proposed without an extension; the suffix goes to the panel separately.
  EXPECT_EQ(requests[0].proposedName, "clip_120");
  EXPECT_EQ(requests[0].defaultSuffix, "png");
  EXPECT_EQ(requests[0].nameFilters, (std::vector<std::string>{"PNG File (*.png)", "JPEG File (*.jpeg)"}));
  EXPECT_EQ(requests[0].startFolder, folder.Path()) << "the source's folder without an earlier export";
}

TEST_F(FrameExportTest, AnAssetWithoutReaderPathProposesFrame) {
  auto asset = Zell::DCreate<MoxAsset>();
  // Only the track is carried over, which lets the export get as far as the panel. This asset was
  // never loaded from a reader, so it has no path to take a name from.
  asset->videoTrack = presentation->asset()->videoTrack();
  presentation->asset = asset;
  document->ExportFrameImage();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].proposedName, "Frame_120");
}

TEST_F(FrameExportTest, AnEarlierJpgDestinationProposesJpegInItsFolder) {
  const std::string elsewhere = folder.MakeFolder("stills");
  Zell::DPrefs()->SetStringForKeyPath("PreviousExportSource", presentation->asset()->path());
  // Only the folder exists, not the file. The upper-case "JPG" must still select the JPEG filter,
  // and the suffix proposed is "jpeg", not the old spelling.
  Zell::DPrefs()->SetStringForKeyPath("PreviousExportDestination", elsewhere + "/last.JPG");
  document->ExportFrameImage();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].proposedName, "clip_120");
  EXPECT_EQ(requests[0].defaultSuffix, "jpeg");
  EXPECT_EQ(requests[0].selectedNameFilter, "JPEG File (*.jpeg)");
  EXPECT_EQ(requests[0].startFolder, elsewhere);
}

TEST_F(FrameExportTest, WritesJpegAtFullQualityForJpgAndPngDataOtherwise) {
  struct Row {
    const char* name;
    bool jpeg;
  };
  // An extension that is neither JPEG spelling, or none at all, yields PNG data under the name
  // exactly as answered; "x.bmp" stays "x.bmp".
  for (const Row& row :
       {Row{"x.jpg", true}, Row{"x.JPEG", true}, Row{"x.bmp", false}, Row{"noextension", false}, Row{"x.png", false}}) {
    SCOPED_TRACE(row.name);
    answerPath = folder.At(row.name);
    document->ExportFrameImage();
    const std::string data = tavrel::test::TemporaryFolder::Read(answerPath);
    ASSERT_FALSE(data.empty());
    if (row.jpeg) {
      ASSERT_EQ(data.substr(0, 2), "\xFF\xD8");
      const std::vector<int> tables = QuantisationValues(data);
      ASSERT_FALSE(tables.empty());
      // Looking at the tables proves the quality setting itself, which the size or the look of the
      // picture would not.
      for (int value : tables) ASSERT_EQ(value, 1) << "quality 100 quantises every coefficient by 1";
    } else {
      EXPECT_EQ(data.substr(0, 8), "\x89PNG\r\n\x1A\n");
    }
    // Checked for each row, since each export has to replace the destination the one before it
    // stored.
    EXPECT_EQ(Preference("PreviousExportDestination"), answerPath);
    EXPECT_EQ(Preference("PreviousExportSource"), source);
  }
  EXPECT_TRUE(window->errors.empty());
}

TEST_F(FrameExportTest, AFailedWriteIsShownAndStillSetsBothPreferences) {
  // The folder "missing" is never created, so the panel is confirmed but the file cannot be opened
  // for writing.
  answerPath = folder.At("missing/x.png");
  document->ExportFrameImage();
  ASSERT_EQ(window->errors.size(), 1u);
  EXPECT_EQ(window->errors[0], "Failed to write current video frame to image file: " + answerPath);
  EXPECT_EQ(Preference("PreviousExportDestination"), answerPath);
  EXPECT_EQ(Preference("PreviousExportSource"), source);
}

TEST_F(FrameExportTest, CancellingChangesNoPreference) {
  document->ExportFrameImage();
  // Shows that the panel was really reached, so the unset preferences below come from the cancel
  // and not from an export that stopped earlier.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(Zell::DPrefs()->IsPopulatedForKeyPath("PreviousExportDestination"));
  EXPECT_FALSE(Zell::DPrefs()->IsPopulatedForKeyPath("PreviousExportSource"));
}

TEST_F(FrameExportTest, WithoutAFrameNothingIsAskedAndTheReasonIsLogged) {
  tavrel::test::LogCapture log;
  player->frame = Tavrel::VideoSampleSet();
  document->ExportFrameImage();
  EXPECT_TRUE(log.Contains("failed to export video frame. no current sample.")) << log.Text();
  // The frame is put back so that the export gets past the sample check and stops at the missing
  // properties instead.
  player->frame.videoSample = Frame(64, 48, 1);
  player->properties.Release();
  document->ExportFrameImage();
  EXPECT_TRUE(log.Contains("failed to export video frame. no video properties.")) << log.Text();
  document->mainWindowController_ = nullptr;
  document->ExportFrameImage();
  EXPECT_TRUE(log.Contains("failed to export video frame. no player controller.")) << log.Text();
  // Covers all three attempts: each gave up before asking the user for a file name.
  EXPECT_TRUE(requests.empty());
}

}  // namespace
