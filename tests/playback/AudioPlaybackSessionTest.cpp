#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PulseTestServer.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "media/tables/AudioChannelLabels.h"
#include "mox/base/FourCC.h"
#include "mox/sample/CBufferDataReference.h"
#include "playback/audio/AudioPlaybackSession.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"
#include "support/WaitLimit.h"

namespace {

using namespace std::chrono_literals;
using Quillmarsh::Mox::CAudioProperties;
using Quillmarsh::Mox::CAudioSample;
using Quillmarsh::Mox::CBufferDataReference;
using Quillmarsh::Mox::FourCC;
using Quillmarsh::Mox::RObject;
using Tavrel::AudioPlaybackSession;
using tavrel::test::kWaitLimit;
using tavrel::test::MonitorRecorder;
using tavrel::test::NullSink;

constexpr int kRate = 48000;
constexpr int64_t kTicks = 10'000'000;
constexpr int64_t kTolerance = 200'000;  // 20 ms
constexpr float kAmplitude = 0.5f;

int64_t SteadyTicks() {
  return std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, kTicks>>>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A clock reading between two readings of the steady clock: a pause of the test thread between the
// clocks widens the bracket instead of counting as an error of the session's clock.
struct ClockReading {
  int64_t before = 0;
  int64_t position = 0;
  int64_t after = 0;
};

ClockReading ReadClock(AudioPlaybackSession& session) {
  ClockReading reading;
  reading.before = SteadyTicks();
  reading.position = session.CurrentPosition();
  reading.after = SteadyTicks();
  return reading;
}

// How far the clock's advance from a to b lies outside the wall time that can have passed between
// the two readings, at the given speed; 0 when inside.
int64_t ClockError(const ClockReading& a, const ClockReading& b, double speed = 1.0) {
  const int64_t advance = b.position - a.position;
  const auto least = static_cast<int64_t>(speed * double(b.before - a.after));
  const auto most = static_cast<int64_t>(speed * double(b.after - a.before));
  return advance < least ? least - advance : advance > most ? advance - most : 0;
}

RObject<CAudioProperties> StereoFloat() {
  RObject<CAudioProperties> properties(new CAudioProperties());
  properties->SetFormat(FourCC("fl32"));
  properties->SetSampleRate(kRate);
  properties->SetChannels(2);
  properties->SetBitsPerSample(32);
  properties->SetBytesPerFrame(8);
  properties->SetBytesPerPacket(8);
  properties->SetChannelLabel(0, static_cast<int32_t>(MoxAudioLabel::Left));
  properties->SetChannelLabel(1, static_cast<int32_t>(MoxAudioLabel::Right));
  return properties;
}

RObject<CAudioProperties> Ac3Track() {
  RObject<CAudioProperties> properties(new CAudioProperties());
  properties->SetFormat(FourCC("ac-3"));
  properties->SetSampleRate(kRate);
  properties->SetChannels(2);
  return properties;
}

// The player's side of the pull: a 1 kHz stereo tone in samples of 1024 frames (or AC-3 frames),
// for a number of samples or without end. Counts every pull and wakes waiters on each.
class PullSource {
 public:
  enum class Kind { kTone, kAc3 };
  explicit PullSource(Kind kind = Kind::kTone, int samples = -1, int framesPerSample = 1024)
      : kind_(kind), samples_(samples), framesPerSample_(framesPerSample) {}

  AudioPlaybackSession::BufferRequestCallback Callback() {
    return [this](CAudioSample*& out) { return Pull(out); };
  }
  // Waits until `count` pulls have been made on a thread other than the caller's.
  bool WaitForThreadPulls(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return threadPulls_ >= count; });
  }
  int ThreadPulls() {
    std::lock_guard lock(mutex_);
    return threadPulls_;
  }
  int Delivered() {
    std::lock_guard lock(mutex_);
    return delivered_;
  }
  bool WaitForSlowPull(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return inSlowPull_; });
  }
  // Each thread pull waits this long before it answers.
  void SetPullDelay(std::chrono::milliseconds delay) { delay_ = delay; }
  std::atomic<bool> lastPullFinished{false};

 private:
  bool Pull(CAudioSample*& out) {
    out = nullptr;
    const bool onThread = std::this_thread::get_id() != creator_;
    if (onThread && delay_.load().count() > 0) {
      lastPullFinished = false;
      {
        std::lock_guard lock(mutex_);
        inSlowPull_ = true;
      }
      changed_.notify_all();
      std::this_thread::sleep_for(delay_.load());  // stands for a pull that hangs in the reader
      lastPullFinished = true;
    }
    {
      std::lock_guard lock(mutex_);
      if (onThread) ++threadPulls_;
      if (samples_ < 0 || delivered_ < samples_) {
        out = kind_ == Kind::kTone ? Tone() : Ac3Frame(delivered_);
        ++delivered_;
      }
    }
    changed_.notify_all();
    return true;
  }
  CAudioSample* Tone() {
    const int kFrames = framesPerSample_;
    RObject<CBufferDataReference> data(CBufferDataReference::Allocate(size_t(kFrames) * 8));
    auto* values = reinterpret_cast<float*>(data->Data());
    for (int i = 0; i < kFrames; ++i, ++frame_) {
      const float v = kAmplitude * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * double(frame_ % kRate) / kRate));
      values[2 * i] = v;
      values[2 * i + 1] = v;
    }
    return Sample(data, kFrames);
  }
  // A 48 kHz, 448 kbit/s frame; the fourth has no sync word, so that it cannot be packed.
  CAudioSample* Ac3Frame(int index) {
    RObject<CBufferDataReference> data(CBufferDataReference::Allocate(1792));
    uint8_t* bytes = data->Data();
    for (int i = 0; i < 1792; ++i) bytes[i] = static_cast<uint8_t>(i);
    bytes[0] = index == 3 ? 0x00 : 0x0B;
    bytes[1] = 0x77;
    bytes[4] = 30;
    bytes[5] = 8 << 3;
    return Sample(data, 1536);
  }
  static CAudioSample* Sample(const RObject<CBufferDataReference>& data, int frames) {
    auto* sample = new CAudioSample();
    sample->SetPackets(frames);
    sample->SetFrameCount(frames);
    sample->SetDataReference(data.get());
    return sample;
  }

  const Kind kind_;
  const int samples_;
  const int framesPerSample_;
  const std::thread::id creator_ = std::this_thread::get_id();
  std::atomic<std::chrono::milliseconds> delay_{std::chrono::milliseconds(0)};
  std::mutex mutex_;
  std::condition_variable changed_;
  int threadPulls_ = 0;      // guarded by mutex_
  int delivered_ = 0;        // guarded by mutex_
  bool inSlowPull_ = false;  // guarded by mutex_
  int64_t frame_ = 0;        // guarded by mutex_
};

