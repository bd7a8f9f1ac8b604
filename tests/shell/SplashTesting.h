#pragma once
// What the welcome window's tests share: a controller whose recent list the test sets and whose
// reads it can see, hold back or skip; clips generated once per test program with the ffmpeg
// command; and the pixels of a thumbnail.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ShellTesting.h"
#include "app/application/DApp.h"
#include "app/application/DMainThreadDispatcher.h"
#include "mox/MoxFixtures.h"
#include "mox/reader/CAssetVideoDecompressor.h"
#include "support/GeneratedClips.h"
#include "support/WaitLimit.h"
#include "shell/SplashController.h"
#include "views/QtApplication.h"
#include "views/images/DImage.h"

namespace tavrel::test {

// What the worker reported: guarded by mutex, except `arrived`, which only the UI thread touches.
struct ReadLog {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> started;   // guarded by mutex
  std::vector<std::string> finished;  // guarded by mutex
  std::vector<int> decoderThreads;    // guarded by mutex: of each thumbnail decoder made
  bool destroyed = false;             // guarded by mutex
  bool threadEnded = false;           // guarded by mutex
  std::thread::id destroyedOn;        // guarded by mutex
  // Reads whose posted results the UI thread has run, in order.
  std::vector<std::string> arrived;

  // Waits (for the wait limit at most) until n reads have finished on the worker.
  bool WaitFinished(size_t n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kWaitLimit, [&] { return finished.size() >= n; });
  }
  bool WaitStarted(size_t n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kWaitLimit, [&] { return started.size() >= n; });
  }
  // Waits (for the wait limit at most) until the controller that kept this log has been destroyed.
  bool WaitDestroyed() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kWaitLimit, [&] { return destroyed; });
  }
  // Waits (for the wait limit at most) until a thread that called MarkThreadEnd has ended.
  bool WaitThreadEnded() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kWaitLimit, [&] { return threadEnded; });
  }
  // Sets threadEnded when the calling thread ends, after everything that thread still runs.
  static void MarkThreadEnd(const std::shared_ptr<ReadLog>& log) {
    struct AtExit {
      std::shared_ptr<ReadLog> log;
      ~AtExit() {
        if (!log) return;
        {
          std::lock_guard lock(log->mutex);
          log->threadEnded = true;
        }
        log->changed.notify_all();
      }
    };
    static thread_local AtExit atExit;
    atExit.log = log;
  }
  std::thread::id DestroyedOn() {
    std::lock_guard lock(mutex);
    return destroyedOn;
  }
  std::vector<int> DecoderThreads() {
    std::lock_guard lock(mutex);
    return decoderThreads;
  }
  std::vector<std::string> Finished() {
    std::lock_guard lock(mutex);
    return finished;
  }
  // Runs the loop until the results of n reads have been applied on this thread.
  bool WaitArrived(size_t n) {
    return WaitFor([&] { return arrived.size() >= n; });
  }
};

// The welcome window's controller with the recent list the test gives; every read is logged, and
// `beforeRead` (on the worker) may hold it back. With `read` false the file is not opened at all.
class ProbeSplash : public SplashController {
 public:
  ~ProbeSplash() override {
    {
      std::lock_guard lock(log->mutex);
      log->destroyed = true;
      log->destroyedOn = std::this_thread::get_id();
    }
    log->changed.notify_all();
  }
  std::vector<std::string> RecentPaths() const override { return paths; }
  void DrainThumbnailQueue() override {
    drains.fetch_add(1);
    SplashController::DrainThumbnailQueue();
  }
  Quillmarsh::Mox::RObject<Quillmarsh::Mox::CAssetVideoDecompressor> CreateThumbnailDecoder(
      Quillmarsh::Mox::CAssetReader2& reader) override {
    auto decoder = SplashController::CreateThumbnailDecoder(reader);
    std::lock_guard lock(log->mutex);
    log->decoderThreads.push_back(decoder ? decoder->GetDecoderThreads() : -1);
    return decoder;
  }
  void LoadOneAsset(const std::string& path) override {
    const std::shared_ptr<ReadLog> reads = log;
    {
      std::lock_guard lock(reads->mutex);
      reads->started.push_back(path);
    }
    reads->changed.notify_all();
    if (beforeRead) beforeRead(path);
    if (read) SplashController::LoadOneAsset(path);
    {
      std::lock_guard lock(reads->mutex);
      reads->finished.push_back(path);
    }
    reads->changed.notify_all();
    // Posted after whatever the read posted: it runs once those ran.
    SplashController::PostResult([reads, path] { reads->arrived.push_back(path); });
  }

