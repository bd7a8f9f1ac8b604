// The recent items' thumbnails: which frame of a generated clip is chosen, the geometry of the
// picture made from it, the plain-frame test on frames made in memory, and the worker's end: after
// the queued files when the window closes, never by joining itself, and before the application
// controller lets the welcome controller go.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "SplashTesting.h"
#include "mox/CleanApertureBox.h"
#include "mox/MoxFixtures.h"
#include "mox/base/RObject.h"
#include "mox/sample/CBufferDataReference.h"
#include "mox/sample/CPixelDataReference.h"
#include "mox/sample/CVideoSample.h"
#include "shell/SAppController.h"
#include "shell/ThumbnailFrame.h"
#include "support/LogCapture.h"

namespace {

namespace Mox = Quillmarsh::Mox;
using tavrel::test::ColourClip;
using tavrel::test::ProbeSplash;

// A 64 × 48 clip whose first frame is noise over blue and whose other frames are plain blue.
std::string FirstFrameGood() {
  return tavrel::test::Clip("first-good.mov",
                            "-f lavfi -i color=c=blue:s=64x48:r=25:d=0.8 -vf \"noise=alls=100:allf=u:enable='eq(n,0)',"
                            "format=yuv420p\" -c:v libx264 -preset ultrafast -qp 0 -f mov");
}

// 70 black frames, then green for four frames, red for the 75th and blue after it.
std::string SeventyBlack() {
  return ColourClip("black70.mov", "if(eq(N,74),255,0)", "if(between(N,70,73),255,0)", "if(gt(N,74),255,0)", 4);
}

// Ten frames: black, eight green, then red.
std::string TenFrames() { return ColourClip("ten.mov", "if(eq(N,9),255,0)", "if(between(N,1,8),255,0)", "0", 0.4); }

// One frame of noise, stored with square or other pixels.
std::string NoiseClip(const std::string& name, int width, int height, const std::string& ratio) {
  return tavrel::test::Clip(name, "-f lavfi -i color=c=gray:s=" + std::to_string(width) + "x" + std::to_string(height) +
                                      ":r=25:d=0.04 -vf \"noise=alls=60:allf=u,setsar=" + ratio +
                                      ",format=yuv420p\" -c:v libx264 -preset ultrafast -crf 28 -f mov");
}

// 64 × 48 in rows of white and black, stored as interlaced (top field first) or as progressive.
std::string CombClip(bool interlaced) {
  return tavrel::test::Clip(
      interlaced ? "comb-interlaced.mov" : "comb-progressive.mov",
      std::string("-f lavfi -i nullsrc=s=64x48:r=25:d=0.2 -vf \"geq=lum='if(mod(Y,2),16,235)':cb=128:cr=128,") +
          (interlaced ? "setfield=tff\" -c:v mpeg2video -flags +ildct+ilme -top 1"
                      : "setfield=prog\" -c:v mpeg2video") +
          " -q:v 2 -f mov");
}

// The noise clip of 160 × 120 at 4:3 with a clean aperture 8 pixels in from the left and the right.
std::string CleanApertureClip() {
  const std::string patched = tavrel::test::ClipFolder() + "/clean-aperture.mov";
  if (std::filesystem::exists(patched)) return patched;
  const std::string source = NoiseClip("clean-aperture-source.mov", 160, 120, "4/3");
  std::ifstream in(source, std::ios::binary);
  const std::vector<uint8_t> original((std::istreambuf_iterator<char>(in)), {});
  const int32_t clap[8] = {144, 1, 120, 1, 0, 1, 0, 1};
  const std::vector<uint8_t> bytes = tavrel::test::WithCleanAperture(original, clap);
  if (bytes.empty()) return std::string();
  const bool made = tavrel::test::WriteAtomically(patched, [&bytes](const std::string& output) {
    std::ofstream out(output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return bool(out);
  });
  return made ? patched : std::string();
}

class ThumbnailTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::ProductApplication();
    // The image sets, for the audio-only placeholder.
    app_->ApplicationInitialized();
    splash_->SetAppController(app_);
  }
  void TearDown() override {
    if (!splash_) return;
    Zell::DApp()->RemoveWindowController(splash_);
    splash_->StopThumbnailWorker();
  }

