// The export session over a transcoder and a writer that play the media layer's part: the set-up
// (time scale, trim, metadata), the throttled reports, the ends and their status, cancelling, and
// the queue going on after each end.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "ExportTestSupport.h"
#include "core/util/DPath.h"
#include "media/asset/MoxAsset.h"
#include "media/asset/MoxMetadata.h"
#include "mox/props/ContainerProperty.h"
#include "mox/writer/ContainerWriterProperty.h"
#include "support/AlertRecorder.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"
#include "views/controls/DButton.h"

namespace {

using namespace std::chrono_literals;
using Quillmarsh::Mox::CAssetTranscoder;
using ExportState = SExportSession::ExportState;
using tavrel::test::FakeSession;
using tavrel::test::WaitUntil;

// Trims and the session's clock count in ticks, 10000 to the millisecond, while segments and
// transcoder reports count in units of the transcoder's time scale, 1000 to the second unless it
// was preset. A trim point of 3 * kSecond is thus 3000 on the transcoder's side.
constexpr int64_t kTicksPerMs = 10000;
constexpr int64_t kSecond = 10'000'000;

// Reads one property back from the container of the session's writer, which must not be null. The
// buffer starts zeroed and the call is told one byte less than its size, so the text stays
// terminated. A property that cannot be read gives "", the same as an empty one, so a comparison
// with "" means that no text was set.
std::string ContainerText(FakeSession& session, const char* key) {
  char text[64] = {};
  return session.writer->container->GetProperty(key, sizeof text - 1, text) == Quillmarsh::Mox::kOK ? text : "";
}

// Each test gets its own document, queue and folder, with a presentation of 10 s. Sessions come
// from MakeSession, or from Exporting when they should already run; a test then plays the media
// layer by calling Report on the fake transcoder and moves time by setting now_. Reports take
// effect later, through the event loop, hence the WaitUntil after those whose effect is checked.
class ExportSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    document->presentation = presentation;
    presentation->asset()->filename = std::string("clip.mov");
    // Seconds and ticks state the same 10 s and must be changed together. Expected values further
    // down rest on it: a report of 2000 at scale 1000 is a progress of 0.2, and an in point at 4 s
    // with no out point leaves a segment of 6000.
    presentation->durationSeconds = 10.0;
    presentation->durationTicks = 10 * kSecond;
  }

  // A session set up for the document with its clock at now_ (milliseconds).
  std::shared_ptr<FakeSession> MakeSession(const std::string& name = "out.mov") {
    auto session = Zell::DCreate<FakeSession>();
    // The clock is replaced before Setup and before the queue starts the session, so the times it
    // goes by are those of now_, turned from milliseconds into ticks.
    session->SetClock([this] { return now_.load() * kTicksPerMs; });
    session->Setup(folder.At(name), document, nullptr);
    return session;
  }
  // Started through the queue, and exporting.
  std::shared_ptr<FakeSession> Exporting() {
    // The queue runs one export at a time, so this needs a queue with nothing running. With
    // another export under way the session would stay Waiting and the check here would fail.
    auto session = MakeSession();
    queue->QueueExportSession(session);
    EXPECT_EQ(session->currentState(), ExportState::Exporting);
    return session;
  }

  // Declared first and so destroyed last: the clocks of sessions that the queue still holds read
  // it through the fixture. It is atomic so that a reading on another thread is well defined.
  std::atomic<int64_t> now_{0};
  tavrel::test::TemporaryFolder folder{"tavrel-export-session"};
  std::shared_ptr<tavrel::test::ExportDocument> document = Zell::DCreate<tavrel::test::ExportDocument>();
  std::shared_ptr<SPresentation> presentation = Zell::DCreate<SPresentation>();
  std::shared_ptr<tavrel::test::TestExportQueue> queue = Zell::DCreate<tavrel::test::TestExportQueue>();
  tavrel::test::AlertRecorder recorder;
};

