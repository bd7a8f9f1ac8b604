#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mox/subtitle/Cea708Decoder.h"

using namespace Quillmarsh::Mox::Av;
using Bytes = std::vector<uint8_t>;

namespace {

struct Block {
  int service;
  Bytes data;
};

// A caption channel packet of service blocks as cc_data triples (first of type 3, then type 2).
Bytes Packet(const std::vector<Block>& blocks, int sequence = 0) {
  Bytes body;
  for (const Block& b : blocks) {
    if (b.service < 7) {
      body.push_back(uint8_t(b.service << 5 | b.data.size()));
    } else {
      body.push_back(uint8_t(7 << 5 | b.data.size()));
      body.push_back(uint8_t(b.service));
    }
    body.insert(body.end(), b.data.begin(), b.data.end());
  }
  if (body.size() % 2 == 0) body.push_back(0);  // header byte plus body: an even size
  Bytes packet = {uint8_t(sequence << 6 | (body.size() + 1) / 2)};
  packet.insert(packet.end(), body.begin(), body.end());
  Bytes triples;
  for (size_t i = 0; i < packet.size(); i += 2)
    triples.insert(triples.end(), {uint8_t(i == 0 ? 0xFF : 0xFE), packet[i], packet[i + 1]});
  return triples;
}

// DF0-DF7: visible flag, anchor (relative percent), anchor point, rows and columns.
Bytes DefineWindow(int id, bool visible, int rows = 2, int columns = 32, int anchorPoint = 7) {
  return {uint8_t(0x98 + id),
          uint8_t(visible ? 0x20 : 0),
          0x80 | 90,
          50,
          uint8_t(anchorPoint << 4 | (rows - 1)),
          uint8_t(columns - 1),
          0x00};
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

void Feed(Cea708Decoder& d, int64_t time, const Bytes& triples) { d.Decode(time, triples.data(), triples.size()); }

}  // namespace

TEST(Cea708Decoder, DefineTextDisplayThenDeleteGivesOneCue) {
  Cea708Decoder d(1);
  // Pop-on: text written into a hidden window shows when it is displayed.
  Feed(d, 0, Packet({{1, Join({DefineWindow(0, false), Text("Hello")})}}));
  Feed(d, 10, Packet({{1, {0x89, 0x01}}}));  // DSW window 0
  Feed(d, 20, Packet({{1, {0x8C, 0x01}}}));  // DLW window 0
  const auto cues = d.TakeCues();
  ASSERT_EQ(cues.size(), 1u);
  EXPECT_EQ(cues[0].text, "Hello");
  EXPECT_EQ(cues[0].start, 10);
  EXPECT_EQ(cues[0].end, 20);
  EXPECT_TRUE(cues[0].relative);
  EXPECT_EQ(cues[0].anchorVertical, 90);
  EXPECT_EQ(cues[0].anchorPoint, 7);
}

TEST(Cea708Decoder, ClearHideAndFlushEndTheCueOnScreen) {
  const Bytes clear = {0x88, 0x01}, hide = {0x8A, 0x01};
  for (const Bytes* end : {&clear, &hide, static_cast<const Bytes*>(nullptr)}) {
    Cea708Decoder d(1);
    Feed(d, 0, Packet({{1, Join({DefineWindow(0, true), Text("Hi"), {0x0D}, Text("there")})}}));
    if (end)
      Feed(d, 5, Packet({{1, *end}}));
    else
      d.Flush(5);
    const auto cues = d.TakeCues();
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].text, "Hi\nthere");
    EXPECT_EQ(cues[0].end, 5);
  }
}

