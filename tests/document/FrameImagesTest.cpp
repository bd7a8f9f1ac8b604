// The document's frame images: requests coalesce by key and are decoded in order on the worker, each
// decoded frame reaches its requester on the UI thread, the conversion takes one or two processor
// passes, and a file that never becomes ready does not hold up the document's destruction.

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrameSamples.h"

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "core/object/DCreate.h"
#include "document/document/SDocument.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/base/Status.h"
#include "mox/sample/CPixelDataReference.h"
#include "support/LogCapture.h"
#include "support/WaitLimit.h"

namespace Mox = Quillmarsh::Mox;
using namespace std::chrono_literals;

namespace {

// What the fake reader and processors did, shared between the worker and the test.
struct FrameLog {
  // Not recursive, so a test that holds it to read the lists must not call Call, Release or
  // WaitForSeeks meanwhile.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int64_t> seeks;      // one per decode, in order
  std::vector<std::string> calls;  // the processors' calls; "#n" starts processor n
  // Looked at before the time is recorded, so a held seek does not yet count in seeks.
  bool held = false;               // the next seek waits while set
  // Takes precedence over held and records nothing; WaitForSeeks cannot be used to watch such a
  // file.
  bool neverReady = false;         // every seek answers "not yet available"
  int processors = 0;

  void Call(std::string call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }
  // Clears the flag under the lock, so a seek cannot check it and then miss the wake-up. The
  // notification comes after the inner scope, when a woken thread can take the mutex at once.
  void Release() {
    {
      std::lock_guard lock(mutex);
      held = false;
    }
    changed.notify_all();
  }
  // The condition variable also signals a release, so the count is checked on every wake-up. False
  // means the time limit passed with fewer seeks than asked for.
  bool WaitForSeeks(size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, tavrel::test::kWaitLimit, [&] { return seeks.size() >= count; });
  }
};

using tavrel::test::Frame;
using tavrel::test::Properties;

Tavrel::VideoSampleSet FrameSet() {
  Tavrel::VideoSampleSet set;
  set.videoSample = Frame(64, 48, 0);
  return set;
}

// Stands in for the decoder: a seek records the requested time, and the read after it yields a
// frame made with that time. No media file is involved.
class FakeFrameReader : public Mox::CAssetVideoReader {
 public:
  explicit FakeFrameReader(std::shared_ptr<FrameLog> log) : CAssetVideoReader(kType), log_(std::move(log)) {}

  Mox::CVideoProperties* GetProperties() const override { return Properties(64, 48).Detach(); }

 protected:
  Mox::Status OnBegin() override { return Mox::kOK; }
  // Runs on the document's worker while the test thread uses the same log, hence the lock over the
  // whole body.
  Mox::Status OnSeek(int64_t time, bool) override {
    std::unique_lock lock(log_->mutex);
    if (log_->neverReady) return Mox::kNotYetAvailable;
    // The wait gives up the mutex while it blocks, so the test thread can still call Release.
    log_->changed.wait(lock, [&] { return !log_->held; });
    log_->seeks.push_back(time);
    time_ = time;
    log_->changed.notify_all();
    return Mox::kOK;
  }
  Mox::Status OnReadSample(Mox::CVideoSample*& out) override {
    out = Frame(64, 48, time_).Detach();
    return Mox::kOK;
  }

 private:
  std::shared_ptr<FrameLog> log_;
  int64_t time_ = -1;
};

// Logs every call; each pass yields a black frame of its target size.
class FakeProcessor : public FrameImageProcessor {
 public:
  explicit FakeProcessor(std::shared_ptr<FrameLog> log) : log_(std::move(log)) {
    // Counts up before logging, so the first processor is "#1". A later "#2" in the call list
    // marks where the next pass begins.
    log_->Call("#" + std::to_string(++log_->processors));
  }
  Status SetInputProperties(const Mox::CVideoProperties* properties) override {
    log_->Call("input " + std::to_string(properties->GetWidth()) + "x" + std::to_string(properties->GetHeight()));
    return Mox::kOK;
  }
  Status SetDeinterlacingMode(int32_t mode) override { return Log("deinterlace " + std::to_string(mode)); }
  Status SetTargetFieldOrder(int32_t order) override { return Log("order " + std::to_string(order)); }
  Status SetCrop(Mox::Rectangle32 r) override {
    return Log("crop " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
               std::to_string(r.bottom));
  }
  Status SetResizeMode(int32_t mode, double r, double g, double b, double a) override {
    // Reduces the fill colour to one word: opaque black, 0 0 0 with alpha 1, logs "resize 2 black"
    // for mode 2, and any other value ends in "colour".
    return Log("resize " + std::to_string(mode) + (r == 0 && g == 0 && b == 0 && a == 1 ? " black" : " colour"));
  }
  // Logs the size and also keeps it, since the output properties and the target sample are made
  // from it; that is how a second pass can start from the size of the first.
  Status SetTargetDimensions(int32_t width, int32_t height) override {
    width_ = width;
    height_ = height;
    return Log("target " + std::to_string(width) + "x" + std::to_string(height));
  }
  Status ForceFormatConversion(bool force) override { return Log(force ? "convert" : "no convert"); }
  Status Begin() override { return Log("begin"); }
  // Neither this nor GetTargetSample is logged, so the expected call lists end at "add".
  Status GetOutputProperties(Mox::CVideoProperties*& out) override {
    out = Properties(width_, height_).Detach();
    return Mox::kOK;
  }
  Status AddSourceSample(Mox::CVideoSample*, Mox::CSubtitleSample* burnIn) override {
    return Log(burnIn ? "add with subtitle" : "add");
  }
  Status GetTargetSample(Mox::CVideoSample*& out) override {
    out = Frame(width_, height_, 0).Detach();
    return Mox::kOK;
  }

