/*
 * Builds caption packets byte by byte and checks which A/53 caption triples AppendA53CaptionData
 * takes out of them. Ga94 wraps triples as ATSC user data, SeiNal puts that into an SEI message,
 * and AnnexB or LengthPrefixed joins NAL units into a packet; the MPEG-2 case writes its start
 * codes by hand. The function appends to the vector it is given, so a test that reuses one clears
 * it between calls. NalLengthSizeFromExtradata is checked apart, against small hand-made decoder
 * configurations.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "mox/subtitle/A53CaptionData.h"

using namespace Quillmarsh::Mox::Av;
using CaptionBytes = std::vector<uint8_t>;

namespace {

// GA94 caption user data holding the triples (cc_count from their number).
CaptionBytes Ga94(const CaptionBytes& triples, bool process = true) {
  // The 12 bytes of kTriples give a count of 4 and a flag byte of 0xC4, or 0x84 with the process
  // flag off. The count is not masked: 32 triples or more would spill into the flag bits.
  CaptionBytes b = {'G', 'A', '9', '4', 0x03, uint8_t((process ? 0x40 : 0) | 0x80 | (triples.size() / 3)), 0xFF};
  b.insert(b.end(), triples.begin(), triples.end());
  b.push_back(0xFF);
  return b;
}

// An H.264 SEI NAL unit (header included) with one registered T.35 message, emulation prevention
// applied as an encoder would.
CaptionBytes SeiNal(const CaptionBytes& payload, bool hevc = false) {
  // The size byte also counts the 0xB5 0x00 0x31 before the payload, so 20 bytes from Ga94 give
  // 23. One byte carries sizes up to 254, as 0xFF means that the size goes on.
  CaptionBytes rbsp = {0x04, uint8_t(payload.size() + 3), 0xB5, 0x00, 0x31};
  rbsp.insert(rbsp.end(), payload.begin(), payload.end());
  rbsp.push_back(0x80);
  CaptionBytes nal = hevc ? CaptionBytes{0x4E, 0x01} : CaptionBytes{0x06};
  int zeros = 0;
  for (uint8_t b : rbsp) {
    if (zeros >= 2 && b <= 3) {
      nal.push_back(0x03);
      // The count starts again after an inserted byte, so 00 00 00 00 becomes 00 00 03 00 00.
      zeros = 0;
    }
    nal.push_back(b);
    zeros = b == 0 ? zeros + 1 : 0;
  }
  return nal;
}

CaptionBytes AnnexB(const std::vector<CaptionBytes>& nals) {
  CaptionBytes out;
  for (const CaptionBytes& n : nals) {
    out.insert(out.end(), {0, 0, 0, 1});
    out.insert(out.end(), n.begin(), n.end());
  }
  return out;
}

CaptionBytes LengthPrefixed(const std::vector<CaptionBytes>& nals) {
  CaptionBytes out;
  for (const CaptionBytes& n : nals) {
    const uint32_t s = uint32_t(n.size());
    out.insert(out.end(), {uint8_t(s >> 24), uint8_t(s >> 16), uint8_t(s >> 8), uint8_t(s)});
    out.insert(out.end(), n.begin(), n.end());
  }
  return out;
}

// Triples whose data holds 00 00 runs, so the SEI needs emulation prevention bytes.
const CaptionBytes kTriples = {0xFC, 0x94, 0x20, 0xFD, 0x00, 0x00, 0xFA, 0x00, 0x00, 0xFF, 0x00, 0x01};
// Written already escaped: its 00 00 03 01 must not pass for a start code.
const CaptionBytes kSlice = {0x65, 0x88, 0x84, 0x00, 0x00, 0x03, 0x01};

}  // namespace

TEST(A53CaptionData, ReadsSeiOfAnnexBAndLengthPrefixedH264) {
  for (bool prefixed : {false, true}) {
    const std::vector<CaptionBytes> nals = {kSlice, SeiNal(Ga94(kTriples)), kSlice};
    const CaptionBytes packet = prefixed ? LengthPrefixed(nals) : AnnexB(nals);
    CaptionBytes out;
    EXPECT_EQ(AppendA53CaptionData(CaptionCarrier::kH264, packet.data(), packet.size(), prefixed ? 4 : 0, out), 4u);
    EXPECT_EQ(out, kTriples) << (prefixed ? "avcC" : "Annex B");
  }
}

TEST(A53CaptionData, ReadsHevcPrefixSeiAndMpeg2UserData) {
  CaptionBytes out;
  const CaptionBytes hevc = AnnexB({SeiNal(Ga94(kTriples), true)});
  AppendA53CaptionData(CaptionCarrier::kHevc, hevc.data(), hevc.size(), 0, out);
  EXPECT_EQ(out, kTriples);

  CaptionBytes mpeg2 = {0, 0, 1, 0x00, 0x12, 0x34, 0, 0, 1, 0xB2};
  const CaptionBytes ga94 = Ga94({0xFC, 0x41, 0x42});
  mpeg2.insert(mpeg2.end(), ga94.begin(), ga94.end());
  // A slice start code, which ends the user data before it.
  mpeg2.insert(mpeg2.end(), {0, 0, 1, 0x01, 0x22});
  out.clear();
  AppendA53CaptionData(CaptionCarrier::kMpeg2, mpeg2.data(), mpeg2.size(), 0, out);
  EXPECT_EQ(out, (CaptionBytes{0xFC, 0x41, 0x42}));
}

TEST(A53CaptionData, IgnoresOtherUserDataAndCutsTruncatedBlocksToWholeTriples) {
  CaptionBytes out;
  // Not ATSC (another provider code), and the process flag off.
  CaptionBytes other = SeiNal(Ga94(kTriples));
  // Index 4 follows the NAL header, payload type, size and country code, so the provider code
  // turns from 0x0031 into 0x3C31.
  other[4] = 0x3C;
  const CaptionBytes unprocessed = SeiNal(Ga94(kTriples, false));
  const CaptionBytes packet = AnnexB({other, unprocessed});
  EXPECT_EQ(AppendA53CaptionData(CaptionCarrier::kH264, packet.data(), packet.size(), 0, out), 0u);
  EXPECT_TRUE(out.empty());

  // Every cut of a valid packet gives a prefix of its triples, never a partial one or a read past.
  const CaptionBytes full = LengthPrefixed({SeiNal(Ga94(kTriples))});
  // From the fourth byte on, the length prefix still states the full size while fewer bytes
  // follow; below that the prefix itself is incomplete.
  for (size_t cut = 0; cut < full.size(); ++cut) {
    CaptionBytes part(full.begin(), full.begin() + long(cut));
    out.clear();
    AppendA53CaptionData(CaptionCarrier::kH264, part.data(), part.size(), 4, out);
    ASSERT_EQ(out.size() % 3, 0u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), kTriples.begin())) << "cut at " << cut;
  }
}

TEST(A53CaptionData, NalLengthSizeFromExtradata) {
  // The low two bits of byte 4 hold the length size minus one: 0xFF gives 3, hence 4.
  const CaptionBytes avcc = {0x01, 0x64, 0x00, 0x1F, 0xFF, 0xE1};
  EXPECT_EQ(NalLengthSizeFromExtradata(CaptionCarrier::kH264, avcc.data(), avcc.size()), 4);
  const CaptionBytes annexB = {0x00, 0x00, 0x00, 0x01, 0x67};
  EXPECT_EQ(NalLengthSizeFromExtradata(CaptionCarrier::kH264, annexB.data(), annexB.size()), 0);
  CaptionBytes hvcc(23, 0);
  hvcc[0] = 1;
  hvcc[21] = 0x0F;  // ... lengthSizeMinusOne 3
  EXPECT_EQ(NalLengthSizeFromExtradata(CaptionCarrier::kHevc, hvcc.data(), hvcc.size()), 4);
  EXPECT_EQ(NalLengthSizeFromExtradata(CaptionCarrier::kHevc, nullptr, 0), 0);
}
