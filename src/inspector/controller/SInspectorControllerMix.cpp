// The matrix of the mix programs: a track's picks for the source positions of its program, each
// copied into the output channels with the matrix's gain and phase. The surround positions go to
// both outputs a quarter turn apart, so that a matrix decoder can steer them back.

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/object/DCreate.h"
#include "inspector/controller/SInspectorController.h"
#include "media/tables/AudioChannelPresets.h"
#include "media/tracks/MoxAudioTrack.h"
#include "mox/audio/CAssetAudioComposition.h"

namespace {

// One source of an output channel: the pick's position, its gain and its phase in degrees.
struct MixTerm {
  size_t position;
  double gain;
  double phase;
};

}  // namespace

void SInspectorController::RebuildMixChannels(const std::shared_ptr<MoxAudioTrack>& track) {
  if (!track) return;
  AudioChannelPreset preset;
  const std::uint32_t code = static_cast<std::uint32_t>(track->program());
  if (!FindAudioChannelPreset(code, preset) || preset.mixedFromLabels.empty()) return;
  const std::vector<std::shared_ptr<MoxChannelSource>> picks = track->programMixSource();
  // Single-precision factors, as the composition applies them.
  const double a = double(float(std::sqrt(0.76)));
  const double b = double(float(std::sqrt(0.24)));
  const double c = double(Quillmarsh::Mox::CAssetAudioComposition::DecibelToLinear(-3.0));

  std::vector<std::vector<MixTerm>> outputs;
  using Program = MoxAudioProgram;
  switch (static_cast<Program>(code)) {
    case Program::StereoToMonoMix:
      if (picks.size() == 2) outputs = {{{0, 1.0, 0.0}, {1, 1.0, 0.0}}};
      break;
    case Program::Surround51ToStereoMix:
      if (picks.size() == 6)
        outputs = {{{0, 1.0, 0.0}, {2, c, 0.0}, {4, a, -90.0}, {5, b, -90.0}},
                   {{1, 1.0, 0.0}, {2, c, 0.0}, {4, b, 90.0}, {5, a, 90.0}}};
      break;
    case Program::Surround71ToStereoMix:
      if (picks.size() == 8)
        outputs = {{{0, 1.0, 0.0}, {2, c, 0.0}, {4, 1.0, 0.0}, {6, a, -90.0}, {7, b, -90.0}},
                   {{1, 1.0, 0.0}, {2, c, 0.0}, {5, 1.0, 0.0}, {6, b, 90.0}, {7, a, 90.0}}};
      break;
    default: break;
  }
  if (outputs.empty() || outputs.size() > preset.outputLabels.size()) return;

  std::vector<std::shared_ptr<MoxAudioChannel>> channels;
  for (size_t i = 0; i < outputs.size(); ++i) {
    std::vector<std::shared_ptr<MoxChannelSource>> sources;
    for (const MixTerm& term : outputs[i]) {
      const auto& pick = picks[term.position];
      // An empty pick feeds nothing.
      if (!pick) continue;
      auto source = Zell::DCreate<MoxChannelSource>();
      source->CopyFrom(pick);
      source->gain = term.gain;
      source->phase = term.phase;
      sources.push_back(source);
    }
    auto channel = Zell::DCreate<MoxAudioChannel>();
    channel->channel = std::int32_t(i + 1);
    channel->label = static_cast<MoxAudioLabel>(preset.outputLabels[i]);
    channel->sources = sources;
    channels.push_back(channel);
  }
  track->channels = channels;
}