  // Lists the paths, reads them and waits until every result has been applied.
  void ReadAll(const std::vector<std::string>& paths) {
    for (const auto& path : paths) ASSERT_FALSE(path.empty()) << "a clip could not be generated";
    splash_->paths = paths;
    splash_->SetWindow(nullptr);
    ASSERT_TRUE(splash_->log->WaitArrived(paths.size())) << "the thumbnails did not arrive";
  }
  std::shared_ptr<Zell::DObject> ImageOf(const std::string& path) const {
    auto item = splash_->FindRecentItem(path);
    return item ? item->image_() : nullptr;
  }

  tavrel::test::TestResultQueue results_;
  std::shared_ptr<SAppController> app_ = Zell::DCreate<SAppController>();
  std::shared_ptr<ProbeSplash> splash_ = Zell::DCreate<ProbeSplash>();
};

TEST_F(ThumbnailTest, AGoodFirstFrameIsTakenAndBlackLeadersArePassedOverUpToTheLastRead) {
  tavrel::test::LogCapture log;
  const std::string good = FirstFrameGood();
  const std::string black = SeventyBlack();
  const std::string ten = TenFrames();
  ReadAll({good, black, ten});

  // Noise, not the plain blue of the frames after it.
  const tavrel::test::Pixels first = tavrel::test::PixelsOf(ImageOf(good));
  ASSERT_EQ(first.width, 64);
  for (int channel = 0; channel < 3; ++channel) EXPECT_GT(first.Variance(channel), 100.0) << channel;
  // Reads 1, 16, 31, 46 and 61 are black: the 75th read (red) ends the choice untested.
  const tavrel::test::Pixels last = tavrel::test::PixelsOf(ImageOf(black));
  ASSERT_EQ(last.width, 64);
  EXPECT_GT(last.Mean(2), 200.0);
  EXPECT_LT(last.Mean(1), 40.0);
  EXPECT_LT(last.Mean(0), 40.0);
  // The 11th read finds the end: the 10th frame (red) is taken.
  const tavrel::test::Pixels tenth = tavrel::test::PixelsOf(ImageOf(ten));
  ASSERT_EQ(tenth.width, 64);
  EXPECT_GT(tenth.Mean(2), 200.0);
  EXPECT_LT(tenth.Mean(1), 40.0);
  EXPECT_TRUE(log.Contains("SplashController::LoadOneAsset: No sample for " + ten + " at ")) << log.Text();
  EXPECT_FALSE(log.Contains("No sample for " + good));
  EXPECT_FALSE(log.Contains("No sample for " + black));

  // Each read on a decoder of one thread.
  EXPECT_EQ(splash_->log->DecoderThreads(), std::vector<int>(3, 1));

  auto image = Zell::DCast<Zell::DImage>(ImageOf(good));
  EXPECT_EQ(image->width_(), SplashController::kThumbnailWidth);
  EXPECT_TRUE(image->proportional_());
}

struct GeometryCase {
  const char* name;
  std::string (*clip)();
  int width;
  int height;
};

class ThumbnailGeometry : public ThumbnailTest, public testing::WithParamInterface<GeometryCase> {};

// The picture has square pixels, and the clean aperture is cut away before the width is corrected.
TEST_P(ThumbnailGeometry, ThePictureHasTheDisplaySize) {
  const std::string clip = GetParam().clip();
  ReadAll({clip});
  auto image = Zell::DCast<Zell::DImage>(ImageOf(clip));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->PixelWidth(), GetParam().width);
  EXPECT_EQ(image->PixelHeight(), GetParam().height);
  EXPECT_EQ(image->width_(), 70.0);
  EXPECT_TRUE(image->proportional_());
}