// Counts the playback-ended callback and keeps the steady time of the last one.
struct EndWatch {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  int64_t at = 0;
  AudioPlaybackSession::PlaybackEndedCallback Callback() {
    return [this] {
      {
        std::lock_guard lock(mutex);
        ++count;
        at = SteadyTicks();
      }
      changed.notify_all();
    };
  }
  bool WaitForEnd(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return count > 0; });
  }
  int Count() {
    std::lock_guard lock(mutex);
    return count;
  }
  int64_t At() {
    std::lock_guard lock(mutex);
    return at;
  }
};

class AudioPlaybackSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tavrel::test::ServerPlaysOn(sink_));
    keeper_ = std::make_unique<tavrel::test::SilencePlayer>(sink_.Name());
    ASSERT_TRUE(keeper_->Playing());
    ASSERT_TRUE(keeper_->WaitUntilSteady(kWaitLimit));
  }

  // Open, mix format and source format, as the player's load does.
  void OpenFloat(AudioPlaybackSession& session, PullSource& source) {
    ASSERT_TRUE(session.Open());
    EXPECT_EQ(session.DeviceId(), sink_.Name());
    ASSERT_TRUE(session.DeviceMixFormat());
    CAudioProperties* raw = nullptr;
    ASSERT_TRUE(session.GetProperties(raw));
    RObject<CAudioProperties> output(raw);
    EXPECT_EQ(output->GetFormat(), FourCC("fl32"));
    EXPECT_EQ(output->GetSampleRate(), kRate);
    EXPECT_EQ(output->GetChannels(), 2);
    ASSERT_TRUE(session.Configure(StereoFloat().get()));
    EXPECT_FALSE(session.NeedsConversion());
    session.SetBufferRequestCallback(source.Callback());
  }

  NullSink sink_;
  std::unique_ptr<tavrel::test::SilencePlayer> keeper_;
  std::shared_ptr<AudioPlaybackSession> session_ = std::make_shared<AudioPlaybackSession>();
};

