#include "mox/internal/NalUnits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MoxTestMedia.h"
#include "mox/internal/TimeCodeMessages.h"

extern "C" {
#include <libavformat/avformat.h>
}

using namespace Quillmarsh::Mox;

namespace {

using Unit = std::vector<uint8_t>;

// Units by their header byte (nal_ref_idc and type) and a little payload.
const Unit kNonReferenceSlice = {0x01, 0x9A, 0x22};
const Unit kReferenceSlice = {0x21, 0x9A, 0x22};
const Unit kIdrSlice = {0x65, 0x88, 0x84};
const Unit kDataPartition = {0x02, 0x9A, 0x22};
const Unit kSei = {0x06, 0x05, 0x01, 0x00, 0x80};
const Unit kSps = {0x67, 0x42, 0xC0, 0x0A};
const Unit kDelimiter = {0x09, 0xF0};
const Unit kFiller = {0x0C, 0xFF, 0x80};

std::vector<uint8_t> Packet(const std::vector<Unit>& units, bool lengthPrefixed) {
  std::vector<uint8_t> out;
  for (const Unit& u : units) {
    if (lengthPrefixed)
      out.insert(out.end(), {0, 0, 0, uint8_t(u.size())});
    else
      out.insert(out.end(), {0, 0, 0, 1});
    out.insert(out.end(), u.begin(), u.end());
  }
  return out;
}

struct DisposableCase {
  const char* name;
  std::vector<Unit> units;
  bool disposable;
};

class DisposablePicture : public ::testing::TestWithParam<DisposableCase> {};

// Only a packet of non-reference slices (with delimiters or filler) may go unsent: anything a decoder
// keeps for later pictures makes it one to send.
TEST_P(DisposablePicture, OnlyNonReferenceSlicesAndNothingKept) {
  const DisposableCase& c = GetParam();
  for (bool prefixed : {true, false}) {
    SCOPED_TRACE(prefixed ? "length-prefixed" : "start codes");
    const std::vector<uint8_t> p = Packet(c.units, prefixed);
    EXPECT_EQ(Av::IsDisposableH264Picture(p.data(), p.size(), prefixed ? 4 : 0), c.disposable);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Packets, DisposablePicture,
    ::testing::Values(DisposableCase{"NonReferenceSlice", {kNonReferenceSlice}, true},
                      DisposableCase{"TwoSlices", {kNonReferenceSlice, kNonReferenceSlice}, true},
                      DisposableCase{"DelimiterAndFiller", {kDelimiter, kNonReferenceSlice, kFiller}, true},
                      DisposableCase{"ReferenceSlice", {kReferenceSlice}, false},
                      DisposableCase{"ReferenceAmongOthers", {kNonReferenceSlice, kReferenceSlice}, false},
                      DisposableCase{"IdrSlice", {kIdrSlice}, false},
                      DisposableCase{"DataPartition", {kDataPartition}, false},
                      DisposableCase{"WithMessage", {kSei, kNonReferenceSlice}, false},
                      DisposableCase{"WithParameterSet", {kSps, kNonReferenceSlice}, false},
                      DisposableCase{"NoSlice", {kDelimiter, kFiller}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A length that runs past the packet, or bytes left after the last unit, leave the packet unknown.
TEST(DisposablePicture, BrokenLengthsAreNeverDisposable) {
  std::vector<uint8_t> p = Packet({kNonReferenceSlice}, true);
  p[3] = uint8_t(p[3] + 1);
  EXPECT_FALSE(Av::IsDisposableH264Picture(p.data(), p.size(), 4));
  p = Packet({kNonReferenceSlice}, true);
  p.push_back(0x06);
  EXPECT_FALSE(Av::IsDisposableH264Picture(p.data(), p.size(), 4));
  EXPECT_FALSE(Av::IsDisposableH264Picture(p.data(), 0, 4));
  EXPECT_FALSE(Av::IsDisposableH264Picture(nullptr, 0, 0));
}

// HEVC units by their two header bytes (type, layer 0, temporal id plus one) and a little payload.
const Unit kHevcTrailN = {0x00, 0x01, 0xAF, 0x10};
const Unit kHevcRaslN = {0x10, 0x01, 0xAF};
const Unit kHevcTrailR = {0x02, 0x01, 0xAF};
const Unit kHevcTrailNUpperLayer = {0x00, 0x02, 0xAF};
const Unit kHevcReservedN = {0x14, 0x01, 0xAF};
const Unit kHevcCra = {0x2A, 0x01, 0xAF};
const Unit kHevcSei = {0x4E, 0x01, 0x05, 0x01, 0x80};
const Unit kHevcDelimiter = {0x46, 0x01, 0x50};
const Unit kHevcFiller = {0x4C, 0x01, 0xFF};

class DisposableHevcPicture : public ::testing::TestWithParam<DisposableCase> {};

// The same for HEVC: sub-layer non-reference slices of the lowest sub-layer, with delimiters or filler.
TEST_P(DisposableHevcPicture, OnlyNonReferenceSlicesAndNothingKept) {
  const DisposableCase& c = GetParam();
  for (bool prefixed : {true, false}) {
    SCOPED_TRACE(prefixed ? "length-prefixed" : "start codes");
    const std::vector<uint8_t> p = Packet(c.units, prefixed);
    EXPECT_EQ(Av::IsDisposableHevcPicture(p.data(), p.size(), prefixed ? 4 : 0), c.disposable);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Packets, DisposableHevcPicture,
    ::testing::Values(DisposableCase{"TrailN", {kHevcTrailN}, true}, DisposableCase{"RaslN", {kHevcRaslN}, true},
                      DisposableCase{"TwoSlices", {kHevcTrailN, kHevcTrailN}, true},
                      DisposableCase{"DelimiterAndFiller", {kHevcDelimiter, kHevcTrailN, kHevcFiller}, true},
                      DisposableCase{"TrailR", {kHevcTrailR}, false},
                      DisposableCase{"ReferenceAmongOthers", {kHevcTrailN, kHevcTrailR}, false},
                      DisposableCase{"UpperSubLayer", {kHevcTrailNUpperLayer}, false},
                      DisposableCase{"ReservedKind", {kHevcReservedN}, false},
                      DisposableCase{"RandomAccess", {kHevcCra}, false},
                      DisposableCase{"WithMessage", {kHevcSei, kHevcTrailN}, false},
                      DisposableCase{"NoSlice", {kHevcDelimiter, kHevcFiller}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The sub-layers come from the configuration record; a start-code stream has none to read.
TEST(HevcTemporalLayers, ReadFromTheConfiguration) {
  for (const auto& [fixture, layers] : {std::pair{"seek-hevc-two-tracks.mp4", 1}, std::pair{"seek-hevc.ts", 0}}) {
    SCOPED_TRACE(fixture);
    AVFormatContext* ctx = nullptr;
    ASSERT_EQ(avformat_open_input(&ctx, MoxTest::Fixture(fixture).c_str(), nullptr, nullptr), 0);
    ASSERT_EQ(avformat_find_stream_info(ctx, nullptr) >= 0, true);
    const AVCodecParameters* par = ctx->streams[0]->codecpar;
    ASSERT_EQ(par->codec_id, AV_CODEC_ID_HEVC);
    EXPECT_EQ(Av::HevcTemporalLayers(par->extradata, size_t(std::max(par->extradata_size, 0))), layers);
    avformat_close_input(&ctx);
  }
  EXPECT_EQ(Av::HevcTemporalLayers(nullptr, 0), 0);
}

// Frame pictures only, read from the stream's configuration: field coding (here macroblock-adaptive)
// rules it out, and so does a configuration without a readable parameter set.
TEST(H264FramesOnly, ReadFromTheConfiguration) {
  for (const auto& [fixture, framesOnly] : {std::pair{"seek-h264.mp4", true}, std::pair{"seek-h264i.mp4", false}}) {
    SCOPED_TRACE(fixture);
    AVFormatContext* ctx = nullptr;
    ASSERT_EQ(avformat_open_input(&ctx, MoxTest::Fixture(fixture).c_str(), nullptr, nullptr), 0);
    const AVCodecParameters* par = ctx->streams[0]->codecpar;
    ASSERT_EQ(par->codec_id, AV_CODEC_ID_H264);
    EXPECT_EQ(Av::H264FramesOnly(par->extradata, size_t(par->extradata_size)), framesOnly);
    EXPECT_EQ(Av::LengthSize(AV_CODEC_ID_H264, par->extradata, size_t(par->extradata_size)), 4);
    avformat_close_input(&ctx);
  }
  EXPECT_FALSE(Av::H264FramesOnly(nullptr, 0));
  const uint8_t cut[] = {1, 0x64, 0, 0x0A, 0xFF, 0xE1, 0, 3, 0x67, 0x64, 0};  // an SPS cut short
  EXPECT_FALSE(Av::H264FramesOnly(cut, sizeof cut));
}

}  // namespace