INSTANTIATE_TEST_SUITE_P(
    Clips, ThumbnailGeometry,
    testing::Values(GeometryCase{"Anamorphic1440x1080", [] { return NoiseClip("anamorphic.mov", 1440, 1080, "4/3"); },
                                 1920, 1080},
                    GeometryCase{"SquarePixels", [] { return NoiseClip("square.mov", 160, 120, "1/1"); }, 160, 120},
                    GeometryCase{"CleanApertureBeforeTheAspect", &CleanApertureClip, 192, 120}),
    [](const auto& info) { return std::string(info.param.name); });

// The mean difference of neighbouring rows' green values: large while the rows alternate.
double RowContrast(const tavrel::test::Pixels& pixels) {
  double sum = 0;
  int count = 0;
  for (int y = 0; y + 1 < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x, ++count)
      sum += std::abs(int(pixels.At(x, y)[1]) - int(pixels.At(x, y + 1)[1]));
  return count ? sum / count : 0.0;
}

TEST_F(ThumbnailTest, InterlacedVideoIsDeinterlacedAndProgressiveVideoIsNot) {
  const std::string interlaced = CombClip(true);
  const std::string progressive = CombClip(false);
  ReadAll({interlaced, progressive});
  const tavrel::test::Pixels woven = tavrel::test::PixelsOf(ImageOf(progressive));
  const tavrel::test::Pixels single = tavrel::test::PixelsOf(ImageOf(interlaced));
  ASSERT_EQ(woven.height, 48);
  ASSERT_EQ(single.height, 48);
  EXPECT_GT(RowContrast(woven), 150.0);
  EXPECT_LT(RowContrast(single), 60.0);
}

TEST_F(ThumbnailTest, SoundOnlyGetsThePlaceholderAndFilesThatAreNotMediaGetNothing) {
  tavrel::test::TemporaryFolder folder("tavrel-welcome-files");
  const std::string sound = tavrel::test::FixturePath("tone.wav");
  const std::string missing = folder.At("missing.mov");
  const std::string text = folder.Write("notes.mov", "These are notes, not a movie.\n");
  ReadAll({sound, missing, text});
  ASSERT_NE(app_->AudioOnlyImage(), nullptr);
  EXPECT_EQ(ImageOf(sound), app_->AudioOnlyImage());
  EXPECT_EQ(ImageOf(missing), nullptr);
  EXPECT_EQ(ImageOf(text), nullptr);
}

// --- The plain-frame test on frames made in memory ---

enum class Fill { kUniform, kNoise, kNoiseWithFlatRed };

struct PlainCase {
  const char* name;
  int frameWidth, frameHeight;        // the frame's own pixels
  int declaredWidth, declaredHeight;  // the decoder's size
  Fill fill;
  bool plain;
};

// A packed BGRA frame; its rows are 16 bytes longer than its pixels.
Mox::RObject<Mox::CVideoSample> MakeFrame(int width, int height, Fill fill) {
  Mox::CPixelDataReference::Layout layout;
  layout.format = Mox::FourCC("BGRA");
  layout.width = width;
  layout.height = height;
  layout.planes = 1;
  layout.stride[0] = width * 4 + 16;
  layout.length = size_t(layout.stride[0]) * size_t(height);
  Mox::RObject<Mox::CPixelDataReference> data(Mox::CPixelDataReference::Allocate(layout));
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = data->Plane(0) + size_t(y) * size_t(layout.stride[0]);
    for (int x = 0; x < width; ++x) {
      uint8_t* pixel = row + x * 4;
      for (int channel = 0; channel < 3; ++channel)
        pixel[channel] = fill == Fill::kUniform || (fill == Fill::kNoiseWithFlatRed && channel == 2)
                             ? uint8_t(90)
                             : uint8_t(byte(random));
      pixel[3] = 255;
    }
  }
  Mox::RObject<Mox::CVideoSample> frame(new Mox::CVideoSample());
  frame->SetDataReference(data.get());
  return frame;
}

