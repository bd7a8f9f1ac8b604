#include "media/tables/AudioChannelPresets.h"

#include <algorithm>

#include "media/tables/AudioChannelLabels.h"
#include "media/tracks/MoxAudioChannel.h"
#include "media/tracks/MoxAudioTrack.h"

using Quillmarsh::Mox::FourCC;

namespace {

const std::vector<AudioChannelPreset>& Presets() {
  // A function-local table, so that a static initialiser elsewhere that asks for it first still
  // finds it built.
  static const std::vector<AudioChannelPreset> presets = {
      {FourCC("mono"), "Mono", {3}, {}},
      {FourCC("stmx"), "Stereo to Mono Mix", {3}, {1, 2}},
      {FourCC("1chn"), "Single Channel", {0}, {}},
      {FourCC("1ste"), "Stereo", {1, 2}, {}},
      {FourCC("51mx"), "5.1 Surround to Stereo Mix", {1, 2}, {1, 2, 3, 4, 5, 6}},
      {FourCC("71mx"), "7.1 Surround to Stereo Mix", {1, 2}, {1, 2, 3, 4, 5, 6, 10, 11}},
      {FourCC("2chn"), "Dual Channel", {0, 0}, {}},
      {FourCC("3.00"), "3.0", {1, 2, 3}, {}},
      {FourCC("3chn"), "3 Channel", {0, 0, 0}, {}},
      {FourCC("2ste"), "Dual Stereo", {1, 2, 1, 2}, {}},
      {FourCC("quad"), "Quadraphonic", {1, 2, 5, 6}, {}},
      {FourCC("rcen"), "Rear Center", {1, 2, 3, 9}, {}},
      {FourCC("3.10"), "3.1", {1, 2, 3, 4}, {}},
      {FourCC("4chn"), "4 Channel", {0, 0, 0, 0}, {}},
      {FourCC("5sur"), "5.0 Surround Sound", {1, 2, 3, 5, 6}, {}},
      {FourCC("5chn"), "5 Channel", {0, 0, 0, 0, 0}, {}},
      {FourCC("3ste"), "Triple Stereo", {1, 2, 1, 2, 1, 2}, {}},
      {FourCC("51su"), "5.1 Surround Sound", {1, 2, 3, 4, 5, 6}, {}},
      {FourCC("6chn"), "6 Channel", {0, 0, 0, 0, 0, 0}, {}},
      {FourCC("7sur"), "7.0 Surround Sound", {1, 2, 3, 5, 6, 10, 11}, {}},
      {FourCC("7chn"), "7 Channel", {0, 0, 0, 0, 0, 0, 0}, {}},
      {FourCC("4ste"), "Quad Stereo", {1, 2, 1, 2, 1, 2, 1, 2}, {}},
      {FourCC("71su"), "7.1 Surround Sound", {1, 2, 3, 4, 5, 6, 10, 11}, {}},
      {FourCC("8chn"), "8 Channel", {0, 0, 0, 0, 0, 0, 0, 0}, {}},
      {FourCC("mchn"), "Multichannel", {}, {}},
  };
  return presets;
}

// Built at start-up, before the main program runs.
[[maybe_unused]] const bool kPresetsBuilt = !Presets().empty();

const AudioChannelPreset* FindPreset(uint32_t code) {
  for (const auto& preset : Presets()) {
    if (preset.code == code) return &preset;
  }
  return nullptr;
}

}  // namespace

int32_t AudioChannelPresetLabel(int32_t label, const AudioChannelPreset& preset) {
  // 5.1, 5.0 and quadraphonic sound keep their surround channels at the back or at the sides (AC-3
  // and WAVE name 5.1's sides): a side channel stands for the back one of its side in a preset that
  // has no side channels of its own.
  const auto number = [](MoxAudioLabel l) { return static_cast<int32_t>(l); };
  const auto& outputs = preset.outputLabels;
  const bool sides = std::find(outputs.begin(), outputs.end(), number(MoxAudioLabel::LeftSide)) != outputs.end() ||
                     std::find(outputs.begin(), outputs.end(), number(MoxAudioLabel::RightSide)) != outputs.end();
  if (!sides && label == number(MoxAudioLabel::LeftSide)) return number(MoxAudioLabel::LeftBack);
  if (!sides && label == number(MoxAudioLabel::RightSide)) return number(MoxAudioLabel::RightBack);
  return label;
}

std::vector<AudioChannelPreset> AudioChannelPresets() { return Presets(); }

bool FindAudioChannelPreset(uint32_t code, AudioChannelPreset& preset) {
  const AudioChannelPreset* found = FindPreset(code);
  if (!found) return false;
  preset = *found;
  return true;
}

std::string AudioChannelPresetName(uint32_t code) {
  const AudioChannelPreset* found = FindPreset(code);
  return found ? found->name : std::string();
}

bool AudioChannelPresetMatches(const MoxAudioTrack& track, const AudioChannelPreset& preset) {
  const size_t n = preset.outputLabels.size();
  if (n == 0) return false;
  // The channel list itself must have the preset's size too: a count that disagrees with the list
  // (channels the library could not label) never passes for a layout it does not have.
  const auto channels = track.channels();
  if (int64_t(n) != int64_t(track.channelCount()) || n != channels.size()) return false;
  if (preset.outputLabels.front() == 0) return true;
  const auto& outputs = preset.outputLabels;
  for (const auto& channel : channels) {
    if (!channel) return false;
    if (preset.mixedFromLabels.empty() && channel->sources().size() > 1) return false;
    const int32_t label = AudioChannelPresetLabel(static_cast<int32_t>(channel->label()), preset);
    if (std::find(outputs.begin(), outputs.end(), label) == outputs.end()) return false;
  }
  return true;
}

bool AudioChannelPresetCodeMatches(const MoxAudioTrack& track, uint32_t code) {
  const AudioChannelPreset* found = FindPreset(code);
  return found && AudioChannelPresetMatches(track, *found);
}

uint32_t MatchAudioChannelPreset(const MoxAudioTrack& track) {
  for (const auto& preset : Presets()) {
    if (AudioChannelPresetMatches(track, preset)) return preset.code;
  }
  return static_cast<uint32_t>(MoxAudioProgram::Multichannel);
}