 private:
  // Returns kOK so that the overrides above can log and succeed in one statement.
  Status Log(std::string call) {
    log_->Call(std::move(call));
    return Mox::kOK;
  }
  std::shared_ptr<FrameLog> log_;
  int32_t width_ = 0, height_ = 0;
};

class FrameImageDocument : public SDocument {
 public:
  // The worker has to stop here and not in the base destructor: by then the log member is already
  // destroyed and the overrides below no longer apply.
  ~FrameImageDocument() override { StopFrameImageWorker(); }  // its reader uses the log

  // Shared, because the reader and the processors each hold a reference of their own.
  std::shared_ptr<FrameLog> log = std::make_shared<FrameLog>();

 protected:
  MoxPtr<Mox::CAssetVideoReader> CreateFrameImageReader() override {
    MoxPtr<Mox::CAssetVideoReader> reader;
    reader.Adopt(new FakeFrameReader(log));
    return reader;
  }
  // A new processor for each request, which is what gives every pass its own number in the log.
  std::unique_ptr<FrameImageProcessor> CreateFrameProcessor() override { return std::make_unique<FakeProcessor>(log); }
};

// Runs the Qt loop until the condition holds; false on the time-out.
bool RunLoopUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + tavrel::test::kWaitLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // Finished images are delivered through the main-thread queue, so they arrive only while this
    // loop runs. The 10 ms limit lets the condition and the deadline be checked again in between.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

class FrameImagesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Zell::DApp());  // the deliveries go through its main-thread queue
    // Both presentations share one track, so a crop or size set on it in a test holds for
    // whichever presentation is passed in.
    for (const auto& presentation : {inspect, edit}) presentation->asset()->videoTrack = track;
    // Matches the 64x48 samples and properties, the size the expected crops and targets are worked
    // out from.
    track->videoSize = Zell::DSize(64, 48);
    document->inspectPresentation = inspect;
    document->editPresentation = edit;
    // Makes inspect the current presentation, so a result that lands in edit was put there on
    // purpose.
    document->presentation = inspect;
  }
  FrameLog& Log() { return *document->log; }

  std::shared_ptr<FrameImageDocument> document = Zell::DCreate<FrameImageDocument>();
  std::shared_ptr<SPresentation> inspect = Zell::DCreate<SPresentation>();
  std::shared_ptr<SPresentation> edit = Zell::DCreate<SPresentation>();
  std::shared_ptr<MoxVideoTrack> track = Zell::DCreate<MoxVideoTrack>();
};

TEST_F(FrameImagesTest, PendingRequestsCoalesceByKeyAndDecodeInOrder) {
  // Has to be set before the first request, or the worker could decode requests before their
  // duplicates are queued.
  Log().held = true;  // the worker is busy with "X" while the others are queued
  document->QueueFrameImageRequest({"X", 1});
  document->QueueFrameImageRequest({"K", 10});
  document->QueueFrameImageRequest({"A", 30});
  document->QueueFrameImageRequest({"K", 20});
  document->QueueFrameImageRequest({"B", 40});
  Log().Release();
  // Four seeks for five requests, since the two for "K" become one.
  ASSERT_TRUE(Log().WaitForSeeks(4));
  std::lock_guard lock(Log().mutex);
  // The second "K" replaces the time, 10 by 20, but keeps the place of the first, so 20 comes
  // before the 30 of "A".
  EXPECT_EQ(Log().seeks, (std::vector<int64_t>{1, 20, 30, 40}));
}

