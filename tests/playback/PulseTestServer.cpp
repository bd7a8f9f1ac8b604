#include "PulseTestServer.h"

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace tavrel::test {

std::string Pactl(const std::string& arguments, int* status) {
  const std::string command = "pactl " + arguments + " 2>/dev/null";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (status != nullptr) *status = -1;
    return output;
  }
  char buffer[512];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int result = pclose(pipe);
  if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

bool PulseServerAnswers() {
  int status = -1;
  Pactl("info", &status);
  return status == 0;
}

NullSink::NullSink(const std::string& formats) {
  static std::atomic<int> counter{0};
  name_ = "tavrel_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
  std::string arguments = "load-module module-null-sink sink_name=" + name_ + " rate=48000 channels=2";
  // A sink that passes bursts through plays them as 16-bit stereo.
  arguments += formats.empty() ? " format=float32le" : " format=s16le 'formats=" + formats + "'";
  int status = -1;
  const std::string output = Pactl(arguments, &status);
  if (status == 0) module_ = std::atoi(output.c_str());
}

NullSink::~NullSink() { Unload(); }

bool NullSink::MakeDefault() const {
  int status = -1;
  Pactl("set-default-sink " + name_, &status);
  return status == 0;
}

void NullSink::Unload() {
  if (module_ < 0) return;
  Pactl("unload-module " + std::to_string(module_));
  module_ = -1;
}

MonitorRecorder::MonitorRecorder(const std::string& sinkName) {
  const pa_sample_spec samples{PA_SAMPLE_FLOAT32LE, kRate, 2};
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<uint32_t>(-1);
  attributes.fragsize = kReadFrames * 8;  // 10 ms per read
  int error = 0;
  const std::string monitor = sinkName + ".monitor";
  stream_ = pa_simple_new(nullptr, "tavrel-tests", PA_STREAM_RECORD, monitor.c_str(), "monitor", &samples, nullptr,
                          &attributes, &error);
  if (stream_ != nullptr) thread_ = std::thread([this] { Run(); });
}

MonitorRecorder::~MonitorRecorder() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (stream_ != nullptr) pa_simple_free(stream_);
}

void MonitorRecorder::Run() {
  std::vector<float> block(kReadFrames * 2);
  while (!stop_) {
    int error = 0;
    if (pa_simple_read(stream_, block.data(), block.size() * sizeof(float), &error) < 0) break;
    const int64_t arrived = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
    {
      std::lock_guard lock(mutex_);
      for (size_t i = 0; i < block.size(); i += 2) left_.push_back(block[i]);
      arrivals_.push_back(arrived);
    }
    changed_.notify_all();
  }
}

bool MonitorRecorder::WaitFor(const std::function<bool(const std::vector<float>&)>& done,
                              std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return done(left_); });
}

std::vector<float> MonitorRecorder::Left() {
  std::lock_guard lock(mutex_);
  return left_;
}

int64_t MonitorRecorder::LastSoundArrival() {
  std::lock_guard lock(mutex_);
  for (size_t i = left_.size(); i-- > 0;)
    if (std::fabs(left_[i]) > 1e-4f) return arrivals_[i / kReadFrames];
  return 0;
}

size_t MonitorRecorder::SoundFrames() {
  std::lock_guard lock(mutex_);
  return size_t(std::count_if(left_.begin(), left_.end(), [](float v) { return std::fabs(v) > 1e-4f; }));
}

SilencePlayer::SilencePlayer(const std::string& sinkName) {
  const pa_sample_spec samples{PA_SAMPLE_FLOAT32LE, MonitorRecorder::kRate, 2};
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<uint32_t>(-1);
  attributes.tlength = 480 * 8;
  attributes.prebuf = static_cast<uint32_t>(-1);
  attributes.minreq = static_cast<uint32_t>(-1);
  int error = 0;
  stream_ = pa_simple_new(nullptr, "tavrel-tests", PA_STREAM_PLAYBACK, sinkName.c_str(), "silence", &samples, nullptr,
                          &attributes, &error);
  if (stream_ == nullptr) return;
  thread_ = std::thread([this] {
    const std::vector<float> block(480 * 2, 0.0f);
    int error = 0;
    // Each write waits until the server has room: the loop runs at the sink's pace.
    while (!stop_ && pa_simple_write(stream_, block.data(), block.size() * sizeof(float), &error) >= 0) {
      {
        std::lock_guard lock(mutex_);
        ++blocks_;
      }
      changed_.notify_all();
    }
  });
}

bool SilencePlayer::WaitUntilSteady(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return blocks_ >= 120; });
}

SilencePlayer::~SilencePlayer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (stream_ != nullptr) pa_simple_free(stream_);
}

::testing::AssertionResult ServerPlaysOn(const NullSink& sink) {
  if (!PulseServerAnswers())
    return ::testing::AssertionFailure() << "no PulseAudio server: start one with scripts/start-pulseaudio.sh "
                                            "--private DIR and export PULSE_SERVER=unix:DIR/native";
  if (!sink.Loaded()) return ::testing::AssertionFailure() << "the null sink could not be loaded";
  if (!sink.MakeDefault()) return ::testing::AssertionFailure() << "the null sink could not be made the default";
  return ::testing::AssertionSuccess();
}

}  // namespace tavrel::test
