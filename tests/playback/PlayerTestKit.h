#pragma once
// What the player tests run against: a clock the test moves, an audio session that runs on it, video
// and audio readers of synthetic frames, a surface that records what it draws, a refresh tracker the
// test ticks by hand and a player that uses them. No window and no sound server.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "core/object/DCreate.h"
#include "support/WaitLimit.h"
#include "mox/MoxTestMedia.h"
#include "mox/reader/CAssetAudioReader.h"
#include "mox/reader/CAssetVideoReader.h"
#include "mox/sample/CPixelDataReference.h"
#include "playback/PlayerControllerXp.h"
#include "playback/audio/AudioPlaybackSessionXp.h"
#include "video/drawing/VideoSurfaceXp.h"
#include "video/tracker/VSyncTrackerXp.h"

namespace tavrel::test {

// Ticks (100 ns) that the test moves by hand; shared by the session and the player's system time.
struct ManualClock {
  std::atomic<int64_t> now{1'000'000'000};
  void Advance(int64_t ticks) { now += ticks; }
};

// The audio session's clock on the manual clock; nothing reaches a device.
class FakeClockSession : public Tavrel::AudioPlaybackSessionXp {
 public:
  explicit FakeClockSession(std::shared_ptr<ManualClock> clock) : clock_(std::move(clock)) {}
  bool Open() override { return true; }
  bool Close() override { return true; }
  bool IsPassThroughFormat(const CAudioProperties*) override { return false; }
  bool DeviceMixFormat() override { return true; }
  void ResetPosition(int64_t position) override {
    basePosition_ = position;
    playedTime_ = 0;
  }
  int64_t CurrentTime() override { return clock_->now.load(); }
  int64_t PlaybackPosition() override { return CurrentTime() - startTime_; }
  bool RegisterNotifications() override { return true; }
  bool Start() override { return startSucceeds; }
  void StartPlaybackThread() override {}

  bool startSucceeds = true;

 private:
  std::shared_ptr<ManualClock> clock_;
};

// Frames 0 .. count-1 of frameDuration units each, on a scale of `scale` units a second; reads
// backwards too. Optional: a time every read waits (decoding work), frames that answer end of data
// or a failure, a hold that keeps every read waiting until it is let go (so a test sees the state a
// running seek or decode leaves the player in), and a check that no two threads ever read at once.
class SyntheticVideoReader : public Quillmarsh::Mox::CAssetVideoReader {
 public:
  static constexpr uint32_t kType = Quillmarsh::Mox::FourCC("synv");

  SyntheticVideoReader(int64_t count, int64_t frameDuration, long long scale)
      : CAssetVideoReader(kType), count_(count), duration_(frameDuration), scale_(scale) {}

  Quillmarsh::Mox::CVideoProperties* GetProperties() const override {
    auto* p = new Quillmarsh::Mox::CVideoProperties();
    p->SetWidth(4);
    p->SetHeight(2);
    p->SetStride(16);
    p->SetFrameDuration(duration_);
    p->SetFrameRate(Quillmarsh::Mox::Rational<long long>(scale_, duration_));
    p->SetTimeScale(scale_);
    return p;
  }
  int64_t GetEndTime() const override { return count_ * duration_; }
  int64_t GetNextPosition() const override { return next_.load(); }
  Quillmarsh::Mox::Status SetDirection(int32_t direction) override {
    direction_ = direction;
    return Quillmarsh::Mox::kOK;
  }

  void HoldReads() {
    std::lock_guard<std::mutex> lock(holdMutex_);
    held_ = true;
  }
  void ReleaseReads() {
    {
      std::lock_guard<std::mutex> lock(holdMutex_);
      held_ = false;
    }
    released_.notify_all();
  }

  std::chrono::milliseconds readTime{0};
  std::set<int64_t> endOfDataFrames;  // set before use
  std::set<int64_t> failingFrames;
  std::atomic<int> overlaps{0};
  std::atomic<int> reads{0};