double Rms(const std::vector<float>& values, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count; ++i) sum += double(values[i]) * values[i];
  return std::sqrt(sum / double(count));
}

size_t FirstSound(const std::vector<float>& values) {
  for (size_t i = 0; i < values.size(); ++i)
    if (std::fabs(values[i]) > 1e-4f) return i;
  return values.size();
}

TEST_F(AudioPlaybackSessionTest, PeriodsOfTheDeviceHoldTheMinimumFrames) {
  PullSource source;
  OpenFloat(*session_, source);
  // A 10 ms period at 48 kHz doubles to 1920 frames; four of them are queued.
  EXPECT_EQ(session_->BufferFrames(), 4u * 1920u);
}

// The scheduling class of each of this process's threads of that name (none when there is none).
std::vector<int> SchedulersOfThreads(const std::string& name) {
  std::vector<int> found;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
    std::ifstream comm(entry.path() / "comm");
    std::string line;
    if (!std::getline(comm, line) || line != name) continue;
    const int policy = sched_getscheduler(std::stoi(entry.path().filename().string()));
    found.push_back(policy < 0 ? policy : policy & ~SCHED_RESET_ON_FORK);
  }
  return found;
}

// Whether this process may put a thread in real time: a scratch thread tries.
bool MayRunInRealTime() {
  bool may = false;
  std::thread([&may] {
    sched_param parameters{};
    parameters.sched_priority = sched_get_priority_min(SCHED_RR);
    may = pthread_setschedparam(pthread_self(), SCHED_RR, &parameters) == 0;
  }).join();
  return may;
}

// The thread that fills the stream and the sound server's loop thread run in real time where the
// process may: beside a machine busy with many threads of other work, the sink played gaps of
// 50 ms in 3 plays of 40 while they ran at the normal rank. Where the process may not, they stay
// at the normal rank.
TEST_F(AudioPlaybackSessionTest, TheThreadsThatCarryTheSoundRunInRealTimeWhereTheProcessMay) {
  PullSource source;
  OpenFloat(*session_, source);
  ASSERT_TRUE(session_->StartAt(1.0));
  ASSERT_TRUE(source.WaitForThreadPulls(3, kWaitLimit));
  const int wanted = MayRunInRealTime() ? SCHED_RR : SCHED_OTHER;
  for (const std::string name : {"tavrel-audio", "tavrel-pulse"}) {
    std::vector<int> schedulers;
    EXPECT_TRUE(tavrel::test::WaitUntil([&] {
      schedulers = SchedulersOfThreads(name);
      return !schedulers.empty() &&
             std::all_of(schedulers.begin(), schedulers.end(), [&](int s) { return s == wanted; });
    })) << name
        << ": " << schedulers.size() << " threads, the first in class " << (schedulers.empty() ? -1 : schedulers[0])
        << " where " << wanted << " was wanted";
  }
  session_->StopIfRunning();
}

TEST_F(AudioPlaybackSessionTest, ToneReachesTheSinkAndTheEndIsReportedOnce) {
  MonitorRecorder recorder(sink_.Name());
  ASSERT_TRUE(recorder.Recording());
  PullSource source(PullSource::Kind::kTone, 47);  // 48128 frames: just over one second
  EndWatch end;
  OpenFloat(*session_, source);
  session_->SetPlaybackEndedCallback(end.Callback());
  ASSERT_TRUE(session_->StartAt(1.0));
  ASSERT_TRUE(end.WaitForEnd(kWaitLimit));
  const size_t wanted = size_t(kRate);
  ASSERT_TRUE(recorder.WaitFor(
      [&](const std::vector<float>& v) { return FirstSound(v) + wanted + kRate / 10 < v.size(); }, kWaitLimit));
  session_->StopIfRunning();
  EXPECT_EQ(end.Count(), 1);

  const std::vector<float> left = recorder.Left();
  const size_t first = FirstSound(left);
  // The middle 0.9 s of the tone: RMS of a sine is its amplitude over the square root of two.
  const double rms = Rms(left, first + kRate / 20, kRate * 9 / 10);
  EXPECT_NEAR(rms, kAmplitude / std::sqrt(2.0), 0.01 * kAmplitude / std::sqrt(2.0));
  size_t crossings = 0;
  for (size_t i = first + 1; i < first + wanted - 128; ++i) crossings += (left[i - 1] < 0) != (left[i] < 0);
  EXPECT_NEAR(double(crossings), 2000.0, 20.0);
  // The recording falls silent after the last sample.
  EXPECT_LT(Rms(left, first + 48128 + kRate / 50, kRate / 20), 1e-4);
}

