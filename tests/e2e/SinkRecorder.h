#pragma once
// The sound side of the end-to-end tests: the run's PulseAudio server (the one PULSE_SERVER names, as
// test.sh starts it, else a private one started with scripts/start-pulseaudio.sh for this test), and a
// recording of its default sink's monitor with parec, measured for level, peak and frequency. One
// thread at a time.

#include <chrono>
#include <string>
#include <vector>

#include "e2e/Process.h"

namespace tavrel::e2e {

class PulseServer {
 public:
  PulseServer();
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  bool Ready() const { return !server_.empty(); }
  // "unix:/…/native".
  const std::string& Address() const { return server_; }
  Environment ClientEnvironment() const { return {{"PULSE_SERVER", server_}}; }

 private:
  std::string server_;
  std::string privateFolder_;  // set when this object started the server
};

// What a recording held: 16-bit at 48 kHz, mono unless asked for more channels.
struct SoundMeasure {
  double seconds = 0.0;
  // The root-mean-square level of the sounding part (from the first to the last loud sample, so that
  // silence around it does not dilute it) and the peak, 0..1 of full scale; 0 for silence.
  double level = 0.0;
  double peak = 0.0;
  // The dominant frequency in Hz by zero crossings of the loud part, the median of its 100 ms
  // stretches; 0 for silence.
  double frequency = 0.0;
  // How long the sounding part lasts, from its first loud sample to its last, in seconds.
  double sounding = 0.0;
};

// Records the default sink's monitor from construction to Stop().
class SinkRecorder {
 public:
  static constexpr int kRate = 48000;

  // With two channels the monitor is recorded as stereo (left first); Stop measures the left.
  explicit SinkRecorder(const PulseServer& server, int channels = 1);
  ~SinkRecorder();
  SinkRecorder(const SinkRecorder&) = delete;
  SinkRecorder& operator=(const SinkRecorder&) = delete;

  bool Started() { return recorder_.Running(); }
  // What has been recorded so far, measured; the recording goes on.
  SoundMeasure SoFar() const;
  // Ends the recording and measures it (only what came after `skipSeconds`).
  SoundMeasure Stop(double skipSeconds = 0.0);
  // The samples of the stopped recording, interleaved.
  const std::vector<short>& Samples() const { return samples_; }
  // One channel of the stopped recording measured (0 the left).
  SoundMeasure MeasureChannel(int channel) const;

  static SoundMeasure Measure(const std::vector<short>& samples);

 private:
  // The samples written so far, interleaved, less the first `skipSeconds`.
  std::vector<short> Read(double skipSeconds) const;
  SoundMeasure MeasureChannel(const std::vector<short>& samples, int channel) const;

  std::string folder_;
  ChildProcess recorder_;
  std::vector<short> samples_;
  int channels_ = 1;
};

}  // namespace tavrel::e2e
