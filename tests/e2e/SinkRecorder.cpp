/*
 * Provides the tests with a sound server and measures what is played on it. PulseServer uses the
 * server named in the environment or starts a private one in a temporary folder. SinkRecorder lets
 * parec write the default monitor to a file, which Read turns into samples and Measure into peak,
 * level, length and frequency. SoFar measures the file while the recording goes on; Stop ends it
 * first and keeps the samples for later measurements by channel.
 */
#include "e2e/SinkRecorder.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tavrel::e2e {

PulseServer::PulseServer() {
  // An empty variable counts as unset. With a given server privateFolder_ stays empty, which tells
  // the destructor to leave that server alone.
  if (const char* address = std::getenv("PULSE_SERVER"); address && *address) {
    server_ = address;
    return;
  }
  char pattern[] = "/tmp/tavrel-e2e-pulse-XXXXXX";
  if (!mkdtemp(pattern)) return;
  privateFolder_ = pattern;
  const CommandResult started =
      RunCommand({std::string(TAVREL_SOURCE_DIR) + "/scripts/start-pulseaudio.sh", "--private", privateFolder_}, {},
                 std::chrono::seconds(15));
  if (started.Ok()) server_ = "unix:" + privateFolder_ + "/native";
}

PulseServer::~PulseServer() {
  if (privateFolder_.empty()) return;
  std::ifstream pidFile(privateFolder_ + "/pid");
  long pid = 0;
  // A missing or unreadable pid file skips the kill; 0 or a negative number would address a
  // process group instead.
  if (pidFile >> pid && pid > 0) RunCommand({"kill", std::to_string(pid)});
  std::error_code ignored;
  std::filesystem::remove_all(privateFolder_, ignored);
}

SinkRecorder::SinkRecorder(const PulseServer& server, int channels) : channels_(std::max(1, channels)) {
  char pattern[] = "/tmp/tavrel-e2e-rec-XXXXXX";
  if (!mkdtemp(pattern)) return;
  folder_ = pattern;
  ChildProcess::Options options;
  options.environment = server.ClientEnvironment();
  // parec writes the samples to its standard output, so the "log" is the recording itself; its
  // messages need their own file or they would mix with the sound.
  options.logFile = folder_ + "/sound.raw";
  options.errorFile = folder_ + "/parec.log";
  recorder_ =
      ChildProcess({"parec", "-d", "@DEFAULT_MONITOR@", "--raw", "--format=s16le", "--rate=" + std::to_string(kRate),
                    "--channels=" + std::to_string(channels_), "--latency-msec=20"},
                   options);
}

SinkRecorder::~SinkRecorder() {
  recorder_.Stop();
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

std::vector<short> SinkRecorder::Read(double skipSeconds) const {
  std::vector<short> samples;
  std::ifstream in(folder_ + "/sound.raw", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // With two channels a frame is 4 bytes: of 10 bytes read the last 2 are cut. The skip is also
  // counted in whole frames, and one beyond the end gives no samples.
  const size_t frame = size_t(channels_) * 2;
  const size_t skip = size_t(std::max(0.0, skipSeconds) * kRate) * frame;
  // Whole frames only, so that the channels stay in their places.
  const size_t end = bytes.size() - bytes.size() % frame;
  // The low byte comes first. The uint8_t casts prevent sign extension: the bytes 00 80 join to
  // 32768, which becomes -32768 as a short.
  for (size_t at = skip; at + 1 < end; at += 2)
    samples.push_back(static_cast<short>(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8)));
  return samples;
}

SoundMeasure SinkRecorder::SoFar() const { return MeasureChannel(Read(0.0), 0); }

SoundMeasure SinkRecorder::Stop(double skipSeconds) {
  recorder_.Stop();
  samples_ = Read(skipSeconds);
  return MeasureChannel(0);
}

SoundMeasure SinkRecorder::MeasureChannel(int channel) const { return MeasureChannel(samples_, channel); }

SoundMeasure SinkRecorder::MeasureChannel(const std::vector<short>& samples, int channel) const {
  if (channels_ == 1) return Measure(samples);
  std::vector<short> one;
  one.reserve(samples.size() / size_t(channels_));
  // The channels are interleaved: channel 1 of two takes the samples 1, 3, 5 and so on.
  for (size_t at = size_t(channel); at < samples.size(); at += size_t(channels_)) one.push_back(samples[at]);
  return Measure(one);
}

SoundMeasure SinkRecorder::Measure(const std::vector<short>& samples) {
  SoundMeasure measure;
  measure.seconds = double(samples.size()) / kRate;
  if (samples.empty()) return measure;
  int peak = 0;
  for (short sample : samples) peak = std::max(peak, std::abs(int(sample)));
  measure.peak = peak / 32768.0;
  // Crossings of zero going up, counted between the first and the last loud sample, so that the
  // silence before the sound starts does not dilute the rate.
  const int loud = std::max(1, peak / 4);
  size_t first = samples.size(), last = 0;
  for (size_t n = 0; n < samples.size(); ++n) {
    // With a peak of 8000 a sample is loud from 2000 on. The floor of 1 keeps the zeros of a
    // silent recording from counting as loud.
    if (std::abs(int(samples[n])) < loud) continue;
    first = std::min(first, n);
    last = n;
  }
  // 328 / 32768 is about 0.01, that is -40 dB. A single loud sample also ends here, with only
  // seconds and peak filled in.
  if (first >= last || peak < 328) return measure;  // below -40 dB: silence
  measure.sounding = double(last - first + 1) / kRate;
  double squares = 0;
  for (size_t n = first; n <= last; ++n) squares += double(samples[n]) * samples[n];
  measure.level = std::sqrt(squares / double(last - first + 1)) / 32768.0;
  // The rate of each 100 ms stretch of the loud part, and their median: a dropout on a busy machine
  // (silence inside the tone) slows the one stretch it falls in, not the tone. A part shorter than
  // a stretch is measured whole.
  const auto rate = [&samples](size_t from, size_t to) {
    size_t crossings = 0, firstCrossing = 0, lastCrossing = 0;
    for (size_t n = from + 1; n <= to; ++n) {
      // Counts once when the wave touches zero on its way up, as in -5, 0, 5.
      if (samples[n - 1] < 0 && samples[n] >= 0) {
        if (crossings == 0) firstCrossing = n;
        lastCrossing = n;
        ++crossings;
      }
    }
    // Crossings enclose one period fewer than their number: three, at samples 100, 200 and 300,
    // give 2 * kRate / 200.
    return crossings >= 2 ? double(crossings - 1) * kRate / double(lastCrossing - firstCrossing) : 0.0;
  };
  constexpr size_t kStretch = kRate / 10;
  std::vector<double> rates;
  // An incomplete stretch at the end is left out, and so is one with fewer than two crossings,
  // whose rate of 0 would pull the median down.
  for (size_t from = first; from + kStretch <= last + 1; from += kStretch)
    if (const double r = rate(from, from + kStretch - 1); r > 0) rates.push_back(r);
  if (rates.empty()) {
    measure.frequency = rate(first, last);
  } else {
    // Only the middle place has to be right, so a full sort is not needed. Of four rates the third
    // smallest is taken.
    std::nth_element(rates.begin(), rates.begin() + long(rates.size() / 2), rates.end());
    measure.frequency = rates[rates.size() / 2];
  }
  return measure;
}

}  // namespace tavrel::e2e