class PlainFrames : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainFrames, OnlyAFrameThatVariesInEveryChannelIsKept) {
  const PlainCase& c = GetParam();
  Mox::RObject<Mox::CVideoSample> frame = MakeFrame(c.frameWidth, c.frameHeight, c.fill);
  EXPECT_EQ(SplashController::IsPlainFrame(frame.get(), c.declaredWidth, c.declaredHeight), c.plain);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlainFrames,
    testing::Values(PlainCase{"UnderFourPixelsTheBlockIsEmpty", 3, 3, 3, 3, Fill::kNoise, true},
                    PlainCase{"FourToSevenPixelsGiveABlockOfOnePixel", 7, 7, 7, 7, Fill::kNoise, true},
                    PlainCase{"Uniform", 64, 48, 64, 48, Fill::kUniform, true},
                    PlainCase{"Noise", 64, 48, 64, 48, Fill::kNoise, false},
                    PlainCase{"NoiseButOneFlatChannel", 64, 48, 64, 48, Fill::kNoiseWithFlatRed, true},
                    PlainCase{"DeclaredLargerTheBlockStaysInTheFrame", 64, 64, 128, 128, Fill::kNoise, false},
                    PlainCase{"DeclaredFarLargerNothingOutsideIsRead", 16, 16, 400, 400, Fill::kNoise, true},
                    PlainCase{"DeclaredWiderThanTheRows", 24, 240, 400, 240, Fill::kNoise, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlainFrame, AFrameWithoutPackedPixelsIsPlain) {
  Mox::RObject<Mox::CVideoSample> empty(new Mox::CVideoSample());
  EXPECT_TRUE(SplashController::IsPlainFrame(empty.get(), 64, 48));
  EXPECT_TRUE(SplashController::IsPlainFrame(nullptr, 64, 48));
  std::vector<uint8_t> bytes(64 * 48 * 4, 7);
  Mox::RObject<Mox::CBufferDataReference> buffer(new Mox::CBufferDataReference(nullptr, bytes.data(), bytes.size()));
  Mox::RObject<Mox::CVideoSample> other(new Mox::CVideoSample());
  other->SetDataReference(buffer.get());
  EXPECT_TRUE(SplashController::IsPlainFrame(other.get(), 64, 48));
}

// A ratio whose terms are large: the width times the numerator does not fit in 32 bits.
TEST_F(ThumbnailTest, TheAspectCorrectionIsWorkedOutIn64Bits) {
  splash_->paths = {"/media/wide.mov"};
  splash_->read = false;
  splash_->SetWindow(nullptr);
  ThumbnailFrame result;
  result.controller = splash_;
  result.path = "/media/wide.mov";
  result.width = 64;
  result.height = 48;
  result.frame = MakeFrame(64, 48, Fill::kNoise);
  result.decoded.Adopt(new Mox::CVideoProperties());
  result.decoded->SetWidth(64);
  result.decoded->SetHeight(48);
  result.decoded->SetFormat(Mox::FourCC("BGRA"));
  result.decoded->SetTimeScale(25);
  result.decoded->SetFrameDuration(1);
  result.stored.Adopt(new Mox::CVideoProperties(result.decoded.get()));
  result.stored->SetFieldOrder(Mox::FieldOrder::kProgressive);
  result.stored->SetPixelAspectRatio(Mox::Rational<long>{2000000000, 1000000000});
  SplashController::MakeThumbnail(result);
  auto image = Zell::DCast<Zell::DImage>(ImageOf("/media/wide.mov"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->PixelWidth(), 128);
  EXPECT_EQ(image->PixelHeight(), 48);

  // Once the controller has gone, a result changes nothing.
  auto item = splash_->FindRecentItem("/media/wide.mov");
  item->image_ = nullptr;
  Zell::DApp()->RemoveWindowController(splash_);
  splash_->StopThumbnailWorker();
  splash_.reset();
  SplashController::MakeThumbnail(result);
  EXPECT_EQ(item->image_(), nullptr);
}

// --- The worker's end ---

TEST_F(ThumbnailTest, ClosingWaitsForTheQueuedFilesAndResultsArrivingAfterTheControllerAreDropped) {
  const std::vector<std::string> paths = {FirstFrameGood(), TenFrames(), SeventyBlack()};
  for (const auto& path : paths) ASSERT_FALSE(path.empty());
  splash_->paths = paths;
  // A slow reader: the first file is still being read when the window closes.
  splash_->beforeRead = [](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
  splash_->LoadWindow();
  ASSERT_NE(splash_->Window(), nullptr);
  const std::shared_ptr<tavrel::test::ReadLog> reads = splash_->log;
  ASSERT_TRUE(reads->WaitStarted(1)) << "the worker did not start reading";
  std::vector<std::shared_ptr<RecentItem>> items;
  for (const auto& path : paths) items.push_back(splash_->FindRecentItem(path));

  ASSERT_TRUE(splash_->TryToClose());
  EXPECT_FALSE(splash_->IsThumbnailWorkerRunning());
  EXPECT_EQ(reads->Finished(), paths);

  // The results are still queued for this thread; the controller goes before they run.
  std::weak_ptr<SplashController> gone = splash_;
  splash_.reset();
  EXPECT_TRUE(gone.expired());
  ASSERT_TRUE(reads->WaitArrived(paths.size()));
  for (const auto& item : items) EXPECT_EQ(item->image_(), nullptr) << item->path_();
}

TEST_F(ThumbnailTest, TheLastReferenceEndingOnTheWorkerEndsItWithoutAJoin) {
  splash_->paths = {"/media/slow.mov"};
  splash_->read = false;
  auto released = std::make_shared<std::atomic<bool>>(false);
  splash_->beforeRead = [released, reads = splash_->log](const std::string&) {
    tavrel::test::ReadLog::MarkThreadEnd(reads);
    const auto limit = std::chrono::steady_clock::now() + tavrel::test::kWaitLimit;
    while (!released->load() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  splash_->SetWindow(nullptr);
  Zell::DApp()->RemoveWindowController(splash_);
  const std::shared_ptr<tavrel::test::ReadLog> reads = splash_->log;
  ASSERT_TRUE(reads->WaitStarted(1)) << "the worker did not start reading";

  // The drain holds the controller: the last reference goes on the worker once the read ends.
  std::weak_ptr<SplashController> gone = splash_;
  splash_.reset();
  EXPECT_FALSE(gone.expired());
  released->store(true);
  ASSERT_TRUE(reads->WaitDestroyed()) << "the controller was not destroyed";
  EXPECT_TRUE(gone.expired());
  EXPECT_NE(reads->DestroyedOn(), std::this_thread::get_id());
  // The worker ends on its own after its controller went on it.
  EXPECT_TRUE(reads->WaitThreadEnded()) << "the worker thread did not end";
}

TEST_F(ThumbnailTest, TheApplicationControllerEndsTheWorkerBeforeItLetsTheWelcomeControllerGo) {
  auto probe = Zell::DCreate<ProbeSplash>();
  probe->paths = {"/media/slow.mov"};
  probe->read = false;
  probe->beforeRead = [](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(200)); };
  const std::shared_ptr<tavrel::test::ReadLog> reads = probe->log;
  std::weak_ptr<SplashController> welcome = probe;
  auto app = Zell::DCreate<SAppController>();
  app->SetWelcomeMaker([&probe]() -> std::shared_ptr<SplashController> { return std::move(probe); });
  app->ApplicationInitialized();
  app->ApplicationLaunched();
  ASSERT_EQ(app->WelcomeController(), welcome.lock());
  // No document opens: the welcome window is built and shown, and its worker reads.
  while (app->TaskCount() > 0) app->RunNextTask();
  ASSERT_TRUE(reads->WaitStarted(1)) << "the worker did not start reading";

  // As at the end of the program: the application's list goes first, then its controller.
  Zell::DApp()->RemoveWindowController(welcome.lock());
  app.reset();
  EXPECT_TRUE(welcome.expired()) << "the welcome controller outlived the application controller";
  EXPECT_EQ(reads->Finished(), std::vector<std::string>{"/media/slow.mov"});
  EXPECT_EQ(reads->DestroyedOn(), std::this_thread::get_id());
}

}  // namespace