TEST_F(FrameImagesTest, EmptyKeyFillsTheEditTrimImageInInspectMode) {
  ASSERT_EQ(document->editMode(), SDocument::kInspectMode);
  document->QueueFrameImageRequest({"", 5});
  // The image goes to the edit presentation although inspect is the current one; the next check
  // makes sure it was not set on both.
  ASSERT_TRUE(RunLoopUntil([&] { return edit->trimImage() != nullptr; }));
  EXPECT_EQ(inspect->trimImage(), nullptr);
  auto image = std::dynamic_pointer_cast<Zell::DImage>(edit->trimImage());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->PixelWidth(), 64);
  EXPECT_TRUE(image->proportional_());
}

TEST_F(FrameImagesTest, EachChapterGetsItsOwnProportionalImage) {
  std::vector<std::shared_ptr<SChapter>> list;
  for (int i = 0; i < 3; ++i) list.push_back(Zell::DCreate<SChapter>());
  document->chapters = list;
  for (size_t i = 0; i < list.size(); ++i) {
    // The chapter's uuid is the key that leads the image back to it. The times 100, 200 and 300
    // make each request a different one.
    document->QueueFrameImageRequest({list[i]->uuid(), static_cast<int64_t>(100 * (i + 1))});
  }
  document->QueueFrameImageRequest({"no such chapter", 7});  // decoded, then dropped
  // Waits for the three chapters only; the unknown key leaves nothing on the UI side to wait for.
  ASSERT_TRUE(RunLoopUntil([&] {
    for (const auto& chapter : list) {
      if (!chapter->image()) return false;
    }
    return true;
  }));
  EXPECT_NE(list[0]->image(), list[1]->image());
  for (const auto& chapter : list) EXPECT_TRUE(chapter->image()->proportional_());
  EXPECT_EQ(edit->trimImage(), nullptr);
  // The fourth seek is the unknown key's, which shows that the request was decoded and not thrown
  // out when queued.
  ASSERT_TRUE(Log().WaitForSeeks(4));
}

TEST_F(FrameImagesTest, OnePassWithoutCleanApertureOrResize) {
  // Needed for the crop to count: a passed-through picture gets the clean aperture alone.
  edit->videoExportMode = SPresentation::ExportModes::Transcode;
  track->crop = Zell::DThickness(2, 4, 6, 8);
  track->cleanAperture = Zell::DThickness(1, 1, 1, 1);  // joins the crop without a resize target
  auto image = document->ImageFromFrame(FrameSet(), Properties(64, 48), edit, false);
  ASSERT_TRUE(image);
  std::lock_guard lock(Log().mutex);
  // The two thicknesses add up side by side, 2 4 6 8 and 1 1 1 1 to 3 5 7 9. The target is what
  // remains: 64 - 3 - 7 = 54 wide and 48 - 5 - 9 = 34 high.
  EXPECT_EQ(Log().calls, (std::vector<std::string>{"#1", "input 64x48", "deinterlace 0", "order 1", "crop 3 5 7 9",
                                                   "target 54x34", "convert", "begin", "add"}));
}

TEST_F(FrameImagesTest, CleanApertureWithResizeTargetTakesTwoPasses) {
  edit->videoExportMode = SPresentation::ExportModes::Transcode;
  track->resizeTargetSize = Zell::DSize(120, 90);
  track->resizeMode = MoxVideoTrack::ResizeModes::Fit;
  track->cleanAperture = Zell::DThickness(8, 8, 8, 8);
  auto image = document->ImageFromFrame(FrameSet(), Properties(64, 48), edit, false);
  ASSERT_TRUE(image);
  // The aperture comes off the resized picture, not the stored one: 120 - 8 - 8 = 104 wide and 90
  // - 8 - 8 = 74 high.
  EXPECT_EQ(image->PixelWidth(), 104);
  EXPECT_EQ(image->PixelHeight(), 74);
  std::lock_guard lock(Log().mutex);
  // The first pass resizes to the full 120x90, and the second crops that result. Deinterlacing and
  // field order are set in the first pass only, since the second receives a finished picture.
  EXPECT_EQ(Log().calls,
            (std::vector<std::string>{"#1", "input 64x48", "deinterlace 0", "order 1", "resize 2 black",
                                      "target 120x90", "convert", "begin", "add", "#2", "input 120x90", "crop 8 8 8 8",
                                      "resize 4 black", "target 104x74", "convert", "begin", "add"}));
}