TEST_F(AudioPlaybackSessionTest, PlaysAgainAfterTheSourceRanDryAndASeek) {
  PullSource first(PullSource::Kind::kTone, 10);
  EndWatch firstEnd;
  OpenFloat(*session_, first);
  session_->SetPlaybackEndedCallback(firstEnd.Callback());
  ASSERT_TRUE(session_->StartAt(1.0));
  ASSERT_TRUE(firstEnd.WaitForEnd(kWaitLimit));
  session_->StopIfRunning();
  session_->ResetPosition(0);

  // Half a second of tone after the seek: it plays in full, then ends.
  PullSource second(PullSource::Kind::kTone, 24);
  EndWatch secondEnd;
  session_->SetBufferRequestCallback(second.Callback());
  session_->SetPlaybackEndedCallback(secondEnd.Callback());
  const int64_t wall0 = SteadyTicks();
  ASSERT_TRUE(session_->StartAt(1.0));
  ASSERT_TRUE(secondEnd.WaitForEnd(kWaitLimit));
  EXPECT_GE(SteadyTicks() - wall0, 24 * 1024 * kTicks / kRate - kTolerance);
  session_->StopIfRunning();
  // The stopped clock holds exactly what played since the seek.
  EXPECT_EQ(session_->CurrentPosition(), 24 * 1024 * kTicks / kRate);
}

// Three plays on one session, each after a seek: every end is reported once the sink has played the
// last sample, within a period, never at the playback thread's one-second wait. The sound's end is
// when its last sample reached the sink's monitor (10 ms reads), so that a busy machine delaying the
// sound itself does not count.
TEST_F(AudioPlaybackSessionTest, EachOfThreePlaysEndsWhenItsLastSampleHasPlayed) {
  constexpr int kSamples = 24;
  constexpr int64_t kSound = kSamples * 1024 * kTicks / kRate;          // 512 ms
  constexpr int64_t kLate = 1'000'000 * tavrel::test::kLatenessFactor;  // 100 ms
  PullSource first(PullSource::Kind::kTone, kSamples);
  OpenFloat(*session_, first);
  tavrel::test::LogCapture log;
  for (int play = 0; play < 3; ++play) {
    SCOPED_TRACE(play);
    MonitorRecorder recorder(sink_.Name());
    ASSERT_TRUE(recorder.Recording());
    PullSource again(PullSource::Kind::kTone, kSamples);
    if (play > 0) session_->SetBufferRequestCallback(again.Callback());
    EndWatch end;
    session_->SetPlaybackEndedCallback(end.Callback());
    session_->ResetPosition(0);
    const int64_t started = SteadyTicks();
    ASSERT_TRUE(session_->StartAt(1.0));
    ASSERT_TRUE(end.WaitForEnd(5s)) << "no end reported";
    // The last sound has reached the monitor, and a read of silence after it.
    ASSERT_TRUE(recorder.WaitFor(
        [&](const std::vector<float>& v) {
          const size_t first = FirstSound(v);
          return first < v.size() && v.size() > first + size_t(kSamples * 1024 + kRate / 20);
        },
        5s))
        << "the sound never played out on the sink";
    const int64_t silent = recorder.LastSoundArrival();
    EXPECT_GE(end.At() - started, kSound - kTolerance) << "the end came before the sound could have played";
    EXPECT_LE(end.At() - silent, kLate) << (end.At() - silent) / 10000 << " ms after the last sound reached the sink";
    session_->StopIfRunning();
    EXPECT_EQ(session_->CurrentPosition(), kSound);
    EXPECT_EQ(end.Count(), 1);
  }
  EXPECT_FALSE(log.Contains("timed out")) << log.Text();
}

