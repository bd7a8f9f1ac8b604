// The check of a presentation against the store's media rules, on presentations built by hand and on
// a generated movie that meets every rule.

#include "document/package/SiTunesStorePackageValidationController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PackageTestSupport.h"
#include "core/object/DCreate.h"
#include "core/util/Localize.h"
#include "media/MediaFixtures.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxAudioTrack.h"
#include "media/tracks/MoxProResCompressor.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/base/FourCC.h"

namespace {

using Quillmarsh::Mox::FourCC;
using Zell::SiTunesStorePackageValidationController;

// A compressor that is not a ProRes one.
class OtherCompressor : public MoxCompressor {
 public:
  Quillmarsh::Mox::CAssetVideoCompressor* CreateVideoCompressor() override { return nullptr; }
  std::string FormatDescription() override { return "other"; }
  const std::string& ModelTypeName() const override {
    static const std::string name = "OtherCompressor";
    return name;
  }
};

std::shared_ptr<MoxAudioTrack> AudioTrack(const std::string& label, uint32_t format, int32_t rate) {
  auto track = Zell::DCreate<MoxAudioTrack>();
  track->trackLabel = label;
  track->format = static_cast<MoxAudioFormat>(format);
  track->sampleRate = rate;
  return track;
}

class ValidationTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tavrel::test::FreshPreferences());
    presentation = Zell::DCreate<SPresentation>();
    presentation->asset = Zell::DCreate<MoxAsset>();
    controller = Zell::DCreate<SiTunesStorePackageValidationController>();
    controller->presentation = presentation;
  }

  // A ProRes 422 HQ video track passed through.
  std::shared_ptr<MoxVideoTrack> AddVideo() {
    auto video = Zell::DCreate<MoxVideoTrack>();
    video->format = static_cast<int>(FourCC("apch"));
    presentation->asset()->videoTrack = video;
    return video;
  }

  std::vector<std::string> Problems() {
    controller->RunValidation();
    std::vector<std::string> texts;
    auto errors = controller->errors();
    for (int i = 0; errors && i < errors->arrangedObjectsCount(); ++i)
      texts.push_back(errors->ArrangedObjectByIndex(i)->AsStringForKeyPath("Description"));
    return texts;
  }

  std::shared_ptr<SPresentation> presentation;
  std::shared_ptr<SiTunesStorePackageValidationController> controller;
};

TEST_F(ValidationTest, NoVideoAndSlowPcmAreTheTwoProblems) {
  presentation->AddAudioTrack(AudioTrack("A1", FourCC("twos"), 44100));
  EXPECT_EQ(Problems(),
            (std::vector<std::string>{"There must be video.", "The audio in track A1 must be at least 48kHz."}));
  EXPECT_EQ(controller->summary(), Zell::LocalizeFormat("%1$d problems found.", 2));
  EXPECT_EQ(controller->summary(), "2 problems found.");
}

TEST_F(ValidationTest, ACompliantPresentationHasNoProblem) {
  AddVideo();
  presentation->AddAudioTrack(AudioTrack("A1", FourCC("in24"), 48000));
  presentation->AddAudioTrack(AudioTrack("A2", 0x34326E69u, 96000));  // 'in24' byte-reversed
  EXPECT_TRUE(Problems().empty());
  EXPECT_EQ(controller->summary(), "0 problems found.");
}

TEST_F(ValidationTest, EachAudioRuleAddsItsOwnProblem) {
  AddVideo();
  presentation->AddAudioTrack(AudioTrack("A", FourCC("sowt"), 48000));
  presentation->AddAudioTrack(AudioTrack("B", FourCC("fl32"), 32000));
  presentation->AddAudioTrack(AudioTrack("C", FourCC("aac "), 48000));
  EXPECT_EQ(Problems(), (std::vector<std::string>{"The audio in track B must be either 16-bit or 24-bit.",
                                                  "The audio in track B must be at least 48kHz.",
                                                  "The audio codec for track C must be Linear PCM.",
                                                  "The audio in track C must be either 16-bit or 24-bit."}));
  presentation->audioTracks = {AudioTrack("A", FourCC("sowt"), 48000)};
  EXPECT_TRUE(Problems().empty());
  EXPECT_EQ(controller->summary(), "0 problems found.");
  presentation->audioTracks = {AudioTrack("D", FourCC("twos"), 22050)};
  EXPECT_EQ(Problems().size(), 1u);
  EXPECT_EQ(controller->summary(), "1 problem found.");
}

TEST_F(ValidationTest, TheVideoMustBeProResHqPassedThroughOrMadeByAProResCompressor) {
  const std::string codec = "The video codec must be Apple ProRes 422 (HQ).";
  auto video = AddVideo();
  video->format = static_cast<int>(FourCC("avc1"));
  EXPECT_EQ(Problems(), std::vector<std::string>{codec});

  presentation->videoExportMode = SPresentation::ExportModes::Transcode;
  video->transcodeFormat = static_cast<int>(FourCC("apch"));
  video->compressor = std::shared_ptr<MoxCompressor>();
  EXPECT_EQ(Problems(), std::vector<std::string>{codec}) << "no compressor";
  video->compressor = std::make_shared<OtherCompressor>();
  EXPECT_EQ(Problems(), std::vector<std::string>{codec}) << "a compressor of another kind";
  auto prores = Zell::DCreate<MoxProResCompressor>();
  prores->format = FourCC("apcn");
  video->compressor = prores;
  EXPECT_EQ(Problems(), std::vector<std::string>{codec}) << "ProRes 422, not HQ";
  prores->format = FourCC("apch");
  EXPECT_TRUE(Problems().empty());
}

TEST_F(ValidationTest, WithoutAPresentationOrAssetNothingIsChecked) {
  presentation->asset = std::shared_ptr<MoxAsset>();
  controller->summary = std::string("kept");
  EXPECT_TRUE(Problems().empty());
  EXPECT_EQ(controller->summary(), "kept");
  controller->presentation = std::shared_ptr<SPresentation>();
  EXPECT_TRUE(Problems().empty());
  ASSERT_TRUE(controller->errors()) << "every run has fresh errors";
}

TEST_F(ValidationTest, AGeneratedStoreMovieMeetsEveryRule) {
  auto loaded = tavrel::test::LoadFixture("store-prores-hq.mov");
  ASSERT_TRUE(loaded.reader);
  presentation->asset = loaded.asset;
  for (const auto& track : loaded.asset->audioTracks()) presentation->AddAudioTrack(track);
  ASSERT_EQ(presentation->audioTracks().size(), 1u);
  EXPECT_TRUE(Problems().empty()) << controller->summary();
  EXPECT_EQ(controller->summary(), "0 problems found.");
}

// 8-bit PCM is linear PCM, but neither 16-bit nor 24-bit: each 8-bit track has that one problem, the
// offset-binary one and the signed one (which QuickTime stores under a 16-bit code) alike.
TEST_F(ValidationTest, EightBitPcmIsLinearPcmOfTheWrongSize) {
  auto loaded = tavrel::test::LoadFixture("store-pcm8.mov");
  ASSERT_TRUE(loaded.reader);
  presentation->asset = loaded.asset;
  for (const auto& track : loaded.asset->audioTracks()) presentation->AddAudioTrack(track);
  ASSERT_EQ(presentation->audioTracks().size(), 2u);
  std::vector<std::string> expected;
  for (const auto& track : presentation->audioTracks())
    expected.push_back(
        Zell::LocalizeFormat("The audio in track %1$s must be either 16-bit or 24-bit.", track->trackLabel().c_str()));
  EXPECT_EQ(Problems(), expected);
}

}  // namespace