TEST_F(ExportSessionTest, SetupWaitsWithTheNameAndTheDefaultTimeScale) {
  auto session = MakeSession();
  EXPECT_EQ(session->currentState(), ExportState::Waiting);
  // The session is named after the asset's file, not after its destination out.mov.
  EXPECT_EQ(session->name(), "clip.mov");
  EXPECT_EQ(session->path(), folder.At("out.mov"));
  EXPECT_EQ(session->transcoder->scale, 1000) << "neither video nor audio";
  EXPECT_TRUE(session->transcoder->segments.empty());
  EXPECT_EQ(ContainerText(*session, Quillmarsh::Mox::ContainerProperty::MovTimeCodeMode), "")
      << "no video, no time-code setting";
}

TEST_F(ExportSessionTest, WithoutAPresentationNothingIsSetUpOrQueued) {
  // Cleared before MakeSession, because Setup is what looks for the presentation. The session then
  // stays NotSetUp, and the queue does not take it in.
  document->presentation = std::shared_ptr<SPresentation>();
  auto session = MakeSession();
  EXPECT_EQ(session->currentState(), ExportState::NotSetUp);
  queue->QueueExportSession(session);
  EXPECT_TRUE(queue->sessions->arrangedObjects().empty());
  EXPECT_EQ(session->transcoder->begins, 0);
}

TEST_F(ExportSessionTest, APresetTimeScaleIsKeptAndTheSessionStillWaitsWithItsTrim) {
  presentation->trimIn = 1 * kSecond;
  presentation->trimOut = 3 * kSecond;
  auto session = Zell::DCreate<FakeSession>();
  // Set before Setup, which chooses a scale of its own only where none is there yet.
  session->transcoder->scale = 90000;
  session->Setup(folder.At("out.mov"), document, nullptr);
  EXPECT_EQ(session->currentState(), ExportState::Waiting);
  EXPECT_EQ(session->name(), "clip.mov");
  EXPECT_EQ(session->transcoder->scale, 90000);
  // A segment is a start and a length, not a start and an end. At 90000 to the second, the trim
  // from 1 s to 3 s starts at 90000 and lasts 2 * 90000 = 180000.
  EXPECT_EQ(session->transcoder->segments, (std::vector<std::pair<int64_t, int64_t>>{{90000, 180000}}));
  queue->QueueExportSession(session);
  EXPECT_EQ(session->currentState(), ExportState::Exporting);
}

// The trim points are in ticks, the expected pairs are start and length at the default scale of
// 1000. An empty list means that no segment is set and the whole presentation is exported.
struct TrimCase {
  const char* name;
  int64_t in, out;
  std::vector<std::pair<int64_t, int64_t>> segments;  // milliseconds
};

class ExportSessionTrimTest : public ExportSessionTest, public testing::WithParamInterface<TrimCase> {};

TEST_P(ExportSessionTrimTest, TheSegmentFollowsTheTrim) {
  presentation->trimIn = GetParam().in;
  presentation->trimOut = GetParam().out;
  // Capturing starts before MakeSession, since the message is written during Setup.
  tavrel::test::LogCapture log;
  auto session = MakeSession();
  EXPECT_EQ(session->currentState(), ExportState::Waiting);
  EXPECT_EQ(session->transcoder->segments, GetParam().segments);
  // The message is due only where a trim was asked for and dropped. NoTrim has no segments either,
  // but its in point is 0, which tells it apart from OutAtIn and OutBeforeIn.
  EXPECT_EQ(log.Contains("Trimming canceled as the outpoint is not after the in point."),
            GetParam().segments.empty() && GetParam().in != 0);
}