TEST_F(AudioPlaybackSessionTest, SampleLargerThanTheBufferIsRefused) {
  PullSource source(PullSource::Kind::kTone, -1, 8192);  // the buffer holds 7680 frames
  EndWatch end;
  OpenFloat(*session_, source);
  session_->SetPlaybackEndedCallback(end.Callback());
  tavrel::test::LogCapture log;
  EXPECT_FALSE(session_->StartAt(1.0));
  EXPECT_EQ(session_->Running(), 0);
  EXPECT_TRUE(log.Contains("received oversized sample"));
  EXPECT_EQ(end.Count(), 0);
}

TEST_F(AudioPlaybackSessionTest, MutingWhileRunningSilencesTheFollowingBuffers) {
  MonitorRecorder recorder(sink_.Name());
  ASSERT_TRUE(recorder.Recording());
  PullSource source;
  OpenFloat(*session_, source);
  ASSERT_TRUE(session_->StartAt(1.0));
  ASSERT_TRUE(
      recorder.WaitFor([](const std::vector<float>& v) { return FirstSound(v) + kRate / 5 < v.size(); }, kWaitLimit));
  const size_t mutedFrom = recorder.Left().size();
  ASSERT_TRUE(session_->SetMuted(true));
  EXPECT_TRUE(session_->Muted());
  // Within a second the monitor hears a quarter second of silence while the thread goes on writing.
  const bool silent = recorder.WaitFor(
      [&](const std::vector<float>& v) {
        size_t run = 0;
        for (size_t i = mutedFrom; i < v.size(); ++i) run = std::fabs(v[i]) < 1e-6f ? run + 1 : 0;
        return run > size_t(kRate / 4);
      },
      3s);
  EXPECT_TRUE(silent);
  const int pulls = source.ThreadPulls();
  EXPECT_TRUE(source.WaitForThreadPulls(pulls + 5, kWaitLimit));
  session_->StopIfRunning();
}

TEST_F(AudioPlaybackSessionTest, ClockFollowsTheWallClockAndNeverGoesBack) {
  PullSource source;
  OpenFloat(*session_, source);
  ASSERT_TRUE(session_->StartAt(1.0));
  // The first wake of the thread, then a fifth of a second to settle.
  ASSERT_TRUE(source.WaitForThreadPulls(1, kWaitLimit));
  int pulls = source.ThreadPulls();
  const int64_t settle = SteadyTicks() + kTicks / 5;
  while (SteadyTicks() < settle) ASSERT_TRUE(source.WaitForThreadPulls(++pulls, 1s));
  const ClockReading start = ReadClock(*session_);
  int64_t last = start.position;
  int64_t worst = 0;
  int64_t worstAt = 0;
  int reads = 0;
  // Read on every pull of the playback thread for five seconds.
  while (SteadyTicks() - start.after < 5 * kTicks) {
    ASSERT_TRUE(source.WaitForThreadPulls(++pulls, 1s));
    const ClockReading reading = ReadClock(*session_);
    ASSERT_GE(reading.position, last) << "after " << reads << " reads";
    last = reading.position;
    const int64_t off = ClockError(start, reading);
    if (off > worst) {
      worst = off;
      worstAt = reading.after - start.after;
    }
    ++reads;
  }
  session_->StopIfRunning();
  EXPECT_GT(reads, 100);
  EXPECT_LE(worst, kTolerance) << "at " << worstAt / 10000 << " ms";
}

TEST_F(AudioPlaybackSessionTest, DoubleSpeedWritesNothingAndRunsOnTheSystemClock) {
  PullSource source;
  OpenFloat(*session_, source);
  ClockReading start;
  start.before = SteadyTicks();
  ASSERT_TRUE(session_->StartAt(2.0));
  start.after = SteadyTicks();
  EXPECT_EQ(session_->Running(), 1);
  // No pull comes in a whole second: nothing is written.
  EXPECT_FALSE(source.WaitForThreadPulls(1, 1000ms));
  const ClockReading reading = ReadClock(*session_);
  // A second or a little more has passed; the clock ran twice as fast from 0.
  EXPECT_GE(reading.after - start.after, kTicks);
  EXPECT_LE(ClockError(start, reading, 2.0), kTolerance);
  EXPECT_GE(reading.position, 2 * kTicks - kTolerance);
  session_->StopIfRunning();
  EXPECT_EQ(source.Delivered(), 0);
}

