/*
 * Checks the table of audio channel labels as a whole list, through lookup by number, and through
 * the enumeration, whose values are cast to the same numbers. Lookup gives an empty text for a
 * number without an entry, so a missing label is told apart from number 0, which has the name
 * "Unused".
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "media/tables/AudioChannelLabels.h"

namespace {

TEST(AudioChannelLabels, TableHoldsTwentyOneEntriesInItsOrder) {
  const auto labels = AudioChannelLabelNames();
  ASSERT_EQ(labels.size(), 21u);
  // The order is not purely numeric: 18 stands at index 17 and 17 at index 18, then the numbers
  // jump to 33. An index therefore can't stand in for a label number.
  const int32_t expected[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 17, 33, 34};
  for (size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(labels[i].number, expected[i]) << "entry " << i;
  EXPECT_EQ(labels[17].name, "Top Back Right");
  EXPECT_EQ(labels[18].name, "Top Back Center");
  std::set<std::string> names;
  for (const auto& label : labels) names.insert(label.name);
  EXPECT_EQ(names.size(), labels.size()) << "every name is distinct";
}

struct LabelCase {
  int32_t number;
  const char* name;
};

class LabelName : public testing::TestWithParam<LabelCase> {};

TEST_P(LabelName, IsTheTableEntryOrEmpty) { EXPECT_EQ(AudioChannelLabelName(GetParam().number), GetParam().name); }

// 19 and 32 are the edges of the gap between 18 and 33; -1 and 35 lie just outside the numbers in
// use.
INSTANTIATE_TEST_SUITE_P(Numbers, LabelName,
                         testing::Values(LabelCase{0, "Unused"}, LabelCase{1, "Left"}, LabelCase{2, "Right"},
                                         LabelCase{3, "Center"}, LabelCase{4, "LFE"}, LabelCase{9, "Center Back"},
                                         LabelCase{11, "Right Side"}, LabelCase{17, "Top Back Center"},
                                         LabelCase{18, "Top Back Right"}, LabelCase{33, "Left Total"},
                                         LabelCase{34, "Right Total"}, LabelCase{19, ""}, LabelCase{32, ""},
                                         LabelCase{35, ""}, LabelCase{-1, ""}));

TEST(AudioChannelLabels, EnumerationCarriesTheTableNumbers) {
  EXPECT_EQ(AudioChannelLabelName(int32_t(MoxAudioLabel::LFE)), "LFE");
  EXPECT_EQ(AudioChannelLabelName(int32_t(MoxAudioLabel::TopBackRight)), "Top Back Right");
  EXPECT_EQ(AudioChannelLabelName(int32_t(MoxAudioLabel::RightTotal)), "Right Total");
}

}  // namespace
