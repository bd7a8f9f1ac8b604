// "cmd_export_image": a movie's current frame reaches the save panel; each failing step of the
// conversion is logged with its own text and stops the steps after it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShellTesting.h"
#include "app/panels/DFilePanel.h"
#include "core/object/DCreate.h"
#include "document/FrameSamples.h"
#include "document/document/FrameImageProcessor.h"
#include "document/document/SDocument.h"
#include "media/asset/MoxAsset.h"
#include "media/presentation/SPresentation.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/MoxFixtures.h"
#include "mox/base/Status.h"
#include "shell/SAppController.h"
#include "support/LogCapture.h"
#include "video/drawing/IPlayerCurrentFrame.h"
#include "views/QtApplication.h"

namespace {

namespace Mox = Quillmarsh::Mox;

// A processor whose step `failing` (1 to 5, in the conversion's order) answers an error, and whose
// last step may give no sample; every conversion step it is asked for is recorded.
class StepProcessor : public FrameImageProcessor {
 public:
  StepProcessor(int failing, bool noSample, std::vector<std::string>& calls)
      : failing_(failing), noSample_(noSample), calls_(calls) {}
  // The configuring setters succeed without being recorded, so the expected call lists begin with
  // "force" however the document sets the processor up beforehand.
  Status SetInputProperties(const Mox::CVideoProperties*) override { return Mox::kOK; }
  Status SetDeinterlacingMode(int32_t) override { return Mox::kOK; }
  Status SetTargetFieldOrder(int32_t) override { return Mox::kOK; }
  Status SetCrop(Mox::Rectangle32) override { return Mox::kOK; }
  Status SetResizeMode(int32_t, double, double, double, double) override { return Mox::kOK; }
  Status SetTargetDimensions(int32_t, int32_t) override { return Mox::kOK; }
  Status ForceFormatConversion(bool) override { return Step(1, "force"); }
  Status Begin() override { return Step(2, "begin"); }
  // The properties are handed out before Step chooses the result, so `out` is filled even in the
  // row where step 3 fails; the caller has to go by the status, not by the pointer.
  Status GetOutputProperties(Mox::CVideoProperties*& out) override {
    out = tavrel::test::Properties(64, 48).Detach();
    return Step(3, "properties");
  }
  Status AddSourceSample(Mox::CVideoSample*, Mox::CSubtitleSample*) override { return Step(4, "add"); }
  Status GetTargetSample(Mox::CVideoSample*& out) override {
    // With noSample_ set, `out` stays as the caller passed it while the step still answers kOK, so
    // the caller must test the sample as well as the status.
    if (!noSample_) out = tavrel::test::Frame(64, 48, 0).Detach();
    return Step(5, "target");
  }

 private:
  // The name is recorded before the result is chosen, so the failing step is itself the last entry
  // expected: with failing_ at 3 the list is "force", "begin", "properties". A failing_ of 0
  // matches no step, so all five succeed.
  Status Step(int step, const char* name) {
    calls_.push_back(name);
    return step == failing_ ? Mox::kErrFailed : Mox::kOK;
  }
  int failing_;
  bool noSample_;
  // A reference to the document's own list, so the record can still be read after the processor is
  // gone. The document must outlive the processor.
  std::vector<std::string>& calls_;
};

// Replaces just the factory method, so ImageFromFrame runs SDocument's real conversion against the
// scripted processor. `failing` and `noSample` are copied when the processor is created and must
// therefore be set before ImageFromFrame is called.
class StepDocument : public SDocument {
 public:
  int failing = 0;
  bool noSample = false;
  std::vector<std::string> calls;