TEST_F(AudioPlaybackSessionTest, ResetPositionAndRestartGoOnFromThePlayedTime) {
  PullSource source;
  OpenFloat(*session_, source);
  session_->ResetPosition(5 * kTicks);
  EXPECT_EQ(session_->CurrentPosition(), 5 * kTicks);
  ASSERT_TRUE(session_->StartAt(1.0));
  ASSERT_TRUE(source.WaitForThreadPulls(15, kWaitLimit));
  const ClockReading before = ReadClock(*session_);
  session_->StopIfRunning();
  ClockReading atStop = ReadClock(*session_);
  atStop.before = before.after;  // the clock stopped somewhere within the Stop
  const int64_t stopped = atStop.position;
  EXPECT_GT(stopped, 5 * kTicks + kTicks / 5);
  EXPECT_LE(ClockError(before, atStop), kTolerance);
  EXPECT_EQ(session_->CurrentPosition(), stopped);  // a stopped clock stands still

  const int64_t wall1 = SteadyTicks();
  ASSERT_TRUE(session_->StartAt(1.0));
  const int64_t restarted = session_->CurrentPosition();
  // It goes on from where it stood, by no more than the time the start took.
  EXPECT_GE(restarted, stopped);
  EXPECT_LT(restarted - stopped, SteadyTicks() - wall1 + kTolerance);
  const int pulls = source.ThreadPulls();
  ASSERT_TRUE(source.WaitForThreadPulls(pulls + 10, kWaitLimit));
  EXPECT_GT(session_->CurrentPosition(), stopped);
  session_->StopIfRunning();
}

TEST_F(AudioPlaybackSessionTest, StopWaitsForAThreadThatOutlivesTheTimeLimit) {
  PullSource source;
  OpenFloat(*session_, source);
  ASSERT_TRUE(session_->StartAt(1.0));
  ASSERT_TRUE(source.WaitForThreadPulls(1, kWaitLimit));
  source.SetPullDelay(1500ms);
  // Stop once the thread is inside the slow pull.
  ASSERT_TRUE(source.WaitForSlowPull(kWaitLimit));
  tavrel::test::LogCapture log;
  session_->StopIfRunning();
  EXPECT_TRUE(log.Contains("audio playback thread failed to exit in a timely manner")) << log.Text();
  EXPECT_TRUE(source.lastPullFinished.load());
}

TEST_F(AudioPlaybackSessionTest, UnloadingTheSinkInUseNeitherCrashesNorHangs) {
  NullSink spare;
  ASSERT_TRUE(spare.Loaded());
  PullSource source;
  OpenFloat(*session_, source);
  ASSERT_TRUE(session_->StartAt(1.0));
  ASSERT_TRUE(source.WaitForThreadPulls(3, kWaitLimit));
  sink_.Unload();
  // The server moves the stream to the spare sink or ends it; the session must stand either.
  const int pulls = source.ThreadPulls();
  source.WaitForThreadPulls(pulls + 5, 1500ms);
  const auto begin = std::chrono::steady_clock::now();
  session_->StopIfRunning();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 1s);
  EXPECT_EQ(session_->Running(), 0);
  session_->Close();
}

TEST_F(AudioPlaybackSessionTest, StartAndStopTwoHundredTimes) {
  PullSource source;
  OpenFloat(*session_, source);
  tavrel::test::LogCapture log;
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(session_->StartAt(1.0)) << i;
    // Every other run lets the thread wake and write before it is stopped.
    if (i % 2 == 0) {
      ASSERT_TRUE(source.WaitForThreadPulls(source.ThreadPulls() + 1, kWaitLimit)) << i;
    }
    session_->StopIfRunning();
    ASSERT_EQ(session_->Running(), 0);
    if (i % 50 == 49) session_->ResetPosition(0);
  }
  EXPECT_FALSE(log.Contains("failed")) << log.Text();
}

TEST_F(AudioPlaybackSessionTest, PcmOnlySinkTakesNoPassThrough) {
  ASSERT_TRUE(session_->Open());
  EXPECT_FALSE(session_->IsPassThroughFormat(Ac3Track().get()));
}