 protected:
  Quillmarsh::Mox::Status OnBegin() override { return Quillmarsh::Mox::kOK; }
  Quillmarsh::Mox::Status OnSeek(int64_t time, bool) override {
    Enter guard(this);
    next_ = time >= GetEndTime() ? GetEndTime() : time / duration_ * duration_;
    return time >= GetEndTime() ? Quillmarsh::Mox::kEndOfData : Quillmarsh::Mox::kOK;
  }
  Quillmarsh::Mox::Status OnReadSample(Quillmarsh::Mox::CVideoSample*& out) override {
    using namespace Quillmarsh::Mox;
    {
      std::unique_lock<std::mutex> lock(holdMutex_);
      released_.wait(lock, [this] { return !held_; });
    }
    Enter guard(this);
    ++reads;
    if (readTime.count() > 0) std::this_thread::sleep_for(readTime);
    const int64_t time = next_.load();
    if (time < 0 || time >= GetEndTime()) return kEndOfData;
    const int64_t frame = time / duration_;
    next_ = time + direction_ * duration_;
    if (endOfDataFrames.count(frame)) return kEndOfData;
    if (failingFrames.count(frame)) return kErrDecoder;
    out = new CVideoSample();
    // A 4x2 picture whose first byte is the frame number, so that pictures tell frames apart.
    CPixelDataReference::Layout layout;
    layout.format = FourCC("BGRA");
    layout.width = 4;
    layout.height = 2;
    layout.planes = 1;
    layout.stride[0] = 16;
    layout.length = 32;
    RObject<CPixelDataReference> data(CPixelDataReference::Allocate(layout));
    if (data) {
      std::fill(data->Plane(0), data->Plane(0) + layout.length, uint8_t(frame));
      out->SetDataReference(data.get());
    }
    out->SetTime(time);
    out->SetDuration(int32_t(duration_));
    out->SetFrameNumber(int32_t(frame));
    return kOK;
  }

 private:
  struct Enter {
    explicit Enter(SyntheticVideoReader* r) : r_(r) {
      if (r_->busy_.exchange(true)) ++r_->overlaps;
    }
    ~Enter() { r_->busy_ = false; }
    SyntheticVideoReader* r_;
  };

  int64_t count_;
  int64_t duration_;
  long long scale_;
  std::atomic<int64_t> next_{0};
  int32_t direction_ = 1;
  std::atomic<bool> busy_{false};
  std::mutex holdMutex_;
  std::condition_variable released_;
  bool held_ = false;
};

// An audio reader of `length` frames that only seeks; the session is never pulled in these tests.
class SilentAudioReader : public Quillmarsh::Mox::CAssetAudioReader {
 public:
  explicit SilentAudioReader(int64_t length) : CAssetAudioReader(Quillmarsh::Mox::FourCC("sila")), length_(length) {}
  int64_t GetEndTime() const override { return length_; }
  int64_t seekedTo = -1;

 protected:
  Quillmarsh::Mox::Status OnBegin() override { return Quillmarsh::Mox::kOK; }
  Quillmarsh::Mox::Status OnSeek(int64_t time, bool) override {
    seekedTo = time;
    return Quillmarsh::Mox::kOK;
  }

 private:
  int64_t length_;
};

// Records every frame drawn: its time and the checksum of its picture (0 without data).
class RecordingSurface : public Tavrel::VideoSurfaceXp {
 public:
  struct Drawn {
    int64_t time;
    uint64_t checksum;
    bool hasData;
  };
  bool CanSetFormat(uint32_t) override { return true; }
  uint32_t DefaultMoxFormat() override { return Quillmarsh::Mox::FourCC("BGRA"); }
  bool DrawVideoSample(Quillmarsh::Mox::CVideoSample* sample) override {
    MoxPtr<Quillmarsh::Mox::CMediaSampleDataReference> data =
        MoxPtr<Quillmarsh::Mox::CMediaSampleDataReference>::FromReturned(sample ? sample->GetDataReference() : nullptr);
    drawn.push_back({sample ? sample->GetTime() : -2, data ? MoxTest::PictureChecksum(data.get()) : 0, bool(data)});
    return true;
  }
  bool DrawSubtitleSample(Quillmarsh::Mox::CGraphicsSurfaceDataReference* rendered) override {
    subtitles.push_back(rendered != nullptr);
    return true;
  }

