#pragma once
// The tests' hold on the PulseAudio server (PULSE_SERVER, else the user's own): null sinks made and
// removed with pactl, the default sink, and a recorder of a sink's monitor.

#include <gtest/gtest.h>
#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrel::test {

// Runs pactl with the arguments; its standard output, and its exit status in `status`.
std::string Pactl(const std::string& arguments, int* status = nullptr);
bool PulseServerAnswers();

// A null sink of 32-bit float stereo at 48 kHz for the life of the object, unless unloaded earlier.
class NullSink {
 public:
  // `formats` as module-null-sink takes it, e.g. "pcm;ac3-iec61937"; empty for PCM only.
  explicit NullSink(const std::string& formats = std::string());
  ~NullSink();
  NullSink(const NullSink&) = delete;
  NullSink& operator=(const NullSink&) = delete;

  bool Loaded() const { return module_ >= 0; }
  const std::string& Name() const { return name_; }
  bool MakeDefault() const;
  void Unload();

 private:
  std::string name_;
  int module_ = -1;
};

// What every test on a sink checks first: the server answers, the sink is loaded and it is the
// default one (where sessions play).
::testing::AssertionResult ServerPlaysOn(const NullSink& sink);

// Records the sink's monitor (float stereo, 48 kHz) on a thread of its own from construction on.
class MonitorRecorder {
 public:
  static constexpr int kRate = 48000;

  explicit MonitorRecorder(const std::string& sinkName);
  ~MonitorRecorder();
  MonitorRecorder(const MonitorRecorder&) = delete;
  MonitorRecorder& operator=(const MonitorRecorder&) = delete;

  bool Recording() const { return stream_ != nullptr; }
  // Waits until the recording satisfies the test (given the left-channel samples so far) or the
  // time-out passes; false on the time-out.
  bool WaitFor(const std::function<bool(const std::vector<float>&)>& done, std::chrono::milliseconds timeout);
  std::vector<float> Left();
  // The steady time (100 ns) at which the read holding the last sound so far arrived (10 ms reads):
  // when the sink had played it, give or take a read. 0 before any sound.
  int64_t LastSoundArrival();
  // The frames recorded that hold sound (a gap of silence where the sink ran dry does not count).
  size_t SoundFrames();

 private:
  void Run();

  static constexpr size_t kReadFrames = 480;
  pa_simple* stream_ = nullptr;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<float> left_;        // guarded by mutex_
  std::vector<int64_t> arrivals_;  // of each read, guarded by mutex_
  std::thread thread_;
};

// Plays silence into the sink with 10 ms of latency from construction on. An idle null sink renders
// a second ahead in one block and asks a new stream for data only after it; once it runs it works
// in 10 ms blocks, as a sound card does. WaitUntilSteady waits out that first block.
class SilencePlayer {
 public:
  explicit SilencePlayer(const std::string& sinkName);
  ~SilencePlayer();
  SilencePlayer(const SilencePlayer&) = delete;
  SilencePlayer& operator=(const SilencePlayer&) = delete;

  bool Playing() const { return stream_ != nullptr; }
  // True once the sink has taken 1.2 s of silence, within the time-out.
  bool WaitUntilSteady(std::chrono::milliseconds timeout);

 private:
  pa_simple* stream_ = nullptr;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  int blocks_ = 0;  // guarded by mutex_
  std::thread thread_;
};

}  // namespace tavrel::test