// A pass-through session on a default null sink that lists AC-3, configured for a 48 kHz track.
class PassThroughTest : public AudioPlaybackSessionTest {
 protected:
  void SetUp() override {
    AudioPlaybackSessionTest::SetUp();
    // A sink passes bursts through only while nothing else plays on it, and the silence would
    // follow the default sink there.
    keeper_.reset();
    ASSERT_TRUE(digital_.Loaded());
    ASSERT_TRUE(digital_.MakeDefault());
  }
  void OpenPassThrough() {
    ASSERT_TRUE(session_->Open());
    EXPECT_EQ(session_->DeviceId(), digital_.Name());
    ASSERT_TRUE(session_->IsPassThroughFormat(Ac3Track().get()));
    ASSERT_TRUE(session_->DeviceMixFormat());
    ASSERT_TRUE(session_->Configure(Ac3Track().get()));
  }
  // Plays the frames of a new source until it runs dry, then stops; false when it never ends.
  bool PlayFrames(int frames) {
    PullSource source(PullSource::Kind::kAc3, frames);
    EndWatch end;
    session_->SetBufferRequestCallback(source.Callback());
    session_->SetPlaybackEndedCallback(end.Callback());
    if (!session_->StartAt(1.0)) return false;
    const bool ended = end.WaitForEnd(kWaitLimit);
    session_->StopIfRunning();
    return ended && source.Delivered() == frames && end.Count() == 1;
  }
  static constexpr int64_t kBurstTicks = 1536 * kTicks / kRate;  // 32 ms

  NullSink digital_{"pcm;ac3-iec61937"};
};

TEST_F(PassThroughTest, Ac3TracksPassOnlyAtTheirRates) {
  ASSERT_TRUE(session_->Open());
  RObject<CAudioProperties> low(new CAudioProperties(Ac3Track().get()));
  low->SetSampleRate(22050);
  EXPECT_FALSE(session_->IsPassThroughFormat(low.get()));
  ASSERT_TRUE(session_->IsPassThroughFormat(Ac3Track().get()));
  ASSERT_TRUE(session_->DeviceMixFormat());
  CAudioProperties* raw = nullptr;
  ASSERT_TRUE(session_->GetProperties(raw));
  RObject<CAudioProperties> output(raw);
  EXPECT_EQ(output->GetFormat(), FourCC("ac-3"));
  EXPECT_EQ(output->GetChannels(), 2);
  EXPECT_EQ(output->GetBytesPerFrame(), 4);
}

TEST_F(PassThroughTest, TenFramesPlayAsTenBursts) {
  OpenPassThrough();
  ASSERT_TRUE(PlayFrames(10));
  // The clock counts exactly the frames of ten bursts.
  EXPECT_EQ(session_->CurrentPosition(), 10 * kBurstTicks);
}

TEST_F(PassThroughTest, BurstsPlayAgainAfterASeek) {
  OpenPassThrough();
  ASSERT_TRUE(PlayFrames(10));
  session_->ResetPosition(5 * kTicks);
  ASSERT_TRUE(PlayFrames(6));
  EXPECT_EQ(session_->CurrentPosition(), 5 * kTicks + 6 * kBurstTicks);
}

// Runs the Qt loop until the predicate holds or the time-out passes.
bool RunLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(5);
  QTimer::singleShot(static_cast<int>(timeout.count()), &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
  return done();
}

TEST_F(AudioPlaybackSessionTest, NewDefaultSinkIsReportedOnceOnTheUiThread) {
  ASSERT_TRUE(Zell::DApp());
  NullSink second;
  NullSink third;
  ASSERT_TRUE(second.Loaded() && third.Loaded());
  std::vector<std::string> names;
  bool onUiThread = true;
  const auto uiThread = std::this_thread::get_id();
  ASSERT_TRUE(session_->SetDeviceChangedCallback([&](const std::string& name) {
    names.push_back(name);
    onUiThread = onUiThread && std::this_thread::get_id() == uiThread;
  }));
  ASSERT_TRUE(session_->Open());

  ASSERT_TRUE(second.MakeDefault());
  ASSERT_TRUE(RunLoopUntil([&] { return !names.empty(); }, kWaitLimit));
  // A second change shows that the first was reported once, and in order.
  ASSERT_TRUE(third.MakeDefault());
  ASSERT_TRUE(RunLoopUntil([&] { return names.size() >= 2; }, kWaitLimit));
  EXPECT_EQ(names, (std::vector<std::string>{second.Name(), third.Name()}));
  EXPECT_TRUE(onUiThread);
  // Adding and removing sinks is only logged.
  tavrel::test::LogCapture log;
  { NullSink passing; }
  ASSERT_TRUE(RunLoopUntil([&] { return log.Contains("OnDeviceRemoved"); }, kWaitLimit));
  EXPECT_TRUE(log.Contains("OnDeviceAdded"));
  EXPECT_EQ(names.size(), 2u);
}