 protected:
  std::unique_ptr<FrameImageProcessor> CreateFrameProcessor() override {
    return std::make_unique<StepProcessor>(failing, noSample, calls);
  }
};

// One way for the conversion to stop: `failing` is the step that answers an error, with 0 for
// none, `logged` is the message without its line end, and `calls` includes the step that failed.
struct StepRow {
  const char* name;
  int failing;
  bool noSample;
  const char* logged;
  std::vector<std::string> calls;
};

class ConversionStepTest : public testing::TestWithParam<StepRow> {};

TEST_P(ConversionStepTest, LogsItsTextAndMakesNoLaterCall) {
  const StepRow& row = GetParam();
  auto document = Zell::DCreate<StepDocument>();
  document->failing = row.failing;
  document->noSample = row.noSample;
  auto presentation = Zell::DCreate<SPresentation>();
  presentation->asset = Zell::DCreate<MoxAsset>();
  auto track = Zell::DCreate<MoxVideoTrack>();
  // The track, the frame and the input properties all say 64 by 48, so the scripted step is the
  // one thing that differs between the rows.
  track->videoSize = Zell::DSize(64, 48);
  presentation->asset()->videoTrack = track;
  Tavrel::VideoSampleSet frame;
  frame.videoSample = tavrel::test::Frame(64, 48, 0);

  tavrel::test::LogCapture log;
  EXPECT_EQ(document->ImageFromFrame(frame, tavrel::test::Properties(64, 48), presentation, false), nullptr);
  // The added line end makes the message match up to the end of its log line, so a longer message
  // that merely starts with this text fails. The spelling has to equal the logged text exactly.
  EXPECT_TRUE(log.Contains(std::string(row.logged) + "\n")) << log.Text();
  // The "AddSample" and "TargetSample" rows expect the same message, so this list is what tells
  // them apart: four calls for the first, five for the second.
  EXPECT_EQ(document->calls, row.calls);
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, ConversionStepTest,
    testing::Values(StepRow{"Force", 1, false, "failed to force video processor to do format conversion", {"force"}},
                    StepRow{"Begin", 2, false, "failed to begin video processor for image export", {"force", "begin"}},
                    StepRow{"OutputProperties",
                            3,
                            false,
                            "failed to get ouput properties from video processor for image export",
                            {"force", "begin", "properties"}},
                    StepRow{"AddSample",
                            4,
                            false,
                            "failed to add sample to video processor for image export",
                            {"force", "begin", "properties", "add"}},
                    StepRow{"TargetSample",
                            5,
                            false,
                            "failed to add sample to video processor for image export",
                            {"force", "begin", "properties", "add", "target"}},
                    StepRow{"NoSample",
                            0,
                            true,
                            "output sample from video processor for image export is null",
                            {"force", "begin", "properties", "add", "target"}}),
    [](const testing::TestParamInfo<StepRow>& info) { return std::string(info.param.name); });

TEST(FrameExportCommandTest, AMoviesCurrentFrameReachesTheSavePanel) {
  tavrel::test::QtApplication();
  tavrel::test::ProductApplication();
  tavrel::test::CloseDocuments();
  auto controller = Zell::DCreate<SAppController>();
  controller->ApplicationInitialized();
  controller->RegisterCommands();
  std::vector<Zell::DFilePanelRequest> panels;
  // The script replaces the real dialog and keeps a reference to the local `panels`, so the
  // previous script is put back before the test ends.
  auto previous = Zell::DFilePanel::SetDialogScript([&panels](const Zell::DFilePanelRequest& request) {
    panels.push_back(request);
    return Zell::DFilePanelAnswer();
  });
  auto document = controller->OpenDocument(tavrel::test::FixturePath("quicktime.mov"));
  ASSERT_NE(document, nullptr);
  auto player = std::dynamic_pointer_cast<Tavrel::IPlayerCurrentFrame>(document->mainWindowController_());
  ASSERT_NE(player, nullptr);
  // Opening the document does not mean that a frame is there yet. The command exports the current
  // sample, so the test waits for one before it asks whether the command can run.
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return static_cast<bool>(player->CurrentSampleSet().videoSample); }))
      << "the player showed no frame";

  auto command = controller->FindCommand("cmd_export_image");
  ASSERT_TRUE(command->CanExecute());
  command->Execute(nullptr);
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].kind, Zell::DFilePanelRequest::Kind::kSaveFile);
  EXPECT_EQ(panels[0].caption, "Export single frame");
  Zell::DFilePanel::SetDialogScript(previous);
  tavrel::test::CloseDocuments();
}

}  // namespace
