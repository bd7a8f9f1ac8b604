/*
 * Mixes one block of audio at a time: each source's held sample is converted to float, passed
 * through that source's mappings and added into one interleaved buffer, which is then converted to
 * the output format. Sources are added before Begin, since AddSource is refused until End;
 * SetSample and Mix work only in between. Source 0 leads: its sample gives the frame count and
 * time of the result. A sample stays with its source until SetSample replaces it or End releases
 * them all.
 */
#include "mox/audio/CAssetAudioMixer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mox/audio/QuadraturePair.h"
#include "mox/internal/PcmCodes.h"
#include "mox/sample/CBufferDataReference.h"
#include "mox/sample/CLockedDataReference.h"

namespace Quillmarsh::Mox {

namespace {

struct MixerMapping {
  int32_t inChannel, outChannel;
  float gain;
  int quadrant;  // 0: 0 degrees, 1: +90, 2: 180, 3: -90
};

struct Source {
  RObject<CAudioProperties> props;
  int32_t channels = 0;
  uint32_t code = 0;
  std::vector<MixerMapping> mappings;
  std::vector<QuadraturePair> filters;  // one per input channel, used when a mapping has a phase
  RObject<CAudioSample> sample;
  bool phased = false;
};

}  // namespace

struct CAssetAudioMixer::Impl {
  RObject<CAudioProperties> props;
  int32_t outChannels = 0;
  uint32_t code = FourCC("fl32");
  std::vector<Source> sources;
  bool begun = false;
  std::vector<float> in, mix;
};

CAssetAudioMixer::CAssetAudioMixer(CAudioProperties* output) : CObject(kType) {
  impl_ = std::unique_ptr<Impl>(new (std::nothrow) Impl());
  // A constructor returns no status, so a null impl_ or props marks the failure and later calls
  // answer kErrNotInitialized.
  if (!impl_ || !output) return;
  impl_->props.Adopt(new CAudioProperties(output));
  if (!impl_->props) return;
  impl_->outChannels = std::clamp<int32_t>(output->GetChannels(), 0, 64);
  // An unknown output format leaves fl32 in place; writing the code back keeps GetProperties in
  // step with what Mix produces.
  if (Av::SampleFormatFromCode(output->GetFormat()) != AV_SAMPLE_FMT_NONE) impl_->code = output->GetFormat();
  impl_->props->SetFormat(impl_->code);
}

CAssetAudioMixer::~CAssetAudioMixer() = default;

Status CAssetAudioMixer::AddSource(CAudioProperties* input) {
  if (!impl_ || !impl_->props) return kErrNotInitialized;
  if (!input) return kErrInvalidArg;
  if (impl_->begun) return kErrWrongState;
  Source s;
  s.props.SafeAcquire(input);
  s.channels = input->GetChannels();
  s.code = input->GetFormat();
  // The limit of 64 matches the ref and quad arrays in Mix, and at least one channel keeps the
  // frame size there from being a zero divisor.
  if (s.channels <= 0 || s.channels > 64 || Av::SampleFormatFromCode(s.code) == AV_SAMPLE_FMT_NONE)
    return kErrUnsupported;
  s.filters.resize(size_t(s.channels));
  impl_->sources.push_back(std::move(s));
  return kOK;
}

Status CAssetAudioMixer::SetMapping(int32_t source, int32_t inChannel, int32_t outChannel, float gain, float phase) {
  if (!impl_ || !impl_->props) return kErrNotInitialized;
  if (source < 0 || size_t(source) >= impl_->sources.size()) return kErrInvalidArg;
  Source& s = impl_->sources[size_t(source)];
  if (inChannel < 0 || inChannel >= s.channels || outChannel < 0 || outChannel >= impl_->outChannels ||
      !std::isfinite(gain) || !std::isfinite(phase))
    return kErrInvalidArg;
  // Mappings are appended, not replaced: setting the same pair twice with gain 0.5 adds up to 1.0.
  s.mappings.push_back({inChannel, outChannel, gain, QuadraturePair::QuadrantOf(phase)});
  // Only odd quadrants need the filters. A phase of -90 becomes 270, quadrant 3, and sets the
  // flag; 180 is quadrant 2 and is done by negation alone.
  if (s.mappings.back().quadrant % 2) s.phased = true;
  return kOK;
}

Status CAssetAudioMixer::Begin() {
  if (!impl_ || !impl_->props) return kErrNotInitialized;
  impl_->begun = true;
  return kOK;
}

Status CAssetAudioMixer::End() {
  if (!impl_) return kErrNotInitialized;
  impl_->begun = false;
  // Only the samples go; sources and mappings stay for another Begin.
  for (Source& s : impl_->sources) s.sample.SafeRelease();
  return kOK;
}

CAudioProperties* CAssetAudioMixer::GetProperties() const { return impl_ ? AddRef(impl_->props.get()) : nullptr; }

Status CAssetAudioMixer::SetSample(int32_t source, CAudioSample* sample) {
  if (!impl_ || !impl_->begun) return kErrNotInitialized;
  if (source < 0 || size_t(source) >= impl_->sources.size() || !sample) return kErrInvalidArg;
  impl_->sources[size_t(source)].sample.SafeAcquire(sample);
  return kOK;
}

Status CAssetAudioMixer::Mix(CAudioSample*& out) {
  out = nullptr;
  if (!impl_ || !impl_->begun) return kErrNotInitialized;
  Impl& m = *impl_;
  if (m.sources.empty() || !m.sources[0].sample) return kErrWrongState;
  const int32_t frames = m.sources[0].sample->GetPackets();
  if (frames <= 0) return kErrInvalidArg;
  const size_t oc = size_t(m.outChannels);
  // Must start from zero, because mappings only add; outputs without a mapping stay silent.
  m.mix.assign(size_t(frames) * oc, 0.0f);
  for (Source& s : m.sources) {
    if (!s.sample) continue;
    RObject<CMediaSampleDataReference> data(s.sample->GetDataReference());
    CLockedDataReference lock(data.get());
    const int bytes = Av::BytesInMemory(s.code);
    const size_t ic = size_t(s.channels);
    // Trusts the buffer over the packet count: with 2 channels of 2 bytes, 4000 bytes give 1000
    // frames even if the sample says 1024.
    const size_t have =
        lock.GetData() ? std::min<size_t>(size_t(s.sample->GetPackets()), lock.GetLength() / (size_t(bytes) * ic)) : 0;
    // A source shorter than source 0 leaves its remaining frames silent; surplus frames of a
    // longer one are not mixed.
    const size_t n = std::min(have, size_t(frames));
    m.in.resize(n * ic);
    Av::ToFloat(lock.GetData(), s.code, n * ic, m.in.data());
    for (size_t f = 0; f < n; ++f) {
      const float* x = m.in.data() + f * ic;
      float* y = m.mix.data() + f * oc;
      // Without quarter turns the input skips the filters and so keeps its timing and waveform.
      if (!s.phased) {
        for (const MixerMapping& map : s.mappings)
          y[map.outChannel] += (map.quadrant == 2 ? -map.gain : map.gain) * x[map.inChannel];
        continue;
      }
      // Every path goes through the filter pair so that 0 and +/-90 degrees keep their relation.
      float ref[64], quad[64];
      // The filters carry state from frame to frame and across calls, so every channel runs once
      // per frame, in order, however many mappings use it.
      for (size_t c = 0; c < ic; ++c) s.filters[c].Process(x[c], ref[c], quad[c]);
      for (const MixerMapping& map : s.mappings) {
        const float v = map.quadrant == 0   ? ref[map.inChannel]
                        : map.quadrant == 1 ? quad[map.inChannel]
                        : map.quadrant == 2 ? -ref[map.inChannel]
                                            : -quad[map.inChannel];
        y[map.outChannel] += map.gain * v;
      }
    }
  }
  RObject<CBufferDataReference> buf(CBufferDataReference::Allocate(m.mix.size() * size_t(Av::BytesInMemory(m.code))));
  RObject<CAudioSample> mixed(new CAudioSample());
  if (!buf || !mixed) return kErrOutOfMemory;
  Av::FromFloat(m.mix.data(), m.mix.size(), m.code, buf->Data());
  mixed->SetTime(m.sources[0].sample->GetTime());
  mixed->SetDuration(frames);
  mixed->SetPackets(frames);
  mixed->SetDataReference(buf.get());
  // Passes the reference to the caller; on the error paths above, out stays null.
  out = mixed.Detach();
  return kOK;
}

bool CAssetAudioMixer::IsType(uint32_t type) const noexcept { return type == kType || CObject::IsType(type); }

}  // namespace Quillmarsh::Mox
