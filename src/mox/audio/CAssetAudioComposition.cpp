/*
 * Mixes several audio readers into one interleaved stream through a table of channel mappings with
 * gain and phase. An input's number indexes both its reader state and its mapping list, so the two
 * grow together. Each read fills every input's queue of float values, copies the mapping table,
 * sums the mapped channels, applies the master gain and converts the block to the output format.
 * Inputs and the channel count are fixed before Begin, while mappings and the master gain may
 * change during reading and are guarded by a mutex.
 */
#include "mox/audio/CAssetAudioComposition.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "mox/audio/QuadraturePair.h"
#include "mox/internal/PcmCodes.h"
#include "mox/sample/CBufferDataReference.h"
#include "mox/sample/CLockedDataReference.h"

namespace Quillmarsh::Mox {

namespace {

// One route from an input channel to an output channel. Routes that share an output add up. The
// gain is linear, and the phase counts only through the quadrant it falls in.
struct Mapping {
  int32_t inChannel, outChannel;
  float gain, phase;
};

struct Input {
  RObject<CAssetAudioReader> reader;
  // Stays 0 for an input without a reader, so the reader has to be checked before dividing by it.
  int32_t channels = 0;
  uint32_t code = 0;
  std::vector<float> fifo;              // interleaved frames read but not yet mixed
  std::vector<QuadraturePair> filters;  // one per channel, run while a mapping turns by a quarter
  // True from the start for an input without a reader. Otherwise the end of data sets it, and a
  // seek sets it anew.
  bool ended = false;
};

}  // namespace

struct CAssetAudioComposition::Impl {
  RObject<CAudioProperties> props;
  int32_t outChannels = 0;
  uint32_t code = FourCC("fl32");
  std::vector<Input> inputs;  // reading thread only (added before Begin)
  // Counts output frames: reading advances it by the frames delivered, and a seek sets it to the
  // requested time.
  int64_t position = 0;

  mutable std::mutex mutex;
  std::vector<std::vector<Mapping>> mappings;  // guarded by mutex; one list per input
  float masterGain = 1.0f;                     // guarded by mutex