// --- the clock against the sink ---

// How far the session's clock lies outside what the sink can have played while it was read, from two
// fresh reports of the server around it; -1 when the server cannot tell. Each report holds what the
// sink had played at some moment between its request and its answer, and the sink plays at most in
// real time: so a pause of this thread, of its sound-server thread or of the server anywhere widens
// the bounds instead of counting as an error of the clock.
int64_t OffsetFromTheSink(AudioPlaybackSession& session) {
  AudioPlaybackSession::ServerReport first;
  AudioPlaybackSession::ServerReport second;
  if (!session.ReportFromServer(first)) return -1;
  const ClockReading clock = ReadClock(session);
  if (!session.ReportFromServer(second)) return -1;
  const int64_t lowest = std::max(first.position, second.position - (second.received - clock.before));
  const int64_t highest = std::min(second.position, first.position + (clock.after - first.sent));
  return clock.position < lowest ? lowest - clock.position : clock.position > highest ? clock.position - highest : 0;
}

// From the start, before the sink plays anything, through a source that hangs for 300 ms and the
// stream's refill, the clock keeps with what the sink plays as the server reports it.
TEST_F(AudioPlaybackSessionTest, ClockKeepsWithTheSinkFromTheStartThroughAStalledSource) {
  PullSource source;
  OpenFloat(*session_, source);
  int64_t worst = 0;
  std::string worstWhere;
  const auto check = [&](const char* where) {
    const int64_t offset = OffsetFromTheSink(*session_);
    ASSERT_GE(offset, 0) << where;
    if (offset > worst) {
      worst = offset;
      worstWhere = where;
    }
  };
  ASSERT_TRUE(session_->StartAt(1.0));
  check("at the start");
  int pulls = 0;
  const int64_t settled = SteadyTicks() + kTicks / 2;
  while (SteadyTicks() < settled) {
    ASSERT_TRUE(source.WaitForThreadPulls(++pulls, 1s));
    check("while starting");
  }
  EXPECT_GT(session_->CurrentPosition(), kTicks / 10);

  source.SetPullDelay(300ms);
  ASSERT_TRUE(source.WaitForSlowPull(kWaitLimit));
  source.SetPullDelay(0ms);
  const int64_t stalledAt = session_->CurrentPosition();
  // The clock as last read while the source still hung: once the pull has answered, the refill plays
  // on at once, and a pause of this thread after the answer must not count as the clock running.
  int64_t hungAt = stalledAt;
  for (;;) {
    const int64_t position = session_->CurrentPosition();
    if (source.lastPullFinished) break;
    hungAt = position;
    check("while the source hangs");
  }
  // What was queued (the stream's 85 ms and what the sink holds) played out, and then the clock
  // stood with the sound for the rest of the 300 ms.
  EXPECT_LE(hungAt - stalledAt, 2 * kTicks / 10);

  // The stream is refilled and plays on at once.
  const int64_t resumedAt = session_->CurrentPosition();
  pulls = source.ThreadPulls();
  const int64_t deadline = SteadyTicks() + 2 * kTicks;
  while (session_->ServerPosition() < resumedAt + kTicks / 5 && SteadyTicks() < deadline) {
    ASSERT_TRUE(source.WaitForThreadPulls(++pulls, 1s));
    check("after the stall");
  }
  EXPECT_GE(session_->ServerPosition(), resumedAt + kTicks / 5) << "the sink does not play again";
  session_->StopIfRunning();
  EXPECT_LE(worst, kTolerance) << worstWhere;
}

}  // namespace
