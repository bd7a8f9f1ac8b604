#pragma once
// The channel-layout preset table: the programs an audio track can carry, each with its code (stored
// in a track's "Program"), its display name, the labels of its output channels in channel order and,
// for downmixes, the labels of the source channels it mixes. Built at start-up and never changed;
// lookups scan it in table order (the order decides matches) and hand out copies.

#include <cstdint>
#include <string>
#include <vector>

#include "mox/base/FourCC.h"

class MoxAudioTrack;

enum class MoxAudioProgram : uint32_t {
  None = 0,
  Mono = Quillmarsh::Mox::FourCC("mono"),
  StereoToMonoMix = Quillmarsh::Mox::FourCC("stmx"),
  SingleChannel = Quillmarsh::Mox::FourCC("1chn"),
  Stereo = Quillmarsh::Mox::FourCC("1ste"),
  Surround51ToStereoMix = Quillmarsh::Mox::FourCC("51mx"),
  Surround71ToStereoMix = Quillmarsh::Mox::FourCC("71mx"),
  DualChannel = Quillmarsh::Mox::FourCC("2chn"),
  Surround30 = Quillmarsh::Mox::FourCC("3.00"),
  ThreeChannel = Quillmarsh::Mox::FourCC("3chn"),
  DualStereo = Quillmarsh::Mox::FourCC("2ste"),
  Quadraphonic = Quillmarsh::Mox::FourCC("quad"),
  RearCenter = Quillmarsh::Mox::FourCC("rcen"),
  Surround31 = Quillmarsh::Mox::FourCC("3.10"),
  FourChannel = Quillmarsh::Mox::FourCC("4chn"),
  Surround50 = Quillmarsh::Mox::FourCC("5sur"),
  FiveChannel = Quillmarsh::Mox::FourCC("5chn"),
  TripleStereo = Quillmarsh::Mox::FourCC("3ste"),
  Surround51 = Quillmarsh::Mox::FourCC("51su"),
  SixChannel = Quillmarsh::Mox::FourCC("6chn"),
  Surround70 = Quillmarsh::Mox::FourCC("7sur"),
  SevenChannel = Quillmarsh::Mox::FourCC("7chn"),
  QuadStereo = Quillmarsh::Mox::FourCC("4ste"),
  Surround71 = Quillmarsh::Mox::FourCC("71su"),
  EightChannel = Quillmarsh::Mox::FourCC("8chn"),
  Multichannel = Quillmarsh::Mox::FourCC("mchn"),
};

struct AudioChannelPreset {
  uint32_t code = 0;
  std::string name;
  std::vector<int32_t> outputLabels;
  // Empty for presets that are not downmixes.
  std::vector<int32_t> mixedFromLabels;
};

// The whole table (25 rows) in its order.
std::vector<AudioChannelPreset> AudioChannelPresets();
// The first row with the code copied into preset; false (preset untouched) when there is none.
bool FindAudioChannelPreset(uint32_t code, AudioChannelPreset& preset);
// The name of the first row with the code; "" when there is none.
std::string AudioChannelPresetName(uint32_t code);
// The preset's output label a channel of that label takes: its own, or for a side channel the back
// one of its side where the preset has no side channels (5.1 with its surround at the sides is 5.1).
int32_t AudioChannelPresetLabel(int32_t label, const AudioChannelPreset& preset);
// Whether the track's channels fit the preset: as many outputs as the track has channels, and every
// channel's label (as AudioChannelPresetLabel takes it) among the outputs (a membership test); presets
// of unused labels take any channels, and only downmixes take channels with several sources. A preset
// without outputs never fits.
bool AudioChannelPresetMatches(const MoxAudioTrack& track, const AudioChannelPreset& preset);
// False when the code is not in the table.
bool AudioChannelPresetCodeMatches(const MoxAudioTrack& track, uint32_t code);
// The first fitting row's code; 'mchn' when none fits.
uint32_t MatchAudioChannelPreset(const MoxAudioTrack& track);
