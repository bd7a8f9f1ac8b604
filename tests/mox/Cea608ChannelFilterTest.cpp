#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "mox/subtitle/Cea608ChannelFilter.h"

using namespace Quillmarsh::Mox::Av;
using Cea608Bytes = std::vector<uint8_t>;

namespace {

// One triple of field (0, 1) with parity set on both bytes.
void Pair(Cea608Bytes& b, int field, uint8_t first, uint8_t second) {
  b.insert(b.end(), {uint8_t(0xFC | field), WithOddParity(first), WithOddParity(second)});
}

// Resume caption loading (RCL) of a channel on a field, then two characters. Field 2's channel
// codes are those of field 1 with 0x15 for the miscellaneous commands.
void Caption(Cea608Bytes& b, int field, int channel, char a, char c) {
  const uint8_t misc = uint8_t((field == 0 ? 0x14 : 0x15) | (channel == 2 ? 0x08 : 0));
  Pair(b, field, misc, 0x20);
  Pair(b, field, misc, 0x20);
  Pair(b, field, uint8_t(a), uint8_t(c));
}

// The characters of the filtered triples (control codes as '#').
std::string Text(const Cea608Bytes& triples) {
  std::string s;
  for (size_t i = 0; i + 3 <= triples.size(); i += 3) {
    EXPECT_EQ(triples[i], 0xFC);
    const uint8_t hi = triples[i + 1] & 0x7F;
    if (hi < 0x20)
      s += '#';
    else
      s += {char(hi), char(triples[i + 2] & 0x7F)};
  }
  return s;
}

}  // namespace

TEST(Cea608ChannelFilter, EachChannelKeepsItsOwnPairsAsFieldOneChannelOne) {
  Cea608Bytes in;
  Caption(in, 0, 1, 'A', 'a');
  Caption(in, 0, 2, 'B', 'b');
  Caption(in, 1, 1, 'C', 'c');
  Caption(in, 1, 2, 'D', 'd');
  Pair(in, 0, 'x', 'x');  // follows the last code of field 1: channel 2
  const char* expected[] = {"##Aa", "##Bbxx", "##Cc", "##Dd"};
  for (int channel = 0; channel < 4; ++channel) {
    Cea608ChannelFilter filter(channel);
    Cea608Bytes out;
    filter.FilterTriples(in.data(), in.size(), out);
    EXPECT_EQ(Text(out), expected[channel]) << "CC" << channel + 1;
    // Every byte keeps odd parity, the remapped control codes included.
    for (size_t i = 0; i < out.size(); i += 3) {
      EXPECT_EQ(std::popcount(unsigned(out[i + 1])) % 2, 1);
      EXPECT_EQ(std::popcount(unsigned(out[i + 2])) % 2, 1);
      const int hi = out[i + 1] & 0x7F;
      EXPECT_TRUE(hi >= 0x20 || hi < 0x18) << "channel-2 code not remapped";
    }
  }
}

TEST(Cea608ChannelFilter, RemapsChannelTwoCodesWithOddParity) {
  Cea608ChannelFilter filter(1);
  Cea608Bytes out;
  filter.FilterPair(0, WithOddParity(0x1C), WithOddParity(0x2C), out);  // EDM of CC2
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1], WithOddParity(0x14));
  EXPECT_EQ(out[1], 0x94);
  EXPECT_EQ(out[2], WithOddParity(0x2C));
}

TEST(Cea608ChannelFilter, DropsXdsPacketsPaddingAndInvalidTriples) {
  Cea608Bytes in;
  Caption(in, 1, 1, 'C', 'c');
  Pair(in, 1, 0x01, 0x03);  // XDS start: current class, program name
  Pair(in, 1, 'T', 'i');
  Pair(in, 1, 0x0F, 0x1D);                                              // end and checksum
  Pair(in, 1, 0x00, 0x00);                                              // padding
  in.insert(in.end(), {0xF9, WithOddParity('Z'), WithOddParity('Z')});  // cc_valid 0
  in.insert(in.end(), {0xFE, WithOddParity('Y'), WithOddParity('Y')});  // DTVCC data
  Pair(in, 1, 0x15, 0x2F);                                              // EOC: captions resume after the packet
  Cea608ChannelFilter filter(2);
  Cea608Bytes out;
  filter.FilterTriples(in.data(), in.size(), out);
  EXPECT_EQ(Text(out), "##Cc#");
}

TEST(Cea608ChannelFilter, CharactersBeforeAnyControlCodeAndAfterResetAreDropped) {
  Cea608ChannelFilter filter(0);
  Cea608Bytes in;
  Pair(in, 0, 'a', 'b');
  Cea608Bytes out;
  filter.FilterTriples(in.data(), in.size(), out);
  EXPECT_TRUE(out.empty());
  Caption(in, 0, 1, 'A', 'a');
  filter.FilterTriples(in.data(), in.size(), out);
  EXPECT_EQ(Text(out), "##Aa");
  filter.Reset();
  out.clear();
  Cea608Bytes tail;
  Pair(tail, 0, 'q', 'q');
  filter.FilterTriples(tail.data(), tail.size(), out);
  EXPECT_TRUE(out.empty());
}