// Passed through, the frame is the stored picture with its clean aperture, undeinterlaced: the crop,
// the resize and the deinterlacing set for a transcode apply once the picture is transcoded.
TEST_F(FrameImagesTest, APassedThroughFrameIsTheStoredPictureWithItsCleanAperture) {
  track->crop = Zell::DThickness(2, 4, 6, 8);
  track->resizeTargetSize = Zell::DSize(120, 90);
  track->resizeMode = MoxVideoTrack::ResizeModes::Fit;
  track->cleanAperture = Zell::DThickness(1, 1, 1, 1);
  track->fieldOrder = MoxVideoTrack::FieldOrderModes::UpperFieldFirst;
  track->deinterlacingMode = MoxVideoTrack::DeinterlacingModes::SingleRate;
  auto image = document->ImageFromFrame(FrameSet(), Properties(64, 48), edit, false);
  ASSERT_TRUE(image);
  // Only the aperture is taken off the stored 64x48, one pixel on each side; with the crop or the
  // resize the size would be different.
  EXPECT_EQ(image->PixelWidth(), 62);
  EXPECT_EQ(image->PixelHeight(), 46);
  // The same track is converted again with only the export mode changed, so every difference in
  // the second result comes from that mode.
  edit->videoExportMode = SPresentation::ExportModes::Transcode;
  image = document->ImageFromFrame(FrameSet(), Properties(64, 48), edit, false);
  ASSERT_TRUE(image);
  // Now the resize applies and the aperture is cut from its result: 120 - 2 = 118 wide and 90 - 2
  // = 88 high.
  EXPECT_EQ(image->PixelWidth(), 118);
  EXPECT_EQ(image->PixelHeight(), 88);
  std::lock_guard lock(Log().mutex);
  // The log covers both conversions: "#1" is the passed-through frame, "#2" and "#3" are the two
  // transcode passes. Field order 2 goes with the picture left interlaced and 1 with the
  // deinterlaced one.
  EXPECT_EQ(Log().calls, (std::vector<std::string>{"#1",
                                                   "input 64x48",
                                                   "deinterlace 0",
                                                   "order 2",
                                                   "crop 1 1 1 1",
                                                   "target 62x46",
                                                   "convert",
                                                   "begin",
                                                   "add",
                                                   "#2",
                                                   "input 64x48",
                                                   "deinterlace 1",
                                                   "order 1",
                                                   "crop 2 4 6 8",
                                                   "resize 2 black",
                                                   "target 120x90",
                                                   "convert",
                                                   "begin",
                                                   "add",
                                                   "#3",
                                                   "input 120x90",
                                                   "crop 1 1 1 1",
                                                   "resize 4 black",
                                                   "target 118x88",
                                                   "convert",
                                                   "begin",
                                                   "add"}));
}

TEST_F(FrameImagesTest, FrameImagesDeinterlaceAnInterlacedTrackTheExportDoesNot) {
  track->fieldOrder = MoxVideoTrack::FieldOrderModes::UpperFieldFirst;
  // The last argument is the only difference between the two calls: true asks for a frame image,
  // which is deinterlaced for viewing, and false for the picture as the export leaves it.
  ASSERT_TRUE(document->ImageFromFrame(FrameSet(), Properties(64, 48), inspect, true));
  ASSERT_TRUE(document->ImageFromFrame(FrameSet(), Properties(64, 48), inspect, false));
  std::lock_guard lock(Log().mutex);
  const auto& calls = Log().calls;
  // The counts run over both calls together, so one of each shows that the two conversions chose
  // differently.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "deinterlace 1"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "deinterlace 0"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "order 2"), 1);
}

TEST_F(FrameImagesTest, MissingPartsGiveNoImage) {
  // Gets no video track, unlike the fixture's presentations. The three calls below leave out the
  // sample, the properties and the track in turn.
  auto bare = Zell::DCreate<SPresentation>();
  EXPECT_FALSE(document->ImageFromFrame({}, Properties(64, 48), inspect, true));
  EXPECT_FALSE(document->ImageFromFrame(FrameSet(), {}, inspect, true));
  EXPECT_FALSE(document->ImageFromFrame(FrameSet(), Properties(64, 48), bare, true));
}

// A frame that never becomes ready keeps the worker retrying; destroying the document still ends it.
TEST(FrameImagesTeardownTest, DestroyingTheDocumentEndsRetriesOfAFileNeverReady) {
  tavrel::test::LogCapture log;
  auto document = Zell::DCreate<FrameImageDocument>();
  // Set before the request is queued, so that the worker's first seek already fails.
  document->log->neverReady = true;
  document->QueueFrameImageRequest({"K", 10});
  // No pending request means the worker has taken it up, so the document is destroyed during the
  // retries and not before they begin.
  ASSERT_TRUE(RunLoopUntil([&] { return document->PendingFrameImageRequests() == 0; }));
  // The pointer is moved into the task, so the reset there drops this test's reference on another
  // thread, and a hang shows up as a time-out here instead of blocking the check.
  auto destroyed = std::async(std::launch::async, [document = std::move(document)]() mutable { document.reset(); });
  EXPECT_EQ(destroyed.wait_for(tavrel::test::kWaitLimit), std::future_status::ready)
      << "the document's destruction hangs";
  destroyed.wait();
  // Read only after the destruction has finished; the message names the requested time, 10.
  EXPECT_TRUE(log.Contains("SDocument::GetImageForFrame: Seek 10 failed"));
}

}  // namespace