  std::vector<std::string> paths;
  std::atomic<int> drains{0};
  bool read = true;
  std::function<void(const std::string&)> beforeRead;
  std::shared_ptr<ReadLog> log = std::make_shared<ReadLog>();
};

// The shell's tests make the Qt application before the framework's, which then has no queue to the
// UI thread: the welcome window's results come through this one, made once and kept to the end.
inline void PostToTestQueue(std::function<void()> function) {
  static Zell::DMainThreadDispatcher* queue = new Zell::DMainThreadDispatcher();
  queue->Post(std::move(function));
}

// Puts the test queue behind the welcome window's results for the life of the object (UI thread).
class TestResultQueue {
 public:
  TestResultQueue() {
    QtApplication();
    PostToTestQueue([] {});  // made now, on this thread
    previous_ = SplashController::SetResultPoster(&PostToTestQueue);
  }
  ~TestResultQueue() { SplashController::SetResultPoster(std::move(previous_)); }
  TestResultQueue(const TestResultQueue&) = delete;
  TestResultQueue& operator=(const TestResultQueue&) = delete;

 private:
  SplashController::ResultPoster previous_;
};

// The folder of the generated clips, beside the media fixtures: made once for the build, so the
// test programs that run one test each do not make them again.
inline std::string ClipFolder() {
  const std::string folder = FixturePath("welcome");
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return folder;
}

// The clip of that name, made on first use from the ffmpeg arguments that come before the output
// file (which name its format); empty when ffmpeg failed.
inline std::string Clip(const std::string& name, const std::string& arguments) {
  return GeneratedClip(ClipFolder(), name, arguments);
}

// 64 × 48 at 25 frames a second, lossless H.264, coloured by frame number through geq expressions
// of N (0-based) for red, green and blue; `seconds` long.
inline std::string ColourClip(const std::string& name, const std::string& red, const std::string& green,
                              const std::string& blue, double seconds) {
  return Clip(name, "-f lavfi -i nullsrc=s=64x48:r=25:d=" + std::to_string(seconds) + " -vf \"geq=r='" + red + "':g='" +
                        green + "':b='" + blue + "',format=yuv420p\" -c:v libx264 -preset ultrafast -qp 0 -f mov");
}

// An image's pixels as 32-bit blue, green, red, alpha rows.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;

  const uint8_t* At(int x, int y) const { return bytes.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
  // The mean of one channel (0 blue, 1 green, 2 red) over the whole picture.
  double Mean(int channel) const {
    double sum = 0;
    for (size_t i = size_t(channel); i < bytes.size(); i += 4) sum += bytes[i];
    return bytes.empty() ? 0.0 : sum / double(bytes.size() / 4);
  }
  // The population variance of one channel over the whole picture.
  double Variance(int channel) const {
    const double mean = Mean(channel);
    double sum = 0;
    for (size_t i = size_t(channel); i < bytes.size(); i += 4) sum += (bytes[i] - mean) * (bytes[i] - mean);
    return bytes.empty() ? 0.0 : sum / double(bytes.size() / 4);
  }
};

inline Pixels PixelsOf(const std::shared_ptr<Zell::DObject>& object) {
  Pixels pixels;
  auto image = Zell::DCast<Zell::DImage>(object);
  if (!image) return pixels;
  pixels.width = image->PixelWidth();
  pixels.height = image->PixelHeight();
  pixels.bytes.resize(size_t(pixels.width) * size_t(pixels.height) * 4);
  if (pixels.bytes.empty() || !image->ToBGRA(pixels.bytes.data(), pixels.width, pixels.height, pixels.width * 4))
    pixels = Pixels();
  return pixels;
}

}  // namespace tavrel::test