  std::vector<Drawn> drawn;
  std::vector<bool> subtitles;  // per subtitle drawn: whether it came with its rendered picture
};

class ManualTracker : public Tavrel::VSyncTrackerXp {
 public:
  void StartTracking() override { tracking = true; }
  void StopTracking() override { tracking = false; }
  double GetRefreshRate() override { return 60.0; }
  bool tracking = false;
};

class TestPlayer : public PlayerControllerXp {
 public:
  std::shared_ptr<ManualTracker> tracker = std::make_shared<ManualTracker>();
  bool fullScreen = false;
  std::shared_ptr<Tavrel::IPlayerPointerTracker> pointer;
  // The scrubber's hit test: the trim handle under the pointer, and the grab offset it gives.
  std::optional<TrimHandle> handleUnderPointer;
  double grabOffset = 0.0;

  using PlayerControllerXp::IsFullScreen;

 protected:
  bool IsFullScreen() const override { return fullScreen; }
  std::shared_ptr<Tavrel::VSyncTrackerXp> CreateRefreshTracker() override { return tracker; }
  std::shared_ptr<Tavrel::IPlayerPointerTracker> CreatePointerTracker() override { return pointer; }
  std::optional<double> HitTrimHandle(TrimHandle handle) override {
    if (handleUnderPointer == handle) return grabOffset;
    return std::nullopt;
  }
};

// A player over a synthetic 30 fps video (frames of 100 units on a scale of 3000, unless told) and
// the manual clock, with its duration set; ticks move the clock by one 60 Hz refresh.
class PlayerFixture : public ::testing::Test {
 protected:
  static constexpr int64_t kFrameUnits = 100;
  static constexpr long long kScale = 3000;
  static constexpr int64_t kRefreshTicks = 10'000'000 / 60;

  void SetUpPlayer(int64_t frames, bool withAudio = false, int64_t frameUnits = kFrameUnits, long long scale = kScale) {
    player = Zell::DCreate<TestPlayer>();
    clock = std::make_shared<ManualClock>();
    session = std::make_shared<FakeClockSession>(clock);
    surface = Zell::DCreate<RecordingSurface>();
    player->SetSystemClock([c = clock] { return c->now.load(); });
    player->SetAudioSession(session);
    player->SetVideoSurface(surface);
    reader = MoxPtr<SyntheticVideoReader>::Create(frames, frameUnits, scale);
    reader->Begin();
    player->SetVideoReader(
        MoxPtr<Quillmarsh::Mox::CAssetVideoReader>(reader.TypeCast<Quillmarsh::Mox::CAssetVideoReader>()));
    if (withAudio) {
      audio = MoxPtr<SilentAudioReader>::Create(frames * kFrameUnits * 16);  // 48 kHz against 3000
      audio->Begin();
      player->SetAudioReader(audio.TypeCast<Quillmarsh::Mox::CAssetAudioReader>(), 48000);
    }
    player->TransportModel()->durationTicks = Quillmarsh::Mox::CTimeScale(scale).ToTicks(frames * frameUnits);
  }

  void TearDown() override {
    if (reader) reader->ReleaseReads();  // a held read would keep the stop waiting for its task
    if (player) player->Stop(PlayerControllerXp::kStopClosed, Tavrel::PlayState::Paused);
  }

  static int64_t FrameTicks(int64_t frame) { return Quillmarsh::Mox::CTimeScale(kScale).ToTicks(frame * kFrameUnits); }

  // One refresh: the clock moves on, the tracker calls the player.
  void Tick() {
    clock->Advance(kRefreshTicks);
    if (player->tracker->tracking) player->tracker->InvokeCallbacks();
  }
  // Ticks until the seek's frame is drawn (the state leaves Seeking).
  bool FinishSeeking(std::chrono::milliseconds limit = kWaitLimit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (player->CurrentPlayState() == Tavrel::PlayState::Seeking) {
      if (std::chrono::steady_clock::now() > end) return false;
      player->tracker->InvokeCallbacks();
      std::this_thread::yield();
    }
    return true;
  }
  // Waits until the decoder has queued at least n sets.
  bool WaitQueued(size_t n, std::chrono::milliseconds limit = kWaitLimit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (player->QueuedSampleSets() < n) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::yield();
    }
    return true;
  }

  std::shared_ptr<TestPlayer> player;
  std::shared_ptr<ManualClock> clock;
  std::shared_ptr<FakeClockSession> session;
  std::shared_ptr<RecordingSurface> surface;
  MoxPtr<SyntheticVideoReader> reader;
  MoxPtr<SilentAudioReader> audio;
};

}  // namespace tavrel::test