INSTANTIATE_TEST_SUITE_P(Trims, ExportSessionTrimTest,
                         testing::Values(TrimCase{"NoTrim", 0, SPresentation::kNoTrimOut, {}},
                                         TrimCase{"InAndOut", 1 * kSecond, 3 * kSecond, {{1000, 2000}}},
                                         // Without an out point the segment ends where the presentation does.
                                         TrimCase{"InOnly", 4 * kSecond, SPresentation::kNoTrimOut, {{4000, 6000}}},
                                         TrimCase{"OutOnly", 0, 2 * kSecond, {{0, 2000}}},
                                         TrimCase{"OutAtIn", 2 * kSecond, 2 * kSecond, {}},
                                         TrimCase{"OutBeforeIn", 2 * kSecond, 1 * kSecond, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportSessionTest, MetadataIsCopiedButNeverTheTimeCodeOrAWriterSetting) {
  // Returns the base type, as the asset's metadata list is filled with plain objects.
  auto item = [](const char* key, const char* value) {
    auto metadata = Zell::DCreate<MoxMetadata>();
    metadata->key = std::string(key);
    metadata->value = std::string(value);
    return std::shared_ptr<Zell::DObject>(metadata);
  };
  // Only the title may reach the container. The other three keys would set the time code or steer
  // the writer itself, so a source file carrying them could change how the movie is written.
  presentation->asset()->metadata = {item("com.apple.quicktime.title", "Film"),
                                     item(Quillmarsh::Mox::ContainerProperty::TimeCode, "01:00:00:00"),
                                     item(Quillmarsh::Mox::ContainerWriterProperty::MovClapMode, "\x01"),
                                     item(Quillmarsh::Mox::ContainerProperty::MovTimeCodeMode, "5")};
  tavrel::test::LogCapture log;
  auto session = MakeSession();
  EXPECT_EQ(ContainerText(*session, "com.apple.quicktime.title"), "Film");
  EXPECT_EQ(ContainerText(*session, Quillmarsh::Mox::ContainerProperty::TimeCode), "");
  EXPECT_EQ(ContainerText(*session, Quillmarsh::Mox::ContainerWriterProperty::MovClapMode), "");
  EXPECT_EQ(ContainerText(*session, Quillmarsh::Mox::ContainerProperty::MovTimeCodeMode), "");
  EXPECT_TRUE(log.Contains("The metadata item (mov.clap.mode) names a setting of the container writer"));
  EXPECT_TRUE(log.Contains("The metadata item (mov.timecode.mode) names a setting of the container writer"));
}

// The clock is at 0 when the export starts. The report at 1100 ms is more than a second later and
// passes; the two at 1400 ms come 300 ms after it and are dropped; kDone at the same 1400 ms is
// handled all the same, since a dropped end would leave the session exporting for good.
TEST_F(ExportSessionTest, RunReportsCloserThanASecondAreDroppedAndTheEndIsHandledAtOnce) {
  auto session = Exporting();
  EXPECT_EQ(session->exportProgressMessage(), "Starting");
  std::vector<double> shown;
  // Counter and observer are attached after the start, so they see only what the reports below
  // cause.
  tavrel::test::NotificationCounter updates(*session, "ExportProgress");
  session->AddObserver(queue, "ExportProgress", [&] { shown.push_back(session->exportProgress()); });

  now_ = 1100;
  EXPECT_EQ(session->transcoder->Report(CAssetTranscoder::kRunning, 2000), 0);  // 2 s of 10
  // The first report has to arrive before the clock moves on, or the later ones would not be
  // measured against it.
  ASSERT_TRUE(WaitUntil([&] { return updates.count == 1; }));
  now_ = 1400;
  session->transcoder->Report(CAssetTranscoder::kRunning, 3000);
  session->transcoder->Report(CAssetTranscoder::kIdle, 3000);
  session->transcoder->Report(CAssetTranscoder::kDone, 10000);
  ASSERT_TRUE(WaitUntil([&] { return session->currentState() == ExportState::Ended; }));
  // 0.2 is 2000 of 10000 units; 1.0 comes from the end. A report of 3000 let through would have
  // added 0.3 between them.
  EXPECT_EQ(shown, (std::vector<double>{0.2, 1.0})) << "the two later progress reports never arrived";
  EXPECT_EQ(session->exportProgressMessage(), "Complete");
  EXPECT_TRUE(session->exportSuccessful());
  EXPECT_FALSE(session->exportActive());
  EXPECT_EQ(session->writer->ends, 1);
  EXPECT_EQ(session->transcoder->ends, 0) << "a finished transcoder is not ended again";

  // Reports after the end change nothing; the session no longer listens.
  now_ = 5000;
  // A report returns 0 while the session listens and -1 once it has ended.
  EXPECT_EQ(session->transcoder->Report(CAssetTranscoder::kRunning, 1000), -1);
  EXPECT_EQ(session->exportProgressMessage(), "Complete");
}

TEST_F(ExportSessionTest, ProgressNeverRunsAheadOfTheIndexing) {
  auto session = Exporting();
  now_ = 2000;
  document->indexing = true;
  document->progress = 0.5;
  // Calls the handler directly, past the throttle: the clock stays at 2000 for all three calls and
  // each still takes effect. Here 8000 of 10000 would be 0.8, but only half the source is indexed,
  // so the progress is held at 0.5 and the text says why.
  session->HandleTranscoderState(CAssetTranscoder::kRunning, 8000);
  EXPECT_EQ(session->exportProgressMessage(), "Indexing...");
  EXPECT_DOUBLE_EQ(session->exportProgress(), 0.5);
  EXPECT_EQ(document->durationUpdates, 1);
  // 0.4 lies below the indexed 0.5, so it is shown as it is, with the usual text, although
  // indexing still goes on.
  session->HandleTranscoderState(CAssetTranscoder::kRunning, 4000);
  EXPECT_EQ(session->exportProgressMessage(), "Exporting...");
  EXPECT_DOUBLE_EQ(session->exportProgress(), 0.4);
  document->indexing = false;
  // 80000 of 10000 would be 8.0.
  session->HandleTranscoderState(CAssetTranscoder::kRunning, 80000);
  EXPECT_EQ(session->exportProgressMessage(), "Exporting...");
  EXPECT_DOUBLE_EQ(session->exportProgress(), 1.0) << "clamped";
}

// Without a reason from the media layer the user still hears what went wrong, in the row and in one
// alert.
TEST_F(ExportSessionTest, AFailReportEndsTheExportAsFailed) {
  auto session = Exporting();
  session->transcoder->Report(CAssetTranscoder::kFailed, 0);
  ASSERT_TRUE(WaitUntil([&] { return session->currentState() == ExportState::Ended; }));
  EXPECT_EQ(session->exportProgressMessage(), "Failed: The media could not be read or written.");
  EXPECT_DOUBLE_EQ(session->exportProgress(), 1.0);
  EXPECT_FALSE(session->exportSuccessful());
  ASSERT_TRUE(WaitUntil([&] { return !recorder.alerts.empty(); })) << "the failure's alert";
  session->Cleanup();  // ending again tells nothing new
  // Gives a second alert, if one were on its way, the chance to arrive before the list is
  // compared.
  QCoreApplication::processEvents();
  EXPECT_EQ(recorder.alerts, (std::vector<std::string>{"Export Failed | \"out.mov\" could not be exported. | "
                                                       "The media could not be read or written."}));
}

// The reason the media layer gives goes into the failure's log line, the progress row and the alert;
// the first one given is the export's.
TEST_F(ExportSessionTest, AFailureKeepsTheFirstReasonTheMediaLayerGave) {
  tavrel::test::LogCapture log;
  auto session = Exporting();
  // Both sides fail with different reasons. The transcoder's comes first, through its report; the
  // writer's follows when the session ends the writer. The row and the alert keep the first, while
  // the log has a line for each.
  session->transcoder->failureReason = "No space left on device";
  session->writer->failureReason = "Input/output error";
  session->writer->endResult = Quillmarsh::Mox::kErrIO;
  session->transcoder->Report(CAssetTranscoder::kFailed, 0);
  ASSERT_TRUE(WaitUntil([&] { return session->currentState() == ExportState::Ended; }));
  EXPECT_EQ(session->exportProgressMessage(), "Failed: No space left on device");
  EXPECT_EQ(session->FailureReason(), "No space left on device");
  ASSERT_TRUE(WaitUntil([&] { return !recorder.alerts.empty(); })) << "the failure's alert";
  EXPECT_EQ(recorder.alerts, (std::vector<std::string>{"Export Failed | \"out.mov\" could not be exported. | "
                                                       "No space left on device."}));
  EXPECT_TRUE(log.Contains("Transcoder failed: No space left on device.")) << log.Text();
  EXPECT_TRUE(log.Contains("Asset writer failed while ending with result -19005: Input/output error.")) << log.Text();
}

// A flag set to false makes that one call fail. Each case below clears a single flag, so the text
// shown can be traced to one step.
struct EndFailureCase {
  const char* name;
  bool writerBegins, transcoderBegins, writerEnds, transcoderEnds;
  const char* shown;  // the progress row's text
};

class ExportSessionFailureTest : public ExportSessionTest, public testing::WithParamInterface<EndFailureCase> {};

// None of these failures may read as a success.
TEST_P(ExportSessionFailureTest, EndsFailed) {
  const auto& c = GetParam();
  auto session = MakeSession();
  if (!c.writerBegins) session->writer->beginResult = Quillmarsh::Mox::kErrIO;
  if (!c.transcoderBegins) session->transcoder->beginResult = Quillmarsh::Mox::kErrFailed;
  if (!c.writerEnds) session->writer->endResult = Quillmarsh::Mox::kErrIO;
  if (!c.transcoderEnds) session->transcoder->endResult = Quillmarsh::Mox::kErrFailed;
  queue->QueueExportSession(session);
  // If either begin fails, the session ends by itself as the queue starts it, and there is nothing
  // left to report.
  if (c.writerBegins && c.transcoderBegins) {
    if (c.transcoderEnds) {
      // Covers a failing writer end: kDone makes the session finish the writer, whose end then
      // returns the error.
      session->transcoder->Report(CAssetTranscoder::kDone, 10000);
    } else {
      // Still running when its end is asked for.
      session->transcoder->state = CAssetTranscoder::kRunning;
      session->Cleanup();
    }
  }
  ASSERT_TRUE(WaitUntil([&] { return session->currentState() == ExportState::Ended; }));
  EXPECT_EQ(session->exportProgressMessage(), c.shown);
  EXPECT_FALSE(session->exportSuccessful());
  ASSERT_TRUE(WaitUntil([&] { return !recorder.alerts.empty(); })) << "the failure's alert";
  // One alert for each failed export, whichever step failed.
  EXPECT_EQ(recorder.alerts.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ExportSessionFailureTest,
    testing::Values(
        EndFailureCase{"WriterBegin", false, true, true, true, "Failed: The movie could not be started."},
        EndFailureCase{"TranscoderBegin", true, false, true, true, "Failed: The export could not be started."},
        EndFailureCase{"WriterEnd", true, true, false, true, "Failed: The movie could not be finished."},
        EndFailureCase{"TranscoderEnd", true, true, true, false, "Failed: The export could not be finished."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportSessionTest, AWriterThatCannotBeCreatedEndsFailedAndLeavesNoFile) {
  auto session = Zell::DCreate<FakeSession>();
  // The null writer stands for one that could not be created. Setup accepts it and the session
  // waits like any other; the failure shows only when its turn comes.
  session->writer = nullptr;
  // BeginExport uses this session, so the test can hold on to the one that the document sets up
  // and queues.
  document->nextSession = session;
  const std::string destination = folder.At("out.mov");
  auto exporting = Exporting();  // the failing export waits for its turn
  document->BeginExport(destination);
  EXPECT_EQ(session->currentState(), ExportState::Waiting);
  EXPECT_TRUE(Zell::DPath::Exists(destination)) << "the placeholder";
  // Ending the running export is what gives the failing one its turn.
  exporting->transcoder->Report(CAssetTranscoder::kDone, 10000);
  ASSERT_TRUE(WaitUntil([&] { return session->currentState() == ExportState::Ended; }));
  EXPECT_EQ(session->exportProgressMessage(), "Failed: The movie could not be created at its destination.");
  EXPECT_FALSE(session->exportSuccessful());
  // The missing writer is noticed before the transcoder is begun.
  EXPECT_EQ(session->transcoder->begins, 0);
  // The placeholder made by BeginExport goes with the failure, so no empty file is left where a
  // movie was expected.
  EXPECT_FALSE(Zell::DPath::Exists(destination));
}

TEST_F(ExportSessionTest, ASessionCancelledWhileWaitingEndsAndTheNextOneStarts) {
  auto first = Exporting();
  auto second = MakeSession("second.mov");
  auto third = MakeSession("third.mov");
  // An empty file plays the part of the placeholder. The session learns of it through
  // SetPlaceholderPath and removes it when it ends without a movie.
  const std::string placeholder = folder.Write("second.mov", "");
  second->SetPlaceholderPath(placeholder);
  queue->QueueExportSession(second);
  queue->QueueExportSession(third);
  EXPECT_EQ(second->currentState(), ExportState::Waiting);

  second->Cancel();
  // Checked without waiting: Cancel ends the session before it returns, unlike a report, which is
  // handled later.
  EXPECT_EQ(second->currentState(), ExportState::Ended);
  EXPECT_EQ(second->exportProgressMessage(), "Cancelled");
  EXPECT_FALSE(second->exportSuccessful());
  EXPECT_FALSE(Zell::DPath::Exists(placeholder));
  EXPECT_EQ(third->currentState(), ExportState::Waiting) << "one export at a time";

  first->transcoder->Report(CAssetTranscoder::kDone, 10000);
  // When the first export ends, the queue passes over the cancelled session and starts the third.
  ASSERT_TRUE(WaitUntil([&] { return third->currentState() == ExportState::Exporting; }));
  EXPECT_EQ(second->transcoder->begins, 0);
  second->Start();
  EXPECT_EQ(second->currentState(), ExportState::Ended) << "a cancelled session never starts";
}

TEST_F(ExportSessionTest, TheCancelButtonCancelsARunningExportAndAnEndedOneStaysAsItIs) {
  auto session = Exporting();
  auto cancel = Zell::DCreate<Zell::DButton>();
  // Assigning the button connects its click to the session; notifying the click's observers then
  // acts as a press.
  session->cancelButton = cancel;
  cancel->click_.NotifyObservers();
  EXPECT_EQ(session->currentState(), ExportState::Ended);
  EXPECT_EQ(session->transcoder->ends, 1) << "a running transcode is ended";
  EXPECT_EQ(session->exportProgressMessage(), "Cancelled");
  EXPECT_TRUE(session->exportCancelled());
  EXPECT_FALSE(session->exportSuccessful());

  // Also shows that cancelling freed the queue, since Exporting expects this session to start at
  // once.
  auto finished = Exporting();
  finished->transcoder->Report(CAssetTranscoder::kDone, 10000);
  ASSERT_TRUE(WaitUntil([&] { return finished->currentState() == ExportState::Ended; }));
  // Cancelling after the end must not turn a finished movie into a cancelled one: text and success
  // stay as they were.
  finished->Cancel();
  EXPECT_EQ(finished->exportProgressMessage(), "Complete");
  EXPECT_TRUE(finished->exportSuccessful());
}

}  // namespace