  // Reads from the input until it holds frames or has ended.
  Status Fill(Input& in, size_t frames) {
    // The queue counts values, not frames: 1000 stereo frames need 2000. The last sample may bring
    // more than needed, and the surplus waits for the next block. On an error what was read stays
    // queued, so a later call carries on from there.
    while (!in.ended && in.fifo.size() < frames * size_t(in.channels)) {
      RObject<CAudioSample> s;
      Status st = in.reader->ReadSample(*&s);
      if (st == kEndOfData) {
        in.ended = true;
        break;
      }
      if (st != kOK) return st;
      // Success without a sample counts as the end; otherwise the loop could go on without
      // progress.
      if (!s) {
        in.ended = true;
        break;
      }
      RObject<CMediaSampleDataReference> data(s->GetDataReference());
      CLockedDataReference lock(data.get());
      const int bytes = Av::BytesInMemory(in.code);
      if (!lock.GetData() || bytes <= 0) continue;
      // Takes the smaller of what the sample announces and what its buffer holds. 1024 stereo
      // packets of 4-byte values announce 2048, but a buffer of 4096 bytes yields only 1024.
      const size_t values = std::min(size_t(s->GetPackets()) * size_t(in.channels), lock.GetLength() / size_t(bytes));
      const size_t at = in.fifo.size();
      // Growing may move the storage, so the target address is formed only afterwards.
      in.fifo.resize(at + values);
      Av::ToFloat(lock.GetData(), in.code, values, in.fifo.data() + at);
    }
    return kOK;
  }
};

namespace {

// The layout of the interleaved frames the composition reads out, whatever the caller's description
// said: players and writers size their frames from it.
void DescribeFrames(CAudioProperties& properties, uint32_t code, int32_t channels) {
  properties.SetBitsPerSample(Av::BitsOfCode(code));
  // A packet here is a single frame, hence the equal sizes: two channels of 4 bytes make 8 for
  // both.
  properties.SetBytesPerFrame(channels * Av::BytesInMemory(code));
  properties.SetBytesPerPacket(channels * Av::BytesInMemory(code));
}

}  // namespace

CAssetAudioComposition::CAssetAudioComposition(CAudioProperties* output) : CAssetAudioReader(kType) {
  // A constructor has no status to return, so a failed allocation leaves impl_ null and callers
  // learn of it from the methods that check it.
  impl_ = std::unique_ptr<Impl>(new (std::nothrow) Impl());
  if (!impl_) return;
  // A copy, because the format and frame layout are rewritten below and the caller's object must
  // keep its own.
  RObject<CAudioProperties> p(new CAudioProperties(output));
  impl_->props = p;
  if (p) {
    // A negative count becomes 0, and with 0 channels reading reports the end of data at once.
    impl_->outChannels = std::max<int32_t>(0, p->GetChannels());
    // A format that is no known sample format is replaced by the default code, which is then
    // written back into the description.
    if (Av::SampleFormatFromCode(p->GetFormat()) != AV_SAMPLE_FMT_NONE) impl_->code = p->GetFormat();
    p->SetFormat(impl_->code);
    DescribeFrames(*p, impl_->code, impl_->outChannels);
  }
}

CAssetAudioComposition::~CAssetAudioComposition() = default;

Status CAssetAudioComposition::SetOutputChannelCount(int32_t channels) {
  if (!impl_ || !impl_->props) return kErrNotInitialized;
  if (channels < 0 || channels > 64) return kErrInvalidArg;
  // Readers size their buffers from the channel count, so it cannot change once reading has begun.
  if (IsBegun()) return kErrWrongState;
  impl_->outChannels = channels;
  impl_->props->SetChannels(channels);
  DescribeFrames(*impl_->props, impl_->code, channels);
  return kOK;
}

Status CAssetAudioComposition::AddAudioReader(CAssetAudioReader* reader) {
  if (!impl_ || !impl_->props) return kErrNotInitialized;
  if (IsBegun()) return kErrWrongState;
  // A reader that is missing or unusable still takes its input number, so that the mappings of the
  // inputs after it reach the channels they name; its channels are silent.
  Input in;
  // Stands for a missing reader or one without properties; a reader with properties of an unusable
  // kind gives kErrUnsupported instead.
  Status st = kErrInvalidArg;
  if (RObject<CAudioProperties> p =
          reader ? RObject<CAudioProperties>(reader->GetProperties()) : RObject<CAudioProperties>()) {
    const bool usable = p->GetChannels() > 0 && Av::SampleFormatFromCode(p->GetFormat()) != AV_SAMPLE_FMT_NONE;
    st = usable ? kOK : kErrUnsupported;
    if (usable) {
      in.reader.SafeAcquire(reader);
      in.channels = p->GetChannels();
      in.code = p->GetFormat();
      // The filters carry state from frame to frame, so each channel needs its own.
      in.filters.resize(size_t(in.channels));
    }
  }
  in.ended = !in.reader;
  try {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->mappings.emplace_back();
    impl_->inputs.push_back(std::move(in));
  } catch (...) {
    return kErrOutOfMemory;
  }
  return st;
}

void CAssetAudioComposition::SetMasterGain(float gain) {
  if (!impl_) return;
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // A gain that is infinite or not a number becomes silence, as it would otherwise spoil every
  // value of the mix.
  impl_->masterGain = std::isfinite(gain) ? gain : 0.0f;
}

// 0 dB gives 1, 20 dB gives 10 and -6 dB about 0.5: the scale for amplitudes, not for power.
float CAssetAudioComposition::DecibelToLinear(double dB) { return float(std::pow(10.0, dB / 20.0)); }

Status CAssetAudioComposition::SetMapping(int32_t input, int32_t inChannel, int32_t outChannel, float gain,
                                          float phase) {
  if (!impl_ || !impl_->props) return kErrNotInitialized;
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // The input must have been added and the output channel must exist already, so both come before
  // the mappings. The input channel is checked only for being negative; one beyond the input's
  // channels is accepted here and skipped in mixing.
  if (input < 0 || size_t(input) >= impl_->mappings.size() || inChannel < 0 || outChannel < 0 ||
      outChannel >= impl_->outChannels || !std::isfinite(gain) || !std::isfinite(phase))
    return kErrInvalidArg;
  auto& list = impl_->mappings[size_t(input)];
  // A pair that is already listed is changed in place, so it occurs once per input, does not add
  // up with itself and keeps its index for GetMapping.
  for (Mapping& m : list)
    if (m.inChannel == inChannel && m.outChannel == outChannel) {
      m.gain = gain;
      m.phase = phase;
      return kOK;
    }
  list.push_back({inChannel, outChannel, gain, phase});
  return kOK;
}

int32_t CAssetAudioComposition::GetMappingCount(int32_t input) const {
  if (!impl_) return 0;
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (input < 0 || size_t(input) >= impl_->mappings.size()) return 0;
  return int32_t(impl_->mappings[size_t(input)].size());
}

Status CAssetAudioComposition::GetMapping(int32_t input, int32_t index, int32_t& inChannel, int32_t& outChannel,
                                          float& gain, float& phase) const {
  if (!impl_) return kErrNotInitialized;
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (input < 0 || size_t(input) >= impl_->mappings.size()) return kErrInvalidArg;
  const auto& list = impl_->mappings[size_t(input)];
  if (index < 0 || size_t(index) >= list.size()) return kErrInvalidArg;
  inChannel = list[size_t(index)].inChannel;
  outChannel = list[size_t(index)].outChannel;
  gain = list[size_t(index)].gain;
  phase = list[size_t(index)].phase;
  return kOK;
}

Status CAssetAudioComposition::OnBegin() {
  if (!impl_ || !impl_->props) return kErrNotInitialized;
  for (Input& in : impl_->inputs) {
    if (!in.reader) continue;
    Status st = in.reader->Begin();
    if (st != kOK) return st;
  }
  return kOK;
}

Status CAssetAudioComposition::OnEnd() {
  if (!impl_) return kErrNotInitialized;
  for (Input& in : impl_->inputs)
    if (in.reader) in.reader->End();
  return kOK;
}

Status CAssetAudioComposition::OnSeek(int64_t time, bool exact) {
  for (Input& in : impl_->inputs) {
    // Queued frames belong to the old position and would be heard after the jump.
    in.fifo.clear();
    // The filters start again from silence, as at the start.
    in.filters.assign(in.filters.size(), QuadraturePair());
    if (!in.reader) continue;
    Status st = in.reader->Seek(time, exact);
    // A target past the end of one input is no failure: that input falls silent while longer ones
    // go on. A seek back makes it readable again.
    in.ended = st == kEndOfData;
    if (st != kOK && st != kEndOfData) return st;
  }
  // Reached only when no input has failed, so after an error the old position stands.
  impl_->position = time;
  return kOK;
}

int64_t CAssetAudioComposition::GetNextPosition() const { return impl_ ? impl_->position : 0; }

int64_t CAssetAudioComposition::GetEndTime() const {
  if (!impl_ || !impl_->props) return 0;
  // A duration in the description limits the composition, even if inputs run longer; without one
  // the longest input decides.
  if (impl_->props->GetDuration() > 0) return impl_->props->GetDuration();
  int64_t end = 0;
  for (const Input& in : impl_->inputs)
    if (in.reader) end = std::max(end, in.reader->GetEndTime());
  return end;
}

int64_t CAssetAudioComposition::GetIndexedLength() const { return GetIndexedSampleCount(); }

int64_t CAssetAudioComposition::GetIndexedSampleCount() const {
  if (!impl_ || !impl_->props) return 0;
  if (impl_->inputs.empty()) return std::max<int64_t>(0, impl_->props->GetDuration());
  int64_t count = 0;
  for (const Input& in : impl_->inputs)
    if (in.reader) count = std::max(count, in.reader->GetIndexedSampleCount());
  return count;
}

Status CAssetAudioComposition::OnReadSample(CAudioSample*& out) {
  Impl& m = *impl_;
  if (m.inputs.empty() || m.outChannels <= 0) return kEndOfData;
  size_t frames = kBlockFrames;
  const int64_t duration = m.props->GetDuration();
  if (duration > 0) {
    if (m.position >= duration) return kEndOfData;
    // The last block is cut to the declared duration: at position 47800 of 48000, at most 200
    // frames are read.
    frames = size_t(std::min<int64_t>(int64_t(frames), duration - m.position));
  }
  // All inputs are filled before any is consumed, so an early return here loses nothing and the
  // inputs stay aligned.
  for (Input& in : m.inputs) {
    Status st = m.Fill(in, frames);
    if (st != kOK) return st;  // not yet available: the frames read so far stay queued
  }
  size_t available = 0;
  bool anyLeft = false;
  for (const Input& in : m.inputs) {
    if (!in.reader) continue;
    const size_t have = in.fifo.size() / size_t(in.channels);
    if (have) anyLeft = true;
    // The block is as long as the fullest queue allows. If 1000 frames are wanted and the queues
    // hold 1000 and 300, it gets 1000, and the second input is silent after its 300.
    available = std::max(available, std::min(frames, have));
  }
  if (!anyLeft) return kEndOfData;
  frames = available;

  // One consistent view of the mapping table for the whole block.
  std::vector<std::vector<Mapping>> mappings;
  float master;
  {
    // Held only for the copy, so a thread that changes a mapping does not wait for the mixing; its
    // change is heard from the next block on.
    std::lock_guard<std::mutex> lock(m.mutex);
    mappings = m.mappings;
    master = m.masterGain;
  }
  // While any mapping turns by a quarter, every input goes through its filter pairs, so that the
  // paths of 0, 90, 180 and 270 degrees keep their relation on every output.
  bool phased = false;
  // Quadrants 1 and 3 are the quarter turns, and one of them on any input switches the whole block
  // to the filters.
  for (const auto& list : mappings)
    for (const Mapping& map : list) phased = phased || QuadraturePair::QuadrantOf(map.phase) % 2 == 1;
  const size_t oc = size_t(m.outChannels);
  // Starts at zero because the mappings add to it; what no mapping reaches stays silent.
  std::vector<float> mix(frames * oc, 0.0f);
  std::vector<float> reference, quadrature;
  for (size_t i = 0; i < m.inputs.size(); ++i) {
    Input& in = m.inputs[i];
    if (!in.reader) continue;
    const size_t ic = size_t(in.channels);
    const size_t have = std::min(frames, in.fifo.size() / ic);
    if (!phased) {
      for (const Mapping& map : mappings[i]) {
        if (map.inChannel >= in.channels || map.gain == 0.0f) continue;
        // Without quarter turns, half a turn is just a change of sign and needs no filter.
        const float g = QuadraturePair::QuadrantOf(map.phase) == 2 ? -map.gain : map.gain;
        const float* src = in.fifo.data() + map.inChannel;
        float* dst = mix.data() + map.outChannel;
        // Both sides are interleaved and step by their own channel count: channel 1 of a stereo
        // input in frame 3 is value 3 * 2 + 1 = 7.
        for (size_t f = 0; f < have; ++f) dst[f * oc] += g * src[f * ic];
      }
    } else {
      reference.resize(ic);
      quadrature.resize(ic);
      for (size_t f = 0; f < have; ++f) {
        const float* x = in.fifo.data() + f * ic;
        // Runs every channel, mapped or not, and frame by frame in order, because the filters
        // depend on the values before; a channel mapped later then finds its filter up to date.
        for (size_t c = 0; c < ic; ++c) in.filters[c].Process(x[c], reference[c], quadrature[c]);
        float* y = mix.data() + f * oc;
        for (const Mapping& map : mappings[i]) {
          if (map.inChannel >= in.channels) continue;
          const size_t c = size_t(map.inChannel);
          // Two filter outputs serve four phases: 180 degrees is the reference negated, and 270 is
          // the quadrature negated.
          switch (QuadraturePair::QuadrantOf(map.phase)) {
            case 0: y[map.outChannel] += map.gain * reference[c]; break;
            case 1: y[map.outChannel] += map.gain * quadrature[c]; break;
            case 2: y[map.outChannel] -= map.gain * reference[c]; break;
            default: y[map.outChannel] -= map.gain * quadrature[c]; break;
          }
        }
      }
    }
    // Removes just the frames mixed above; surplus frames stay at the front for the next block.
    in.fifo.erase(in.fifo.begin(), in.fifo.begin() + std::ptrdiff_t(have * ic));
  }
  // Applied once to the finished sum, which has the same effect as scaling each mapping; a gain of
  // 1 saves the pass.
  if (master != 1.0f)
    for (float& v : mix) v *= master;

  const size_t bytes = size_t(Av::BytesInMemory(m.code)) * mix.size();
  RObject<CBufferDataReference> buf(CBufferDataReference::Allocate(bytes));
  RObject<CAudioSample> s(new CAudioSample());
  if (!buf || !s) return kErrOutOfMemory;
  Av::FromFloat(mix.data(), mix.size(), m.code, buf->Data());
  s->SetTime(m.position);
  // Duration and packet count are equal because a frame is both one unit of time and one packet.
  s->SetDuration(int32_t(frames));
  s->SetPackets(int32_t(frames));
  s->SetDataReference(buf.get());
  // Moves on only after the sample has taken the old position as its start time.
  m.position += int64_t(frames);
  out = s.Detach();
  return kOK;
}

// Hands out the composition's own object with a reference for the caller, not a copy, so a later
// change of the channel count shows in it.
CAudioProperties* CAssetAudioComposition::GetProperties() const { return impl_ ? AddRef(impl_->props.get()) : nullptr; }

bool CAssetAudioComposition::IsType(uint32_t type) const noexcept {
  return type == kType || CAssetAudioReader::IsType(type);
}

}  // namespace Quillmarsh::Mox
