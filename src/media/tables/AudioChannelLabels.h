#pragma once
// The channel-label table: the speaker position of one channel by number, as the media layer reports
// and accepts it (CAudioProperties::GetChannelLabel / SetChannelLabel), with its display name. Built
// on first use and never changed afterwards; every result is a copy.

#include <cstdint>
#include <string>
#include <vector>

enum class MoxAudioLabel : int32_t {
  Unused = 0,
  Left = 1,
  Right = 2,
  Center = 3,
  LFE = 4,
  LeftBack = 5,
  RightBack = 6,
  LeftCenter = 7,
  RightCenter = 8,
  CenterBack = 9,
  LeftSide = 10,
  RightSide = 11,
  TopCenter = 12,
  TopFrontLeft = 13,
  TopFrontCenter = 14,
  TopFrontRight = 15,
  TopBackLeft = 16,
  TopBackCenter = 17,
  TopBackRight = 18,
  LeftTotal = 33,
  RightTotal = 34,
};

struct AudioChannelLabel {
  int32_t number = 0;
  std::string name;
};

// The whole table in its order (21 entries; "Top Back Right" stands before "Top Back Center").
std::vector<AudioChannelLabel> AudioChannelLabelNames();
// The localized name of the first entry with that number; "" for a number not in the table.
std::string AudioChannelLabelName(int32_t number);