TEST(Cea708Decoder, KeepsOnlyItsServiceAndReadsExtendedServiceNumbers) {
  const Bytes triples = Packet({{1, Join({DefineWindow(0, true), Text("one")})},
                                {2, Join({DefineWindow(0, true), Text("two")})},
                                {9, Join({DefineWindow(0, true), Text("nine")})}});
  for (auto [service, text] : {std::pair{1, "one"}, {2, "two"}, {9, "nine"}}) {
    Cea708Decoder d(service);
    Feed(d, 0, triples);
    d.Flush(1);
    const auto cues = d.TakeCues();
    ASSERT_EQ(cues.size(), 1u) << service;
    EXPECT_EQ(cues[0].text, text);
  }
}

TEST(Cea708Decoder, CharacterSetsAndEditingCodes) {
  Cea708Decoder d(1);
  // G1 é, G0 music note, G2 (EXT1) left quote and trademark, BS erasing 'x', P16 Greek alpha.
  Feed(d, 0,
       Packet({{1, Join({DefineWindow(0, true),
                         Text("Caf"),
                         {0xE9, 0x20, 0x7F, 0x10, 0x31},
                         Text("x"),
                         {0x08},
                         {0x10, 0x39, 0x18, 0x03, 0xB1}})}}));
  d.Flush(1);
  auto cues = d.TakeCues();
  ASSERT_EQ(cues.size(), 1u);
  EXPECT_EQ(cues[0].text, "Caf\u00E9 \u266A\u2018\u2122\u03B1");

  // A row longer than the window wraps; past the last row the window rolls up.
  Cea708Decoder roll(1);
  Feed(roll, 0, Packet({{1, Join({DefineWindow(0, true, 2, 4), Text("abcdefghij")})}}));
  roll.Flush(1);
  cues = roll.TakeCues();
  ASSERT_FALSE(cues.empty());
  EXPECT_EQ(cues.back().text, "efgh\nij");
}

TEST(Cea708Decoder, TruncatedPacketsBadBlockSizesAndUnknownCodesAreSkipped) {
  Cea708Decoder d(1);
  // A packet cut short by the next packet start is dropped whole.
  Bytes cut = Packet({{1, Join({DefineWindow(0, true), Text("lost text")})}});
  cut.resize(6);
  Feed(d, 0, cut);
  // A block claiming more bytes than its packet holds ends the packet.
  Bytes bad = Packet({{1, Join({DefineWindow(0, true), Text("bad")})}});
  bad[2] = uint8_t(1 << 5 | 31);  // the service block header
  Feed(d, 1, bad);
  // Data without a packet start, then reserved C1 codes (0x93-0x96), unknown C2/C3 extended codes and
  // a command cut by its block's end around good text.
  Feed(d, 2, Bytes{0xFE, 0x41, 0x41});
  Feed(d, 3,
       Packet({{1, Join({DefineWindow(0, true),
                         {0x93, 0x96, 0x10, 0x05, 0x10, 0x88, 1, 2, 3, 4, 5},
                         Text("ok"),
                         {0x97, 0x00}})}}));
  d.Flush(4);
  const auto cues = d.TakeCues();
  ASSERT_EQ(cues.size(), 1u);
  EXPECT_EQ(cues[0].text, "ok");
  EXPECT_EQ(cues[0].start, 3);
}

TEST(Cea708Decoder, EachVisibleWindowGivesItsOwnCue) {
  Cea708Decoder d(1);
  Feed(d, 0,
       Packet(
           {{1, Join({DefineWindow(0, true, 1, 10, 7), Text("low"), DefineWindow(1, true, 1, 10, 1), Text("high")})}}));
  Feed(d, 2, Packet({{1, {0x80, 0x0C}}}));  // CW0, FF: window 0 empties, window 1 stays
  d.Flush(4);
  const auto cues = d.TakeCues();
  ASSERT_EQ(cues.size(), 3u);
  EXPECT_EQ(cues[0].text, "low");
  EXPECT_EQ(cues[1].text, "high");
  EXPECT_EQ(cues[1].anchorPoint, 1);
  EXPECT_EQ(cues[2].text, "high");
  EXPECT_EQ(cues[2].start, 2);
  EXPECT_EQ(cues[2].end, 4);
}
